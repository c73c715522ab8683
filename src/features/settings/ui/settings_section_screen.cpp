/*
 * Builds the page of one settings section, chosen by its id, and keeps its rows in step with the
 * providers. build() picks the groups for the id and the user's role, and the group builders keep
 * pointers to the widgets whose state can change. refresh() then fills those widgets from the
 * watched providers and skips the ones this section did not make. When the role no longer matches
 * the one the body was built for, refresh() has the body rebuilt. User actions write through the
 * container or start coroutines that may outlive the page.
 */
#include "features/settings/ui/settings_section_screen.h"

#include "app/app_keys.h"
#include "app/messages/message_bar.h"
#include "app/notifications/external_link.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/theme_mode.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/settings_row.h"
#include "app/ui/tour_target.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/feedback/feedback_prefs.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/accessibility/ui/accessibility_screen.h"
#include "features/account/review_prompt.h"
#include "features/more/data/hub_icons.h"
#include "features/more/ui/themed_body.h"
#include "features/notices/ui/notice_settings_section.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/printing/data/printer_settings.h"
#include "features/settings/data/settings_sections.h"
#include "features/settings/ui/close_business_flow.h"
#include "features/settings/ui/feedback_tiles.h"
#include "features/settings/ui/licenses_page.h"
#include "features/settings/ui/route_row.h"
#include "features/team/ui/share_products_switch.h"
#include "features/tour/data/tour_steps.h"
#include "features/tour/ui/tour_run.h"
#include "features/updates/data/update_channel.h"
#include "features/updates/ui/update_service.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
const QColor kGrey(0xFF8E8E93);
constexpr VrIcon kMail{0xE0BE};
constexpr VrIcon kWhatsApp{0xE0B7};
constexpr VrIcon kInstagram{0xE412};
constexpr VrIcon kFacebook{0xE7EF};
constexpr VrIcon kWizard{0xE663};
constexpr VrIcon kTour{0xE55B};
constexpr VrIcon kIntro{0xE88E};
constexpr VrIcon kSignature{0xE90D};
constexpr VrIcon kLicence{0xE24D};
constexpr VrIcon kPrinter{0xE8AD};
constexpr VrIcon kAutoPrint{0xE8B0};

// The segments of the theme control, in order.
const ThemeMode kThemeModes[] = {ThemeMode::Light, ThemeMode::Dark, ThemeMode::System};

// SettingsRowSpec is given a colour where routeRow() takes a Tint; this lets both kinds of row
// name their colours the same way.
QColor tint(Tint tint) {
    return tintColor(tint);
}

// A header or footer left out stays std::nullopt, which is distinct from an empty text. The name
// becomes the object name and is read as Latin-1, so it should stay plain ASCII.
GroupedSection* group(QList<QWidget*> rows, const char* name, std::optional<QString> header = std::nullopt,
                      std::optional<QString> footer = std::nullopt) {
    auto* section = new GroupedSection(std::move(rows), true, std::move(header), std::move(footer));
    section->setObjectName(QLatin1String(name));
    return section;
}

// Starts a write that the caller does not wait for. The handlers that use it return at once, and
// `what` names the operation under the database log category.
void persist(QCoro::Task<> saving, const char* what) {
    fireAndForget(std::move(saving), lcDatabase(), QLatin1String(what));
}

// Takes the last non-empty part of the URL's path: a path of "/tienda/" gives "@tienda", because
// the empty piece after the final slash is skipped. A query is not part of the path and does not
// show. A URL without a path leaves just "@".
QString instagramHandle() {
    const QString account =
        QUrl(Env::supportInstagramUrl()).path().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return QLatin1Char('@') + account;
}

// Declared here because supportGroups() starts it; the definition is in the unnamed namespace at
// the end, which is the same one within this source.
QCoro::Task<> fillSignature(QPointer<InfoRow> row);

