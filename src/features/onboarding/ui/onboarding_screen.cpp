/*
 * Builds a two-step form in which a signed-in user names a business and places it on the map of
 * provinces and municipalities. Presses and picker changes go through small methods that update
 * the step, the place or the busy flag and then call refresh(), which copies that state into the
 * widgets. create() sends the data and, on success, invalidates the membership provider instead of
 * navigating. Both coroutines hold a QPointer to the screen, because it can be destroyed while
 * they wait.
 */
#include "features/onboarding/ui/onboarding_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/form_page.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/text/visible.h"
#include "features/accessibility/accessibility_keys.h"
#include "features/catalog/ui/location_picker.h"
#include "features/onboarding/data/business_setup.h"
#include "features/team/ui/invite_code_dialog.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kSignOutIcon{0xE879};
constexpr VrIcon kBackIcon{0xE5C4};
constexpr VrIcon kInviteIcon{0xE0DA};

TextStyle headline() {
    return soraStyle(appTextTheme().headlineSmall, 24, -0.4);
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    setFillColor(line, AppColors::separator());
    return line;
}

} // namespace

// The name step has to be built before refresh() runs, since refresh() writes to m_email without a
// null check. The watcher is a member, so it is destroyed before the QWidget base deletes the
// children its callback writes to.
OnboardingScreen::OnboardingScreen(ProviderContainer& container, Router* router, QWidget* parent)
    : QWidget(parent), m_router(router), m_watch(container, this, [this] { refresh(); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_steps = new QStackedWidget;
    m_steps->addWidget(buildNameStep());
    layout->addWidget(m_steps);
    refresh();
}

QWidget* OnboardingScreen::buildNameStep() {
    const AppTextTheme text = appTextTheme();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_signOut = new IconButton(kSignOutIcon, 22, QStringLiteral("Cerrar sesión"));
    m_signOut->setObjectName(QStringLiteral("signOut"));
    connect(m_signOut, &QToolButton::clicked, this, [this] { signOut(); });
    layout->addWidget(new FormTitleBar(QStringLiteral("Verallo"), nullptr, m_signOut));

    auto* form = new FormColumn;
    QVBoxLayout* column = form->column();
    column->addSpacing(8);
    column->addWidget(new TextBlock(QStringLiteral("Crear tu negocio"), headline()));
    column->addSpacing(6);
    column->addWidget(
        new TextBlock(QStringLiteral("Serás el administrador."), withSecondaryColor(text.bodyMedium)));
    column->addSpacing(24);

    column->addWidget(
        new TextBlock(QStringLiteral("Nombre del negocio"), withSecondaryColor(text.labelMedium)));
    column->addSpacing(6);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setAccessibleName(QStringLiteral("Nombre del negocio"));
    // The field cuts longer typed or pasted text at 80 characters, and create() only trims it
    // further, so no longer name is sent.
    m_name->setMaxLength(80);
    // Enter takes the same path as the button, so the check for an empty name applies to both.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { continueToLocation(); });
    column->addWidget(m_name);
    column->addSpacing(16);
    m_continue = new KeyButton({.label = QStringLiteral("Continuar"),
                                .onPressed = [this] { continueToLocation(); },
                                .expand = true});
    m_continue->setObjectName(QStringLiteral("continue"));
    column->addWidget(m_continue);

    column->addSpacing(28);
    column->addWidget(divider());
    column->addSpacing(20);
    column->addWidget(
        new TextBlock(QStringLiteral("¿Eres vendedor? Pide al administrador un código o QR de invitación."),
                      withSecondaryColor(text.bodyMedium)));
    column->addSpacing(10);
    m_invite = new KeyButton({.label = QStringLiteral("Tengo un código de invitación"),
                              .onPressed = [this] { joinWithCode(); },
                              .icon = kInviteIcon,
                              .variant = KeyVariant::Quiet,
                              .expand = true});
    m_invite->setObjectName(QStringLiteral("invite"));
    column->addWidget(m_invite);
    column->addSpacing(20);
    m_email = new TextBlock(QStringLiteral("Tu correo: "), withSecondaryColor(text.bodySmall));
    m_email->setObjectName(QStringLiteral("email"));
    column->addWidget(m_email);
    column->addSpacing(10);
    m_checkAgain = new KeyButton({.label = QStringLiteral("Ya me añadieron"),
                                  .onPressed = [this] { checkAgain(); },
                                  .variant = KeyVariant::Secondary,
                                  .expand = true});
    m_checkAgain->setObjectName(QStringLiteral("checkAgain"));
    column->addWidget(m_checkAgain);
    column->addStretch(1);
    layout->addWidget(form, 1);
    return page;
}

QWidget* OnboardingScreen::buildLocationStep() {
    const AppTextTheme text = appTextTheme();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_back = new IconButton(kBackIcon, 22, QStringLiteral("Atrás"));
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QToolButton::clicked, this, [this] { backToName(); });
    layout->addWidget(new FormTitleBar(QStringLiteral("Verallo"), m_back, nullptr));

    auto* form = new FormColumn;
    QVBoxLayout* column = form->column();
    column->addSpacing(8);
    column->addWidget(new TextBlock(QStringLiteral("¿Dónde está tu negocio?"), headline()));
    column->addSpacing(6);
    column->addWidget(new TextBlock(
        QStringLiteral("Tus clientes lo verán en tu catálogo y así te encuentran en Google. Es obligatorio."),
        withSecondaryColor(text.bodyMedium)));
    column->addSpacing(20);
    // The picker starts from the values held by the screen and reports each choice through the
    // callback; the screen's two members are what create() reads.
    m_picker =
        new LocationPicker(m_watch.container(), m_province, m_municipality,
                           [this](std::optional<QString> province, std::optional<QString> municipality) {
                               locationChanged(std::move(province), std::move(municipality));
                           });
    column->addWidget(m_picker);
    column->addSpacing(20);
    // Made without a handler: setStep() calls refresh() right after building this page, and
    // refresh() decides whether a press may do anything.
    m_create = new KeyButton({.label = QStringLiteral("Crear negocio"), .expand = true});
    m_create->setObjectName(QStringLiteral("create"));
    column->addWidget(m_create);
    column->addStretch(1);
    layout->addWidget(form, 1);
    return page;
}

void OnboardingScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On the location step the name field is on the hidden page, so the focus is left alone. On
    // the name step it is set in the next turn of the event loop; the timer is tied to m_name, so
    // it is dropped if the field is deleted, and visibility is tested again because the page may
    // have been hidden by then.
    if (m_step == 0)
        QTimer::singleShot(0, m_name, [name = m_name] {
            if (name->isVisible())
                name->setFocus(Qt::OtherFocusReason);
        });
}

void OnboardingScreen::continueToLocation() {
    if (rendersAsNothing(m_name->text())) {
        showMessage(this, QStringLiteral("Escribe el nombre de tu negocio."));
        return;
    }
    setStep(1);
}

void OnboardingScreen::backToName() {
    if (!m_busy)
        setStep(0);
}

// Messages are cleared only on a real change of step: going from 0 to 1 removes the warning about
// the missing name, while a second call with 1 leaves what is shown.
void OnboardingScreen::setStep(int step) {
    if (step != m_step)
        clearMessages(this);
    m_step = step;
    // The location step is made when it is first asked for: most who arrive here only see the name
    // step at first, and the picker's lists cost more to make than the rest of the screen.
    if (step == 1 && !m_picker)
        m_steps->addWidget(buildLocationStep());
    // The step doubles as the stack index: the name page was added first (0) and the location page
    // second (1). The location page must therefore be in the stack before this line.
    m_steps->setCurrentIndex(step);
    refresh();
}

// Stores the pair and hands it back to the picker, so that what is displayed and what create()
// sends are the same two values.
void OnboardingScreen::locationChanged(std::optional<QString> province, std::optional<QString> municipality) {
    m_province = std::move(province);
    m_municipality = std::move(municipality);
    m_picker->setValues(m_province, m_municipality);
    refresh();
}

