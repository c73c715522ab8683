/*
 * Builds the login page as a view over SignInFlow: the constructor lays out one form for sign-in
 * and sign-up, and each `changed` signal of the flow runs refresh(), which writes the flow's state
 * into the widgets. Input goes the other way, through edit and toggle signals and through submit()
 * and google(), whose outcome messages showOutcome() displays. Width is handled apart, by
 * relayout(). Three opening coroutines start last in the constructor and count down
 * m_pendingOpenSteps. The screen's own coroutines hold a QPointer to it and check it after
 * waiting, since the screen can be destroyed meanwhile.
 */
#include "features/auth/ui/login_screen.h"

#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/dot_grid.h"
#include "app/ui/form_controls.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/ornaments.h"
#include "app/ui/password_field.h"
#include "app/ui/shake.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/verallo_intro.h"
#include "app/ui/verallo_mark_painter.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "features/auth/ui/auth_messages.h"
#include "features/auth/ui/google_sign_in.h"
#include "features/auth/ui/password_help_card.h"
#include "features/auth/ui/recover_password_sheet.h"
#include "features/team/ui/invite_code_dialog.h"
#include "features/updates/ui/update_service.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

// Stretch factors of the wide layout: of 900 pixels the form's share is 400 and the brand panel's
// 500. relayout() repeats the form's share as 4.0 / 9.0, so the two have to change together.
constexpr int kFormFlex = 4;
constexpr int kBrandFlex = 5;
constexpr int kBrandMaxWidth = 460;
constexpr int kWedgesHeight = 150;
constexpr int kBrandWedgesHeight = 230;
constexpr int kBrandTopMargin = 40;
// The least space between the last text and the top of the wedges.
constexpr int kBrandWedgesGap = 24;
constexpr VrIcon kCloseIcon{0xe5cd};
constexpr VrIcon kOfflineIcon{0xe2c1};
constexpr VrIcon kProfitIcon{0xe6e1};
constexpr VrIcon kInventoryIcon{0xe179};
constexpr VrIcon kInviteIcon{0xe7fe};

bool platformIsDesktop() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

// The app icon: the brand mark on a rounded square.
class AppIcon : public QWidget {
public:
    AppIcon() { setFixedSize(44, 44); }

protected:
    // The clip is set before the fill, so the background gets the rounded corners. The mark is 32
    // wide at an offset of 6, which leaves 6 on each side of the 44 box.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 11, 11);
        painter.setClipPath(clip);
        painter.fillRect(rect(), AppColors::accent());
        // The themed colours are replaced because the mark stands on the accent fill here: its
        // background has to match that fill and its lines have to stand out from it.
        VeralloMarkPainter mark = VeralloMarkPainter::themed(1);
        mark.markColor = AppColors::onAccent();
        mark.backgroundColor = AppColors::accent();
        mark.lineColor = AppColors::onAccent();
        painter.translate(6, 6);
        mark.paint(painter, QSizeF(32, 32));
    }
};

// The row is returned without a parent; the layout it is added to gives it an owner. Both the icon
// and its cell are aligned to the top, so it stays beside the title when the line below wraps.
QWidget* brandPoint(VrIcon icon, const QString& title, const QString& line) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* glyph = new QLabel(icon.text());
    setTextStyle(glyph, VrIcons::font(24), AppColors::accent());
    glyph->setAlignment(Qt::AlignTop);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const AppTextTheme text = appTextTheme();
    texts->addWidget(plainLabel(title, withWeight(text.titleMedium, 600)));
    TextStyle secondary = text.bodyMedium;
    secondary.color = AppColors::secondaryLabel();
    texts->addWidget(plainLabel(line, secondary));
    layout->addLayout(texts, 1);
    return row;
}