// Only a known Done or Skipped gets its own text. A state that is still loading, has failed or
// holds something else falls through to the invitation at the end.
QString wizardSubtitle(const AsyncValue<TutorialState>& state) {
    if (state.hasValue() && state.value() == TutorialState::Done)
        return QString::fromUtf8("Completado · toca para repetirlo");
    if (state.hasValue() && state.value() == TutorialState::Skipped)
        return QString::fromUtf8("Lo omitiste · toca para verlo");
    return QStringLiteral("Elige tu tipo de negocio y crea productos de ejemplo");
}

// The bar's title: the section's, or the settings' own for a section that no longer exists.
QString sectionPageTitle(const QString& id) {
    const std::optional<SettingsSection> section = settingsSection(id);
    return section ? section->title : QString::fromUtf8("Configuración");
}

} // namespace

// The base class is initialised before the members, so the title is worked out from `id` before
// the last initialiser moves it into m_id.
SettingsSectionScreen::SettingsSectionScreen(ProviderContainer& container, QString id, QWidget* parent)
    : HubPage(container, {.title = sectionPageTitle(id)}, parent),
      m_watch(container, this, [this] { refresh(); }), m_id(std::move(id)) {
    setObjectName(QStringLiteral("settingsSectionScreen"));
    m_body = new ThemedBody([this] { return build(); });
    addBody(m_body);
    refresh();
}

QWidget* SettingsSectionScreen::body() const {
    return m_body->content();
}

QWidget* SettingsSectionScreen::build() {
    // An unknown id gets a notice in place of groups. refresh() returns early for such an id, so
    // the role noted here never leads to a rebuild.
    if (!settingsSection(m_id)) {
        m_builtAdmin = false;
        return new EmptyState(hub_icons::store, QString::fromUtf8("Esta sección ya no existe."));
    }
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    // A membership that is missing or not loaded yet counts as not admin, so the admin rows stay
    // out until the role is known.
    const bool admin = membership && membership->isAdmin();
    // Remembered so that refresh() can tell when the rows on show belong to another role. It has
    // to be set before the refresh() at the end of this method, which compares against it.
    m_builtAdmin = admin;
    // The ids are compared one by one, and a known id that matches none of them gets the privacy
    // groups. A new section therefore needs its own branch here, or it shows the privacy rows.
    QList<QWidget*> groups;
    if (m_id == QLatin1String("cuenta"))
        groups = accountGroups();
    else if (m_id == QLatin1String("apariencia"))
        groups = appearanceGroups();
    else if (m_id == QLatin1String("avisos"))
        groups = noticeGroups();
    else if (m_id == QLatin1String("impresion"))
        groups = printingGroups();
    else if (m_id == QLatin1String("soporte"))
        groups = supportGroups(admin);
    else
        groups = privacyGroups(admin);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);
    for (QWidget* each : groups)
        layout->addWidget(each);
    layout->addStretch(1);
    // Several rows were made without their text or state. Filling them now means the new body does
    // not have to wait for the next provider change.
    refresh();
    return new VrColumn(verticalScroll(column), kColumnWidth);
}

// Both rows start blank and get their title and subtitle from refresh(). They are made together,
// which is why refresh() tests only the business row before writing to both.
QList<QWidget*> SettingsSectionScreen::accountGroups() {
    ProviderContainer& container = m_watch.container();
    m_businessRow = new InfoRow(SettingsRowSpec{hub_icons::store, tint(Tint::Blue), QString(), QString()});
    m_businessRow->setObjectName(QStringLiteral("businessRow"));
    m_userRow = new InfoRow(SettingsRowSpec{VrIcons::person, kGrey, QString(), QString()});
    m_userRow->setObjectName(QStringLiteral("userRow"));
    return {group({m_businessRow, m_userRow,
                   routeRow(container, hub_icons::person, Tint::Blue, QStringLiteral("Mi cuenta"),
                            QStringLiteral("Correo, exportar mis datos, eliminar cuenta"),
                            QStringLiteral("/mas/cuenta"))},
                  "accountGroup")};
}

