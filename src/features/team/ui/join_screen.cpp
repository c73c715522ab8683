/*
 * Shows an invitation as one of four stacked pages: loading, failed, invalid or valid. The pages
 * are built once in the constructor, and refresh() then picks one from the state of the flow and
 * adapts the texts, buttons and handlers of the valid page. The buttons and the Return key call
 * the flow, mostly through coroutines that end in a message or a change of route. As the page may
 * be gone when they resume, they check for that before touching it again.
 */
#include "features/team/ui/join_screen.h"

#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/team/ui/join_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 480;
constexpr int kNameLimit = 60;
constexpr VrIcon kShop{0xE086};
constexpr VrIcon kInvalid{0xE16F};

// `child` centred in a page of its own.
QWidget* centred(QWidget* child) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    // One part of the free height goes above the child and two below, which places it higher than
    // the middle: of 300 spare pixels, 100 are above and 200 below.
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return page;
}

} // namespace

// The flow is a child of this page and is deleted with it, so its coroutines have to cope with
// ending after both are gone.
JoinScreen::JoinScreen(ProviderContainer& container, const QString& code, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Invitación"), .onBack = [this] { goBack(); }}, parent),
      m_flow(new JoinFlow(container, code, this)) {
    setObjectName(QStringLiteral("joinScreen"));
    const AppTextTheme text = appTextTheme();
    auto* holder = new QWidget;
    m_states = new QStackedLayout(holder);
    addBody(holder);

    m_loading = centred(new VeralloLoader(VeralloSize::Medium));
    m_loading->setObjectName(QStringLiteral("joinLoading"));
    m_states->addWidget(m_loading);

    auto* failedBox = new QWidget;
    auto* failedColumn = new QVBoxLayout(failedBox);
    failedColumn->setSpacing(16);
    failedColumn->addWidget(
        new TextBlock(QStringLiteral("No se pudo comprobar la invitación. Revisa la conexión."),
                      text.bodyLarge, 0, Qt::AlignHCenter));
    // lookUp() announces Loading before it asks the server, so a press replaces this page with the
    // loader and the button is out of reach while the request runs.
    m_retry = new KeyButton({.label = QStringLiteral("Reintentar"),
                             .onPressed = [this] { m_flow->lookUp(); },
                             .variant = KeyVariant::Secondary});
    m_retry->setObjectName(QStringLiteral("retry"));
    failedColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failedBox->setMaximumWidth(kColumnWidth);
    m_failed = centred(failedBox);
    m_failed->setObjectName(QStringLiteral("joinFailed"));
    m_states->addWidget(m_failed);

    m_invalid =
        new EmptyState(kInvalid, QStringLiteral("Esta invitación no es válida: caducó, ya se usó o no hay "
                                                "conexión.\nPídele a quien te invitó que cree una nueva."));
    m_invalid->setObjectName(QStringLiteral("joinInvalid"));
    m_states->addWidget(m_invalid);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(12);
    auto* icon = new QLabel(kShop.text());
    setTextStyle(icon, VrIcons::font(64), AppColors::accent());
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);
    m_title = new TextBlock(QString(), text.headlineSmall, 0, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("joinTitle"));
    column->addWidget(m_title);
    column->addWidget(new TextBlock(QStringLiteral("Serás vendedor en este negocio."),
                                    withSecondaryColor(text.bodyMedium), 0, Qt::AlignHCenter));
    column->addSpacing(12);
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("name"));
    m_nameField->setPlaceholderText(QStringLiteral("Ej. María Pérez"));
    // The limit counts what is typed, before the flow trims it, so spaces at the ends use up some
    // of the 60 characters.
    m_nameField->setMaxLength(kNameLimit);
    column->addWidget(new LabeledField(QStringLiteral("Tu nombre"), m_nameField));
    column->addSpacing(8);
    // Starts with neither label nor action: refresh() sets both, as they depend on the business
    // name and on whether a redemption is running.
    m_join = new KeyButton({.label = QString(), .expand = true});
    m_join->setObjectName(QStringLiteral("join"));
    m_join->setFixedHeight(52);
    column->addWidget(m_join);
    // This button and "Ya tengo cuenta" do the same thing, toLogin(); they differ only in label
    // and look.
    m_signUp = new KeyButton(
        {.label = QStringLiteral("Crear mi cuenta y unirme"),
         .onPressed = [this] { fireAndForget(toLogin(), lcApp(), QStringLiteral("keeping an invitation")); },
         .expand = true});
    m_signUp->setObjectName(QStringLiteral("signUp"));
    m_signUp->setFixedHeight(52);
    column->addWidget(m_signUp);
    m_signIn = new KeyButton(
        {.label = QStringLiteral("Ya tengo cuenta"),
         .onPressed = [this] { fireAndForget(toLogin(), lcApp(), QStringLiteral("keeping an invitation")); },
         .variant = KeyVariant::Quiet});
    m_signIn->setObjectName(QStringLiteral("signIn"));
    column->addWidget(m_signIn, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_valid = scrollingColumnOf(body, kColumnWidth);
    m_valid->setObjectName(QStringLiteral("joinValid"));
    m_states->addWidget(m_valid);
    // Return joins only when signed in; signed out it does nothing and leaves the choice to the
    // two buttons. It does not go through the handler of the join button, so a repeat during a
    // redemption is stopped by JoinFlow::join, which answers Ignored.
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] {
        if (m_flow->signedIn())
            fireAndForget(join(), lcApp(), QStringLiteral("joining a business"));
    });

    // Connected after all the widgets that refresh() touches exist. The flow has already emitted
    // changes in its own constructor, so the direct call that follows picks up the state they
    // left.
    connect(m_flow, &JoinFlow::changed, this, [this] { refresh(); });
    refresh();
}