// The wedges are a child of the panel but not part of its layout, so they have no proper place
// until the Follower below handles the first resize. The panel itself is returned without a
// parent, for the caller's layout to adopt.
QWidget* makeBrandPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("brandPanel"));
    setFillColor(panel, AppColors::tintBg());
    auto* wedges = new WedgesView(WedgesPainter{AppColors::background(), 1}, panel);
    wedges->setObjectName(QStringLiteral("brandWedges"));
    auto* outer = new QVBoxLayout(panel);
    // The bottom margin of 115 stands only until the first resize, when the Follower works out one
    // from the real height.
    outer->setContentsMargins(40, kBrandTopMargin, 40, kBrandWedgesHeight / 2);
    auto* content = new QWidget;
    content->setMaximumWidth(kBrandMaxWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    auto* name = new QHBoxLayout;
    name->setSpacing(12);
    name->addWidget(new AppIcon);
    const AppTextTheme text = appTextTheme();
    name->addWidget(plainLabel(QStringLiteral("Verallo"), soraStyle(text.titleLarge, 24, -0.4)));
    name->addStretch();
    column->addLayout(name);
    column->addWidget(
        plainLabel(QStringLiteral("Vende sin complicarte"), soraStyle(text.displaySmall, 36, -0.8)));
    column->addWidget(brandPoint(kOfflineIcon, QStringLiteral("Funciona sin internet"),
                                 QStringLiteral("Vende aunque se vaya la conexión; todo se sincroniza solo "
                                                "después.")));
    column->addWidget(brandPoint(kProfitIcon, QStringLiteral("Tu ganancia, clara"),
                                 QStringLiteral("Ventas, gastos y lo que te queda, sin hacer cuentas.")));
    column->addWidget(brandPoint(kInventoryIcon, QStringLiteral("Tu inventario al día"),
                                 QStringLiteral("Sabes qué se acaba antes de que se acabe.")));
    outer->addStretch();
    // Stretches rather than an alignment, so the wrapped lines get the height their width needs.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(content, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch();
    // The wedges follow the panel's bottom edge and take only the height the texts leave them: on a laptop's
    // short window they shrink rather than run under the last lines.
    class Follower : public QObject {
    public:
        // Parented to the panel, the filter is deleted along with it, which is why the `new`
        // further down keeps no pointer.
        Follower(QWidget* panel, QWidget* wedges, QWidget* content, QVBoxLayout* outer)
            : QObject(panel), m_panel(panel), m_wedges(wedges), m_content(content), m_outer(outer) {
            panel->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) {
                // The 80 is the outer layout's two side margins of 40: a panel 500 wide leaves 420
                // for the texts, and from 540 on the limit of 460 holds. Wrapped text grows taller
                // as it narrows, so its height is asked for at this very width.
                const int width = std::min(kBrandMaxWidth, m_panel->width() - 80);
                const int texts = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                                 : m_content->sizeHint().height();
                // With texts 480 high, a panel of 700 leaves 700 − 40 − 480 − 24 = 156 for the
                // wedges. At 900 the 356 left over is cut to 230; at 544 or less the result is 0
                // and the wedges are hidden.
                const int height = std::clamp(m_panel->height() - kBrandTopMargin - texts - kBrandWedgesGap,
                                              0, kBrandWedgesHeight);
                m_outer->setContentsMargins(40, kBrandTopMargin, 40, height + kBrandWedgesGap / 2);
                m_wedges->setGeometry(0, m_panel->height() - height, m_panel->width(), height);
                m_wedges->setVisible(height > 0);
                m_wedges->lower();
            }
            // The filter only watches: returning true would keep the resize from the panel itself.
            return false;
        }

    private:
        QWidget* m_panel;
        QWidget* m_wedges;
        QWidget* m_content;
        QVBoxLayout* m_outer;
    };
    new Follower(panel, wedges, content, outer);
    return panel;
}