QList<QWidget*> SettingsSectionScreen::appearanceGroups() {
    ProviderContainer& container = m_watch.container();
    ProviderContainer* scope = &container;
    // The labels must stay in the order of kThemeModes, since the chosen index is used directly in
    // that array: picking "Oscuro" sends 1, which stores ThemeMode::Dark.
    m_theme = new SegmentedChoice(
        {QStringLiteral("Claro"), QStringLiteral("Oscuro"), QString::fromUtf8("Automático")});
    m_theme->setObjectName(QStringLiteral("themeChoice"));
    m_theme->setAccessibleName(QStringLiteral("Tema"));
    connect(m_theme, &SegmentedChoice::chosen, this, [scope](int index) {
        // The bound is the number of entries in kThemeModes; an index outside it is ignored, so it
        // never reads past the array. The loop in refresh() uses the same 3, and the two must
        // change together with the array.
        if (index >= 0 && index < 3)
            persist(scope->notifier(themeModeProvider).set(kThemeModes[index]), "storing the theme");
    });
    auto* themeBox = new QWidget;
    auto* themeLayout = new QVBoxLayout(themeBox);
    themeLayout->setContentsMargins(12, 12, 12, 12);
    themeLayout->addWidget(m_theme);
    auto* mode = new UiModeSwitch(container);
    auto* modeBox = new QWidget;
    auto* modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setContentsMargins(12, 12, 12, 12);
    modeLayout->addWidget(mode);
    return {
        group({themeBox}, "themeGroup", QStringLiteral("Tema")),
        group({routeRow(container, hub_icons::tune, Tint::Blue, QStringLiteral("Letra y contraste"),
                        QString::fromUtf8("Letra más grande, alto contraste"), QStringLiteral("/mas/letra"))},
              "textGroup", QString::fromUtf8("Tamaño de letra y accesibilidad")),
        group({modeBox}, "modeGroup", QStringLiteral("Modo sencillo"),
              QString::fromUtf8("Sencillo: solo lo de todos los días. Completo: todas las funciones. Puedes "
                                "cambiarlo cuando quieras."))};
}

// The members keep the toggles inside the rows, not the rows. refresh() tests only m_haptics and
// then sets both, so the two must always be made together.
QList<QWidget*> SettingsSectionScreen::noticeGroups() {
    ProviderContainer* scope = &m_watch.container();
    auto* haptics =
        new SwitchRow(SettingsRowSpec{hub_icons::touch, tint(Tint::Blue), QString::fromUtf8("Vibración")});
    m_haptics = haptics->toggle();
    m_haptics->setObjectName(QStringLiteral("hapticsSwitch"));
    // Listens to `clicked`, which Qt sends for the user's action and not for setChecked(). The
    // value refresh() puts into the switch is therefore not written back to the preferences.
    connect(m_haptics, &QCheckBox::clicked, this, [scope](bool on) {
        persist(scope->notifier(feedbackPrefsProvider).setHaptics(on), "storing the vibration switch");
    });
    auto* sound =
        new SwitchRow(SettingsRowSpec{hub_icons::sound, tint(Tint::Blue), QStringLiteral("Sonidos")});
    m_sound = sound->toggle();
    m_sound->setObjectName(QStringLiteral("soundSwitch"));
    connect(m_sound, &QCheckBox::clicked, this, [scope](bool on) {
        persist(scope->notifier(feedbackPrefsProvider).setSound(on), "storing the sound switch");
    });
    auto* notices = new NoticeSettingsSection(*scope);
    return {group({haptics, sound, new FeedbackTestTile}, "cueGroup", QString::fromUtf8("Sonido y vibración"),
                  QString::fromUtf8(
                      "Sonidos propios de la app; también se apagan si el teléfono está en silencio. "
                      "Se guarda para tu usuario.")),
            notices};
}