void OnboardingScreen::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

void OnboardingScreen::refresh() {
    // The id is read with watch() so that a change of user runs refresh() again. Without a user, a
    // session or an address the line keeps only its prefix.
    const auto userId = m_watch.watch(currentUserIdProvider);
    QString email;
    if (userId) {
        const auto& session = m_watch.read(backendProvider)->auth().currentSession();
        if (session && session->user.email)
            email = *session->user.email;
    }
    m_email->setText(QStringLiteral("Tu correo: ") + email);

    // m_create and m_back are made together with m_picker, so this one test covers all three
    // pointers.
    if (!m_picker)
        return;
    // With a province but no municipality, or while a creation runs, this is false and the button
    // receives an empty function, which leaves it without an action.
    const bool ready = m_province && m_municipality && !m_busy;
    m_create->setOnPressed(ready ? std::function<void()>([this] { create(); }) : std::function<void()>());
    m_create->setLoading(m_busy);
    m_back->setEnabled(!m_busy);
}

// May be called without the button, so it repeats the checks that the button and the name step
// make. The name is copied before the first wait, and later edits of the field do not reach this
// attempt.
QCoro::Task<void> OnboardingScreen::create() {
    const QString name = m_name->text().trimmed();
    if (rendersAsNothing(name))
        co_return;
    if (!m_province || !m_municipality) {
        showMessage(this, QStringLiteral("Elige la provincia y el municipio de tu negocio."));
        co_return;
    }
    // The flag is tested and set with no co_await in between, so a second press cannot start a
    // parallel creation.
    if (m_busy)
        co_return;
    setBusy(true);

    QPointer<OnboardingScreen> self(this);
    // The container outlives every screen; the creation finishes its bookkeeping even if this one is gone.
    ProviderContainer* container = &m_watch.container();
    // Read before the wait, so the preference below is stored for the user who started the
    // creation even if the session changes meanwhile.
    const std::optional<QString> userId = container->read(currentUserIdProvider);
    std::exception_ptr failure;
    try {
        co_await createBusiness(container->read(backendProvider), container->read(databaseProvider),
                                userId.value_or(QString()), NewBusiness{name, *m_province, *m_municipality},
                                m_creation);
    } catch (...) {
        // Kept instead of shown here, because the screen must first be found alive.
        failure = std::current_exception();
    }
    if (!failure) {
        if (userId) {
            // The business exists whatever happens here; a lost preference only means the full mode.
            try {
                co_await container->read(databaseProvider)
                    ->setValue(kv::uiMode(*userId).name(), QStringLiteral("basic"));
            } catch (...) {
                qCWarning(lcDatabase).noquote()
                    << "interface mode not stored:" << errorLogText(std::current_exception());
            }
        }
        // Runs after the attempt to store the mode, so the preference is normally in place when
        // the new membership is read. It also comes before the test of `self`, so the membership
        // is refreshed even when the screen is gone.
        container->invalidate(membershipProvider);
    }
    if (!self)
        co_return;
    // The name and the chosen places stay in the screen after a failure, so pressing again retries
    // with the same data.
    if (failure)
        showMessage(this, friendlyError(failure), true);
    setBusy(false);
}

QCoro::Task<void> OnboardingScreen::joinWithCode() {
    QPointer<OnboardingScreen> self(this);
    const std::optional<QString> code = co_await askInviteCode(this);
    // A closed dialog gives no code and nothing is opened. With the code ABC the route is
    // "/unirse/ABC".
    if (!self || !code)
        co_return;
    if (Router* router = routerOf(this, m_router))
        router->push(QStringLiteral("/unirse/") + *code);
}

// Drops the known membership so that it is read again; the screen itself changes nothing and shows
// no result.
void OnboardingScreen::checkAgain() {
    m_watch.container().invalidate(membershipProvider);
}

void OnboardingScreen::signOut() {
    signOutOf(m_watch.read(backendProvider));
}

} // namespace verallo