// The search outlives the click that started it: it keeps its own share of the database until it ends.
QCoro::Task<void> checkNowSharing(QWidget* context, std::shared_ptr<AppDatabase> database) {
    // `database` is a by-value parameter, so it lives in the coroutine's frame and the raw pointer
    // stays valid across every suspension of checkNow().
    co_await checkNow(context, database.get());
}

} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, LoginScreenOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("loginScreen"));
    // An explicit googleAvailable wins over the platform's default, also when it is false.
    m_flow = new SignInFlow(container, m_options.googleAvailable.value_or(!platformIsDesktop()), this);
    // refresh() touches nearly every widget made below, so the flow must not be set to work before
    // they all exist. That is why the calls that start it stand at the very end.
    connect(m_flow, &SignInFlow::changed, this, [this] { refresh(); });
    setAutoFillBackground(true);
    markIntroPlayed();
    markAsDialogHost(this);
    const AppTextTheme text = appTextTheme();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_brandPanel = makeBrandPanel();
    row->addWidget(m_brandPanel, kBrandFlex);

    m_formArea = new QWidget;
    // Kept out of the form's layout: relayout() sets their geometry and lowers them, so they lie
    // behind the form instead of taking a slot in it.
    m_wedges = new WedgesView(WedgesPainter{AppColors::background(), 0.55}, m_formArea);
    auto* formLayout = new QVBoxLayout(m_formArea);
    formLayout->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget;
    auto* column = new QVBoxLayout(m_column);
    // Tight enough that the sign-in form, an error included, fits a 1280 × 800 window whole.
    column->setSpacing(10);
    m_scroll = verticalScroll(m_column);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    formLayout->addWidget(m_scroll);
    row->addWidget(m_formArea, kFormFlex);

    // 1. The brand mark over its dots.
    auto* markBox = new QWidget;
    markBox->setFixedHeight(104);
    // The dots have no slot in the layout either: DotsFollower stretches them over the whole box
    // at each resize, and lower() puts them behind the mark.
    auto* dots = new DotGrid(14, 0.07, true, markBox);
    auto* markLayout = new QVBoxLayout(markBox);
    markLayout->setContentsMargins(0, 4, 0, 4);
    markLayout->addWidget(new VeralloIntroMark(96), 0, Qt::AlignCenter);
    dots->lower();
    class DotsFollower : public QObject {
    public:
        DotsFollower(QWidget* box, QWidget* dots) : QObject(box), m_box(box), m_dots(dots) {
            box->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize)
                m_dots->setGeometry(m_box->rect());
            return false;
        }

    private:
        QWidget* m_box;
        QWidget* m_dots;
    };
    new DotsFollower(markBox, dots);
    column->addWidget(markBox);

    // 2, 3. Headline and subtitle.
    m_headline = plainLabel(QString(), soraStyle(text.headlineMedium, 28, -0.6));
    m_headline->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_headline);
    TextStyle secondary = text.bodyLarge;
    secondary.color = AppColors::secondaryLabel();
    m_subtitle = plainLabel(QString(), secondary);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_subtitle);

    // 4. The invitation.
    auto* inviteInner = new QWidget;
    auto* inviteRow = new QHBoxLayout(inviteInner);
    inviteRow->setContentsMargins(0, 0, 0, 0);
    inviteRow->setSpacing(12);
    auto* inviteGlyph = new QLabel(kInviteIcon.text());
    inviteGlyph->setFont(VrIcons::font(24));
    inviteRow->addWidget(inviteGlyph, 0, Qt::AlignTop);
    auto* inviteTexts = new QVBoxLayout;
    m_inviteTitle = plainLabel(QString(), withWeight(text.titleMedium, 600));
    inviteTexts->addWidget(m_inviteTitle);
    inviteTexts->addWidget(plainLabel(
        QStringLiteral("Crea tu cuenta con tu correo y una contraseña y quedarás dentro."), text.bodyMedium));
    inviteRow->addLayout(inviteTexts, 1);
    auto* removeInviteButton = new QToolButton;
    removeInviteButton->setObjectName(QStringLiteral("removeInvite"));
    removeInviteButton->setText(kCloseIcon.text());
    removeInviteButton->setFont(VrIcons::font(20));
    removeInviteButton->setAutoRaise(true);
    removeInviteButton->setToolTip(QStringLiteral("Quitar invitación"));
    removeInviteButton->setAccessibleName(QStringLiteral("Quitar invitación"));
    connect(removeInviteButton, &QToolButton::clicked, this, [this] { removeInvite(); });
    inviteRow->addWidget(removeInviteButton, 0, Qt::AlignTop);
    m_inviteCard = new KeyCard(inviteInner, {}, QMargins(16, 14, 10, 14), {}, {}, KeyCardKind::Notice);
    column->addWidget(m_inviteCard);

    // 5. Google and its divider.
    m_googleRow = new QWidget;
    auto* googleColumn = new QVBoxLayout(m_googleRow);
    googleColumn->setContentsMargins(0, 0, 0, 0);
    googleColumn->setSpacing(12);
    m_googleButton = new KeyButton(
        {.label = QStringLiteral("Continuar con Google"), .variant = KeyVariant::Secondary, .expand = true});
    m_googleButton->setLeading(new GoogleGMark);
    googleColumn->addWidget(m_googleButton);
    auto* divider = new QHBoxLayout;
    const auto line = [] {
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        return rule;
    };
    divider->addWidget(line(), 1);
    TextStyle small = text.bodySmall;
    small.color = AppColors::secondaryLabel();
    divider->addWidget(plainLabel(QStringLiteral("o"), small));
    divider->addWidget(line(), 1);
    googleColumn->addLayout(divider);
    column->addWidget(m_googleRow);

    // 6. The fields, which shake together.
    auto* fieldBox = new QWidget;
    auto* fields = new QVBoxLayout(fieldBox);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    m_emailField = new QLineEdit;
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_emailBox = new LabeledField(QStringLiteral("Correo"), m_emailField);
    fields->addWidget(m_emailBox);
    auto* passwordBox = new PasswordField(QStringLiteral("Contraseña"));
    m_passwordBox = passwordBox;
    m_passwordField = passwordBox->lineEdit();
    fields->addWidget(m_passwordBox);
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { submit(); });
    // textEdited fires for the user's typing but not for setText(), so filling in a remembered or
    // recovered e-mail does not reach the flow as an edit.
    connect(m_emailField, &QLineEdit::textEdited, m_flow, &SignInFlow::emailEdited);
    connect(m_passwordField, &QLineEdit::textEdited, m_flow, &SignInFlow::passwordEdited);
    // While the user writes, the connections the form's request takes are kept open: pressing "Entrar" or
    // "Crear cuenta" then does not wait for a new one.
    for (QLineEdit* field : {m_emailField, m_passwordField})
        connect(field, &QLineEdit::textEdited, this, [this] { m_flow->client().preconnect(); });
    // The shake wraps the box that holds both fields, and it is the shake, not the box, that goes
    // into the column.
    m_fieldsShake = new Shake(fieldBox);
    column->addWidget(m_fieldsShake);

    // 7, 8. An error of no one field, and the help card.
    m_errorLabel = formErrorLabel();
    column->addWidget(m_errorLabel);
    m_helpCard = new PasswordHelpCard(
        false, false, false, [this] { google(); }, [this] { openRecover(); });
    column->addWidget(m_helpCard);

    // 9, 10. The boxes.
    auto* rememberRow = new QWidget;
    auto* rememberColumn = new QVBoxLayout(rememberRow);
    rememberColumn->setContentsMargins(0, 0, 0, 0);
    rememberColumn->setSpacing(2);
    m_rememberBox = new QCheckBox(QStringLiteral("Recordarme"));
    // Set before the connection is made, so this first tick is not reported to the flow. refresh()
    // then puts the flow's own value in its place.
    m_rememberBox->setChecked(true);
    connect(m_rememberBox, &QCheckBox::toggled, m_flow, &SignInFlow::setRemember);
    rememberColumn->addWidget(m_rememberBox);
    auto* rememberLine = plainLabel(QStringLiteral("Guarda el correo y mantiene la sesión abierta"), small);
    rememberLine->setContentsMargins(26, 0, 0, 0);
    rememberColumn->addWidget(rememberLine);
    column->addWidget(rememberRow);

    m_signUpBoxes = new QWidget;
    auto* boxes = new QVBoxLayout(m_signUpBoxes);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(6);
    // Each checkBox() call points boxRow at a new row, so a row has to be added to the layout
    // before the next call replaces the pointer.
    QWidget* boxRow = nullptr;
    m_adultBox = checkBox(QStringLiteral("Tengo 18 años o más"), boxRow);
    connect(m_adultBox, &QCheckBox::toggled, m_flow, &SignInFlow::setAdult);
    boxes->addWidget(boxRow);
    m_adultError = formErrorLabel();
    boxes->addWidget(m_adultError);
    m_termsBox = checkBox(QStringLiteral("Acepto los Términos y la Política de privacidad"), boxRow);
    connect(m_termsBox, &QCheckBox::toggled, m_flow, &SignInFlow::setAcceptedTerms);
    boxes->addWidget(boxRow);
    m_termsError = formErrorLabel();
    boxes->addWidget(m_termsError);
    auto* legal =
        new KeyButton({.label = QStringLiteral("Leer Términos y Privacidad"),
                       .onPressed =
                           [this] {
                               // A push given in the options takes precedence over the router.
                               // With neither of them the press does nothing.
                               const QString legal = QStringLiteral("/legal");
                               if (m_options.push)
                                   m_options.push(legal);
                               else if (Router* router = Router::showing(this))
                                   SharedFuture<std::optional<QVariant>>::start(router->push(legal));
                           },
                       .variant = KeyVariant::Quiet,
                       .compact = true});
    boxes->addWidget(legal, 0, Qt::AlignLeft);
    column->addWidget(m_signUpBoxes);

    // 11 to 15. The buttons.
    m_mainButton = new KeyButton({.label = QString(), .expand = true});
    column->addWidget(m_mainButton);
    // The text buttons stack without gaps: each is a full tap target already.
    auto* textButtons = new QVBoxLayout;
    textButtons->setSpacing(0);
    m_forgotButton = textButton(QStringLiteral("¿Olvidaste tu contraseña?"));
    textButtons->addWidget(m_forgotButton, 0, Qt::AlignHCenter);
    m_codeButton = textButton(QStringLiteral("Tengo un código de invitación"));
    textButtons->addWidget(m_codeButton, 0, Qt::AlignHCenter);
    m_switchButton = textButton(QString());
    textButtons->addWidget(m_switchButton, 0, Qt::AlignHCenter);
    m_updatesButton = textButton(QStringLiteral("Buscar actualizaciones"));
    m_updatesButton->setOnPressed([this] { checkNowSharing(this, m_flow->database()); });
    textButtons->addWidget(m_updatesButton, 0, Qt::AlignHCenter);
    column->addLayout(textButtons);
    column->addStretch();

    // Fills the labels created empty above and gives the buttons their handlers, so the form is
    // complete before an opening step can answer.
    refresh();
    relayout();

    // A QCoro task starts running at the call and goes on after its Task object is dropped, so
    // nobody awaits these. Each one may run up to its first suspension inside the constructor.
    // Adding or removing a step means changing the initial 3 of m_pendingOpenSteps too.
    loadRemembered();
    loadInvite();
    checkUpdate();
}