QList<QWidget*> SettingsSectionScreen::printingGroups() {
    ProviderContainer& container = m_watch.container();
    ProviderContainer* scope = &container;
    auto* autoPrint = new SwitchRow(
        SettingsRowSpec{kAutoPrint, tint(Tint::Orange), QStringLiteral("Imprimir automáticamente al cobrar"),
                        QStringLiteral("Si la impresora falla, la venta se guarda igual")});
    m_autoPrint = autoPrint->toggle();
    m_autoPrint->setObjectName(QStringLiteral("autoPrintSwitch"));
    // Qt has flipped the box before this runs, so turning it on arrives as on = true and
    // setChecked(false) puts it back. The new state appears when refresh() reads the changed
    // settings; if the write fails, the switch still shows what is stored.
    connect(m_autoPrint, &QCheckBox::clicked, this, [this, scope](bool on) {
        // The switch follows the settings once they are written and read again.
        m_autoPrint->setChecked(!on);
        persist(savePrinter(*scope, PrinterChange{.autoPrint = on}), "storing the automatic printing");
    });
    return {group({routeRow(container, kPrinter, Tint::Violet, QStringLiteral("Impresora"),
                            QStringLiteral("Bluetooth de tickets, del sistema o del terminal"),
                            QStringLiteral("/mas/impresora")),
                   autoPrint},
                  "printingGroup")};
}