QWidget* JoinScreen::shownState() const {
    return m_states->currentWidget();
}

// Works from the state of the flow alone, so it can run any number of times. For a lookup that is
// not Valid it switches page and returns, leaving the valid page untouched, since there is no
// business name to put in it.
void JoinScreen::refresh() {
    switch (m_flow->lookup()) {
    case JoinFlow::Lookup::Loading:
        m_states->setCurrentWidget(m_loading);
        return;
    case JoinFlow::Lookup::Failed:
        m_states->setCurrentWidget(m_failed);
        return;
    case JoinFlow::Lookup::Invalid:
        m_states->setCurrentWidget(m_invalid);
        return;
    case JoinFlow::Lookup::Valid:
        break;
    }
    const QString& business = m_flow->businessName();
    m_title->setText(QStringLiteral("Te invitaron a ") + business);
    const bool signedIn = m_flow->signedIn();
    const bool busy = m_flow->isBusy();
    m_join->setVisible(signedIn);
    m_signUp->setVisible(!signedIn);
    m_signIn->setVisible(!signedIn);
    // The `+` binds tighter than `?:`, so the business name is added to "Unirme a " and not to
    // "Uniéndote…".
    m_join->setLabel(busy ? QStringLiteral("Uniéndote…") : QStringLiteral("Unirme a ") + business);
    // While busy the button is given an empty function, so a second press starts nothing. The
    // explicit std::function type is what lets the lambda stand in the other branch.
    m_join->setOnPressed(busy ? std::function<void()>() : [this] {
        fireAndForget(join(), lcApp(), QStringLiteral("joining a business"));
    });
    m_nameField->setReadOnly(busy);
    // Focus moves to the name only on entering the valid page. refresh() also runs on a sign-in or
    // a busy change, and would otherwise pull the focus away from where the user had put it.
    if (m_states->currentWidget() != m_valid) {
        m_states->setCurrentWidget(m_valid);
        m_nameField->setFocus();
    }
    // One order serves both cases, since the buttons hidden at the moment take no keyboard focus.
    chainTabs({m_nameField, m_join, m_signUp, m_signIn});
}

// If the page is deleted during the redemption, `self` is null and only the message or the
// navigation is lost: the redemption itself goes on in the flow.
QCoro::Task<> JoinScreen::join() {
    QPointer<JoinScreen> self(this);
    const JoinFlow::JoinOutcome outcome = co_await m_flow->join(m_nameField->text());
    if (!self)
        co_return;
    switch (outcome.kind) {
    case JoinFlow::JoinOutcome::Kind::NameMissing:
        showMessage(this, outcome.message);
        m_nameField->setFocus();
        break;
    case JoinFlow::JoinOutcome::Kind::Failed:
        showMessage(this, outcome.message, true);
        break;
    case JoinFlow::JoinOutcome::Kind::Joined:
        if (Router* router = Router::showing(this))
            router->go(QStringLiteral("/inicio"));
        break;
    case JoinFlow::JoinOutcome::Kind::Ignored:
        break;
    }
}

// Waits until the code and the name have been written before leaving, so that the sign-in finds
// them. remember() handles its own exceptions, so a failed write still leads to "/login".
QCoro::Task<> JoinScreen::toLogin() {
    QPointer<JoinScreen> self(this);
    co_await m_flow->remember(m_nameField->text());
    if (!self)
        co_return;
    if (Router* router = Router::showing(this))
        router->go(QStringLiteral("/login"));
}

void JoinScreen::goBack() {
    goBackFrom(this);
}

} // namespace verallo