LoginScreen::~LoginScreen() = default;

// This getter and those down to shakeCount() keep no copy: they ask the flow on each call, so they
// cannot lag behind it.
bool LoginScreen::isSignUp() const {
    return m_flow->isSignUp();
}

bool LoginScreen::isBusy() const {
    return m_flow->isBusy();
}

bool LoginScreen::showGoogle() const {
    return m_flow->showGoogle();
}

bool LoginScreen::remember() const {
    return m_flow->remember();
}

std::optional<QString> LoginScreen::error() const {
    return m_flow->error();
}

std::optional<QString> LoginScreen::rejectedCode() const {
    return m_flow->rejectedCode();
}

std::optional<QString> LoginScreen::inviteName() const {
    return m_flow->inviteName();
}

int LoginScreen::shakeCount() const {
    return m_flow->shakeCount();
}

// Null before the first opening and again once the sheet is destroyed, since the member is a
// QPointer.
RecoverPasswordSheet* LoginScreen::recoverSheet() const {
    return m_recoverSheet;
}

// isVisible() would be false for as long as the screen itself is not shown; isHidden() tells what
// relayout() chose, even before that.
bool LoginScreen::showsBrandPanel() const {
    return !m_brandPanel->isHidden();
}

void LoginScreen::setSignUp(bool signUp) {
    m_flow->setSignUp(signUp);
}