// Handlers that need the page capture `self` and test it, because the page can be gone when they
// run. Those that need only the container capture its address, which must stay valid as long as
// the rows do.
QList<QWidget*> SettingsSectionScreen::supportGroups(bool admin) {
    ProviderContainer& container = m_watch.container();
    ProviderContainer* scope = &container;
    QPointer<SettingsSectionScreen> self(this);

    QWidget* setup = routeRow(container, hub_icons::tune, Tint::Blue, QStringLiteral("Configura tu negocio"),
                              QString::fromUtf8("Monedas, catálogo, costo y categoría, paso a paso"),
                              QStringLiteral("/configuracion-inicial"));
    TourTarget::attach(setup, QStringLiteral("more.setup"));
    QList<QWidget*> help{
        routeRow(container, VrIcons::help, Tint::Orange, QStringLiteral("Ayuda"),
                 QString::fromUtf8("Busca cómo hacer algo, mira qué hacer paso a paso o ve el tutorial"),
                 QStringLiteral("/mas/ayuda")),
        setup,
        new SettingsRow(
            SettingsRowSpec{kTour, tint(Tint::Orange), QStringLiteral("Ver el tour otra vez"),
                            QStringLiteral("Un recorrido sobre la app misma: para qué sirve cada botón")},
            [scope] { fireAndForget(startTour(*scope, tourSteps()), lcApp(), QStringLiteral("the tour")); })};
    // Cleared first because a rebuild can follow a loss of the admin role. refresh() then finds no
    // wizard row and does not write to one from the earlier body.
    m_wizard = nullptr;
    if (admin) {
        // Made without a subtitle; refresh() adds one that depends on how far the tutorial got.
        m_wizard = new SettingsRow(
            SettingsRowSpec{kWizard, tint(Tint::Green), QStringLiteral("Asistente de primer uso")}, [self] {
                if (self)
                    fireAndForget(self->openWizard(), lcApp(), QStringLiteral("the wizard"));
            });
        m_wizard->setObjectName(QStringLiteral("wizardRow"));
        help << m_wizard;
    }
    auto* intros =
        new SettingsRow(SettingsRowSpec{kIntro, tint(Tint::Violet), QStringLiteral("Ayudas de cada pantalla"),
                                        QString::fromUtf8("Vuelve a mostrar los recuadros «Para qué sirve»")},
                        [self] {
                            if (self)
                                fireAndForget(self->showIntrosAgain(), lcDatabase(),
                                              QStringLiteral("showing the intros again"));
                        });
    intros->setObjectName(QStringLiteral("introsRow"));
    help << intros;

    // The prompt does not hide itself. Once an answer is stored, this callback invalidates the
    // provider that decides whether to ask, and refresh() sets the prompt's visibility from the
    // new value.
    auto* prompt = new FeedbackPrompt(container, [scope] { scope->invalidate(feedbackPromptProvider); });
    m_promptHolder = prompt;
    // Hidden until the provider says the question is due, so it does not flash up while that is
    // still being read.
    m_promptHolder->hide();
    QList<QWidget*> comments{prompt, routeRow(container, hub_icons::feedback, Tint::Purple,
                                              QStringLiteral("Enviar comentarios"),
                                              QStringLiteral("Cuéntanos una idea o un error"),
                                              QStringLiteral("/mas/comentarios"))};

    // The subtitle joins version and build number: version 1.4.0 with build 27 reads "Versión
    // 1.4.0 (27)".
    auto* check = new SettingsRow(
        SettingsRowSpec{hub_icons::update, tint(Tint::Green), QStringLiteral("Buscar actualizaciones"),
                        QString::fromUtf8("Versión ") + Env::version() + QStringLiteral(" (") +
                            QString::number(Env::buildNumber()) + QLatin1Char(')')},
        [self, scope] {
            if (self)
                fireAndForget(checkNow(self, scope->read(databaseProvider).get()), lcApp(),
                              QStringLiteral("checking for updates"));
        });
    check->setObjectName(QStringLiteral("checkUpdatesRow"));
    // Shows the text for an unknown package at first; fillSignature() replaces it when the
    // platform has answered.
    auto* signature = new InfoRow(SettingsRowSpec{kSignature, tint(Tint::Violet),
                                                  QStringLiteral("Firma digital de la aplicación"),
                                                  signatureText(std::nullopt), 3});
    signature->setObjectName(QStringLiteral("signatureRow"));
    // The row is passed as a guarded pointer, since a rebuild or leaving the page can delete it
    // before the answer comes.
    fireAndForget(fillSignature(QPointer<InfoRow>(signature)), lcApp(),
                  QStringLiteral("reading the installed package"));
    // The desktop build has no phone package to pass on: no row offers one.
    QList<QWidget*> news{routeRow(container, hub_icons::bolt, Tint::Orange, QStringLiteral("Novedades"),
                                  QString::fromUtf8("Lo nuevo de la app y dónde encontrarlo"),
                                  QStringLiteral("/mas/novedades")),
                         check, signature};

    // Makes a click handler for a URL. The handler holds its own copy of the URL, because the
    // argument is gone by the time the user taps.
    const auto link = [scope](const QUrl& url) { return [scope, url] { openExternalLink(*scope, url); }; };
    QList<QWidget*> contact{
        new SettingsRow(SettingsRowSpec{kMail, tint(Tint::Blue), QStringLiteral("Contactar con soporte"),
                                        Env::supportEmail()},
                        link(supportMailLink())),
        new SettingsRow(SettingsRowSpec{kWhatsApp, QColor(0xFF25D366), QStringLiteral("WhatsApp de soporte"),
                                        Env::supportWhatsApp()},
                        link(whatsAppChat(Env::supportWhatsApp()))),
        new SettingsRow(
            SettingsRowSpec{kInstagram, QColor(0xFFE1306C), QStringLiteral("Instagram"), instagramHandle()},
            link(QUrl(Env::supportInstagramUrl()))),
        new SettingsRow(SettingsRowSpec{kFacebook, QColor(0xFF1877F2), QStringLiteral("Facebook"),
                                        QStringLiteral("Verallo")},
                        link(QUrl(Env::supportFacebookUrl()))),
        new InfoRow(SettingsRowSpec{
            hub_icons::store, kGrey, QStringLiteral("Verallo"),
            QString::fromUtf8("Gestión inteligente de negocios y ventas\nResponsable: Quendal"), 3}),
    };
    // The names are given by position, so they depend on the order of the list above. A row
    // inserted before these four would shift the names onto the wrong rows; the last entry only
    // informs and has no name.
    contact[0]->setObjectName(QStringLiteral("supportMailRow"));
    contact[1]->setObjectName(QStringLiteral("supportWhatsAppRow"));
    contact[2]->setObjectName(QStringLiteral("instagramRow"));
    contact[3]->setObjectName(QStringLiteral("facebookRow"));

    return {group(help, "helpGroup", QStringLiteral("Ayuda y tutoriales"),
                  QStringLiteral("Puedes repetir cada tutorial cuando quieras.")),
            group(comments, "commentsGroup", QStringLiteral("Comentarios")),
            group(news, "newsGroup", QStringLiteral("Novedades y actualizaciones")),
            group(contact, "contactGroup", QString::fromUtf8("Soporte e información"))};
}