// Rewrites the form from the flow's state in full, whatever changed, so it can be called any
// number of times. The e-mail and password texts are left alone: they live in the line edits until
// submit() reads them.
void LoginScreen::refresh() {
    const SignInFlow& flow = *m_flow;
    const bool signUp = flow.isSignUp();
    const bool busy = flow.isBusy();
    const bool withGoogle = flow.showGoogle();
    m_headline->setText(signUp ? QStringLiteral("Abre tu cuenta") : QStringLiteral("Entra a tu negocio"));
    m_subtitle->setText(signUp ? QStringLiteral("Tus ventas, tu inventario y tus cuentas, en claro.")
                               : QStringLiteral("Tus ventas y tu inventario, claros desde el celular."));
    m_inviteCard->setVisible(flow.inviteName().has_value());
    if (flow.inviteName())
        m_inviteTitle->setText(QStringLiteral("Te invitaron a ") + *flow.inviteName());
    m_googleRow->setVisible(withGoogle);
    // The Google button and the main button share one busy flag, so an attempt through either
    // shows both as loading.
    m_googleButton->setLoading(busy);
    m_googleButton->setOnPressed([this] { google(); });
    m_passwordField->setPlaceholderText(signUp ? QStringLiteral("Mínimo 8 caracteres") : QString());
    m_fieldsShake->setTrigger(flow.shakeCount());
    const QString error = flow.error().value_or(QString());
    const SignInField at = flow.errorField();
    // One error has one place. With an error at Password, the password box gets the text and the
    // other four places get an empty string, which also wipes what an earlier attempt left there.
    // Without an error all five are emptied, whatever errorField() says.
    const auto errorAt = [&](SignInField field) { return at == field ? error : QString(); };
    m_emailBox->setError(errorAt(SignInField::Email));
    m_passwordBox->setError(errorAt(SignInField::Password));
    setFormError(m_adultError, errorAt(SignInField::Adult));
    setFormError(m_termsError, errorAt(SignInField::Terms));
    setFormError(m_errorLabel, errorAt(SignInField::None));
    m_helpCard->setVisible(flow.showsHelp());
    // The card's state is brought up to date only while it shows. With no rejected code the
    // comparison is false, as an empty optional equals no value.
    if (flow.showsHelp())
        m_helpCard->setState(flow.rejectedCode() == authCode::passwordInvalidated, withGoogle, busy);
    // These setters do not loop with the flow: toggled fires only when the tick really changes, so
    // writing back the value a click has just sent emits nothing.
    m_rememberBox->setChecked(flow.remember());
    m_adultBox->setChecked(flow.adult());
    m_termsBox->setChecked(flow.acceptedTerms());
    m_signUpBoxes->setVisible(signUp);
    m_mainButton->setLabel(signUp ? QStringLiteral("Crear cuenta") : QStringLiteral("Entrar"));
    m_mainButton->setLoading(busy);
    m_mainButton->setOnPressed([this] { submit(); });
    m_forgotButton->setVisible(!signUp);
    m_forgotButton->setOnPressed([this] { openRecover(); });
    // The invitation card and this button exclude each other: a code can be typed only while no
    // invitation is held, and removing the invitation brings the button back.
    m_codeButton->setVisible(!flow.inviteName());
    m_codeButton->setOnPressed([this] { typeCode(); });
    m_switchButton->setLabel(signUp ? QStringLiteral("Ya tengo cuenta")
                                    : QStringLiteral("Crear una cuenta nueva"));
    m_switchButton->setOnPressed([this] { m_flow->switchMode(); });
    // Called from here as well as from showEvent(), because the user may switch to sign-up long
    // after the screen was shown.
    prepareWelcome();
}