// The role decides two things here: whether the switch for sharing products leads the list, and
// whether the group for closing the business is added after it. Other users get just the first
// group, without that switch.
QList<QWidget*> SettingsSectionScreen::privacyGroups(bool admin) {
    ProviderContainer& container = m_watch.container();
    ProviderContainer* scope = &container;
    QPointer<SettingsSectionScreen> self(this);
    QList<QWidget*> rows;
    if (admin)
        rows << new ShareProductsSwitch(container);
    rows << new AnalyticsSwitch
         << routeRow(
                container, hub_icons::lock, Tint::Violet, QStringLiteral("Privacidad y condiciones de uso"),
                QStringLiteral("Cómo cuidamos tus datos y las reglas de uso"), QStringLiteral("/mas/legal"));
    auto* licences = new SettingsRow(
        SettingsRowSpec{kLicence, kGrey, QStringLiteral("Licencias de software"), {}, 0, true}, [self] {
            if (self)
                openLicensesPage(self);
        });
    licences->setObjectName(QStringLiteral("licencesRow"));
    rows << licences;
    QList<QWidget*> groups{group(rows, "privacyGroup", QStringLiteral("Privacidad y términos"))};
    if (admin) {
        auto* close = new SettingsRow(SettingsRowSpec{hub_icons::remove,
                                                      {},
                                                      QStringLiteral("Cerrar negocio"),
                                                      QString::fromUtf8("Se borra todo a los 30 días"),
                                                      0,
                                                      false,
                                                      true},
                                      [self, scope] {
                                          if (self)
                                              fireAndForget(closeBusinessFlow(self, *scope), lcApp(),
                                                            QStringLiteral("closing the business"));
                                      });
        close->setObjectName(QStringLiteral("closeBusinessRow"));
        groups << group({close}, "riskGroup", QStringLiteral("Cuenta en riesgo"),
                        QString::fromUtf8("Cierra el negocio si ya no lo vas a usar. Para borrar tu cuenta: "
                                          "Configuración → Cuenta → Mi cuenta."));
    }
    return groups;
}