// The refresh() in the constructor ran while the screen was still invisible, so prepareWelcome()
// gave up then; a screen that opens in sign-up mode gets its chance here. The preconnect spares
// the first request the wait for a connection.
void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_flow->client().preconnect();
    prepareWelcome();
}

void LoginScreen::prepareWelcome() {
    if (m_welcomeAsked || !m_flow->isSignUp() || !isVisible())
        return;
    // Set before the timer fires, so further refreshes in the meantime do not queue a second
    // preparation. It is not reset, which makes this once per screen.
    m_welcomeAsked = true;
    // After the form has shown itself and whatever is waiting: the page is made while the user types, and
    // the press on "Crear cuenta" then only shows it.
    QTimer::singleShot(0, this, [this] {
        if (Router* router = Router::showing(this))
            router->prepare(QStringLiteral("/bienvenida"));
    });
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Runs once from the constructor and then at every resize. Exactly 900 already counts as wide; the
// brand panel and the form's own wedges are never shown together.
void LoginScreen::relayout() {
    const bool wide = width() >= kWideBreakpoint;
    m_brandPanel->setVisible(wide);
    m_wedges->setVisible(!wide);
    // The padding depends on the width of the form, not of the screen. In the wide layout that is
    // its 4 of 9 shares: 900 gives 400, and 1280 gives about 569. Below the breakpoint the form
    // has the full width.
    const QMargins pad = wide ? authPadFor(width() * 4.0 / 9.0) : authPadFor(width());
    m_column->layout()->setContentsMargins(pad);
    // A strip 150 high along the bottom edge: in a form area 800 high it starts at 650. Lowering
    // it again keeps it behind the scroll area.
    m_wedges->setGeometry(0, m_formArea->height() - kWedgesHeight, m_formArea->width(), kWedgesHeight);
    m_wedges->lower();
}

// A screen destroyed during the wait ends the coroutine before any member is touched. Otherwise
// the step counts as done whether or not an e-mail was stored.
QCoro::Task<void> LoginScreen::loadRemembered() {
    QPointer<LoginScreen> self(this);
    const std::optional<QString> email = co_await m_flow->loadRemembered();
    if (!self)
        co_return;
    if (email) {
        m_emailField->setText(*email);
        // The e-mail is there already: the keys go to the password, unless the user is typing elsewhere.
        QWidget* focused = window()->focusWidget();
        // Focus moves from the e-mail field, from a widget that is no line edit, or from nowhere,
        // since the cast of a null pointer is null too. Any other line edit, the password field
        // included, keeps it.
        if (focused == m_emailField || !qobject_cast<QLineEdit*>(focused))
            m_passwordField->setFocus(Qt::OtherFocusReason);
    }
    openedStepDone();
}

// Nothing is handed back here: the flow holds the invitation, and refresh() reads its name from
// there.
QCoro::Task<void> LoginScreen::loadInvite() {
    QPointer<LoginScreen> self(this);
    co_await m_flow->loadInvite();
    if (self)
        openedStepDone();
}

QCoro::Task<void> LoginScreen::checkUpdate() {
    QPointer<LoginScreen> self(this);
    // Held in the coroutine's frame because offerUpdate() gets a raw pointer: the database has to
    // last until the check ends, even if the screen and its flow are gone by then.
    std::shared_ptr<AppDatabase> database = m_flow->database();
    try {
        co_await offerUpdate(QPointer<QWidget>(this), database.get());
    } catch (...) {
        // Nobody asked for this check: a release server that cannot be read is no news.
        qCInfo(lcNetwork).noquote() << "update check at sign-in failed:"
                                    << errorLogText(std::current_exception());
    }
    // Reached after a failed check as well, because the catch above swallows the exception.
    // Without that, isOpened() would stay false after a network error.
    if (self)
        openedStepDone();
}

// Shared by submit() and google(). The attempt is moved into this coroutine's frame, which owns it
// while it runs. An empty message shows nothing; errors that belong to the form arrive through
// refresh() instead.
QCoro::Task<void> LoginScreen::showOutcome(QCoro::Task<SignInOutcome> attempt) {
    QPointer<LoginScreen> self(this);
    const SignInOutcome outcome = co_await std::move(attempt);
    if (self && !outcome.message.isEmpty())
        showMessage(this, outcome.message);
}

// Runs from the main button and from Return in the password field. The texts are read at this
// moment, so later typing does not change the attempt.
void LoginScreen::submit() {
    showOutcome(m_flow->submit(m_emailField->text(), m_passwordField->text()));
}

// The flow receives a question to ask rather than an answer, so the terms dialog opens only if the
// flow calls for it. A screen already gone answers false. The captured pointer lives in the
// closure, not in the coroutine's frame, and is read only before the first suspension.
void LoginScreen::google() {
    QPointer<LoginScreen> self(this);
    showOutcome(m_flow->google([self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await askGoogleTerms(self);
    }));
}

void LoginScreen::typeCode() {
    typeCodeFlow();
}

// A cancelled dialog ends the flow here without a message, and so does a screen destroyed while
// the dialog was open.
QCoro::Task<void> LoginScreen::typeCodeFlow() {
    QPointer<LoginScreen> self(this);
    const auto code = co_await askInviteCode(this);
    if (!code || !self)
        co_return;
    // Checking a code counts as one more pending step, so isOpened() turns false again until it is
    // over. The openedStepDone() below is its pair; the early return between them skips it only
    // when the counter itself is gone.
    ++m_pendingOpenSteps;
    const bool found = co_await m_flow->useInviteCode(*code);
    if (!self)
        co_return;
    openedStepDone();
    if (!found)
        showMessage(this,
                    QStringLiteral("No se pudo comprobar el código: revisa la conexión o pide uno nuevo."));
}

void LoginScreen::removeInvite() {
    m_flow->removeInvite();
}

void LoginScreen::openRecover() {
    // One dialog at a time: a second press does nothing while the first dialog exists. The
    // QPointer turns null when the dialog is deleted, which allows the next opening.
    if (m_recoverDialog)
        return;
    const QString email = m_emailField->text().trimmed();
    QPointer<LoginScreen> self(this);
    m_recoverDialog = openSoftDialog(this, [self, email](SoftDialog& dialog) -> QWidget* {
        auto* sheet = new RecoverPasswordSheet(email, self->m_flow->client(), self->m_flow->database());
        // Leaves 24 on each side, within 300 to 460: a screen 360 wide gives 312, one of 1280
        // gives 460, and one of 320 gives 300 rather than 272.
        sheet->setFixedWidth(std::min(460, std::max(300, self->width() - 48)));
        QPointer<SoftDialog> guard(&dialog);
        // The finished text becomes the dialog's value and comes back through the closed signal
        // below. The guard covers a sheet that finishes after its dialog has been destroyed.
        sheet->setOnFinished([guard](const QString& finished) {
            if (guard)
                guard->pop(finished);
        });
        self->m_recoverSheet = sheet;
        return DialogCard::around(sheet);
    });
    // An invalid value means the dialog was closed without finishing, and the form stays as it
    // was. Otherwise the value is the e-mail to sign in with.
    connect(m_recoverDialog, &SoftDialog::closed, this, [this](const QVariant& value) {
        if (!value.isValid())
            return;
        m_emailField->setText(value.toString());
        m_passwordField->clear();
        // Neither setText() nor clear() emits textEdited, so the flow does not notice the new
        // contents; the old rejection has to be cleared by hand.
        m_flow->clearRejection();
    });
}

} // namespace verallo