// Safe to call at any point after the watcher exists: each block first checks that its widgets
// were made. The watches sit inside those blocks, so a section reads just the providers that its
// own rows show.
void SettingsSectionScreen::refresh() {
    if (!settingsSection(m_id))
        return;
    // Read for every known section, because the role can change which rows exist and not only what
    // they say.
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool admin = membership && membership->isAdmin();
    // A page opened before the membership has loaded is built with false; when an admin's
    // membership arrives, the values differ and the body is made again. This pass stops there,
    // since build() fills the new widgets with its own refresh(). While nothing has been built the
    // optional is empty and no rebuild is asked for.
    if (m_builtAdmin && *m_builtAdmin != admin) {
        m_body->rebuild();
        return;
    }
    ProviderContainer& container = m_watch.container();
    if (m_businessRow) {
        // The value is not used. Watching it makes refresh() run when the sign-in state changes,
        // which the plain read of the session below would not do.
        m_watch.watch(authStateProvider);
        m_businessRow->setTitle(membership ? membership->name() : QString::fromUtf8("—"));
        // The zone the business runs on, as the membership last read it.
        m_businessRow->setSubtitle(QString::fromUtf8("Negocio · ") +
                                   (membership ? membership->timeZone() : QStringLiteral("America/Havana")));
        // No session, a session without an email and an empty email all end as a dash in the
        // title.
        const std::optional<ApiSession>& session = container.read(backendProvider)->auth().currentSession();
        const std::optional<QString> email = session ? session->user.email : std::nullopt;
        m_userRow->setTitle(email && !email->isEmpty() ? *email : QString::fromUtf8("—"));
        m_userRow->setSubtitle(admin ? QStringLiteral("Administrador") : QStringLiteral("Vendedor"));
    }
    if (m_theme) {
        // Turns the stored mode back into its position, the reverse of the handler in
        // appearanceGroups(): ThemeMode::System selects segment 2.
        const ThemeMode mode = m_watch.watch(themeModeProvider);
        for (int i = 0; i < 3; ++i)
            if (kThemeModes[i] == mode)
                m_theme->setSelected(i);
    }
    if (m_haptics) {
        const FeedbackPrefs prefs = m_watch.watch(feedbackPrefsProvider);
        m_haptics->setChecked(prefs.haptics);
        m_sound->setChecked(prefs.sound);
    }
    // Until the settings have been read, the switch shows the default of a fresh PrinterSettings.
    if (m_autoPrint)
        m_autoPrint->setChecked(
            m_watch.watch(printerSettingsProvider).valueOrNull().value_or(PrinterSettings{}).autoPrint);
    if (m_wizard)
        m_wizard->setSubtitle(wizardSubtitle(m_watch.watch(tutorialStateProvider(kWizardTutorial))));
    // The prompt shows only on a definite true; a provider without a value keeps it hidden.
    if (m_promptHolder)
        m_promptHolder->setVisible(m_watch.watch(feedbackPromptProvider).valueOrNull().value_or(false));
}

// The database is held by a shared pointer of the coroutine's own, so it stays alive during the
// deletion even if the page does not. Every stored value whose key starts with the introHidden
// prefix is removed. The message needs the page and is skipped without it, and a deletion that
// throws never reaches it.
QCoro::Task<> SettingsSectionScreen::showIntrosAgain() {
    QPointer<SettingsSectionScreen> self(this);
    const std::shared_ptr<AppDatabase> db = m_watch.container().read(databaseProvider);
    co_await db->deleteValuesWithPrefix(kv::introHidden.prefix());
    if (self)
        showMessage(this,
                    QString::fromUtf8("Listo. Verás otra vez los recuadros de ayuda en cada pantalla."));
}

// The container's address is taken before the wait because the page may be gone afterwards, and no
// member is used from then on. The tutorial state is invalidated only after the awaited push has
// finished, so it is read again and the wizard row's subtitle can follow what the user did.
QCoro::Task<> SettingsSectionScreen::openWizard() {
    ProviderContainer* container = &m_watch.container();
    co_await container->read(routerProvider)->push(QStringLiteral("/asistente-inicial"));
    container->invalidate(tutorialStateProvider(kWizardTutorial));
}

namespace {

// Asked again each time the section is made; the platform may not answer at all.
QCoro::Task<> fillSignature(QPointer<InfoRow> row) {
    // An empty result gives the same text the row was built with, so a platform that reports
    // nothing leaves the row unchanged.
    const std::optional<InstalledInfo> installed = co_await installedInfo();
    if (row)
        row->setSubtitle(signatureText(installed));
}

} // namespace

} // namespace verallo
