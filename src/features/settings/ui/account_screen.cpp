/*
 * Draws the account page and keeps it in step with the session and the user's profile. The session
 * decides which rows exist: build() makes them and notes in m_builtFor what they were made for,
 * and refresh() asks for a new body when that no longer matches. The profile only changes values,
 * which refresh() writes into the rows already there. Edits run the other way, from a click
 * through saveProfile() to the profile provider, with m_saving holding off a second save until the
 * first has ended. Creating a password and deleting the account are handed to flows of their own.
 */
#include "features/settings/ui/account_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/date_picker.h"
#include "app/messages/message_bar.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/settings_row.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"
#include "features/account/user_profile.h"
#include "features/more/data/hub_icons.h"
#include "features/more/ui/themed_body.h"
#include "features/settings/ui/account_flows.h"
#include "features/settings/ui/route_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kMail{0xE0BE};
constexpr VrIcon kKey{0xE73C};
constexpr VrIcon kPhone{0xE32C};
constexpr VrIcon kDelete{0xE872};
const QColor kBlue(0xFF1A73FF);
const QColor kViolet(0xFF5856D6);

// What the session decides about the body. Both fields go into m_builtFor, so a field added here
// has to join that comparison too, or a change in it leaves the old rows standing.
struct AccountFacts {
    QString email;
    bool googleOnly = false;
};

// Falls back to a dash when there is no session and when its e-mail is absent or empty. Without a
// session googleOnly is false, so signing out of a Google-only account turns {address, true} into
// {dash, false} and refresh() sees a difference.
AccountFacts factsOf(BackendClient* backend) {
    const std::optional<ApiSession>& session = backend->auth().currentSession();
    if (!session)
        return {QString::fromUtf8("—"), false};
    const std::optional<QString>& email = session->user.email;
    return {email && !email->isEmpty() ? *email : QString::fromUtf8("—"), session->user.isGoogleOnly()};
}

} // namespace

// The day gets no leading zero: 2001-04-05 gives "5", the name of month 4 and "2001", joined by
// single spaces.
QString birthdayText(const QDate& day) {
    return QString::number(day.day()) + QLatin1Char(' ') + spanishMonthName(day.month()) + QLatin1Char(' ') +
           QString::number(day.year());
}

AccountScreen::AccountScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Mi cuenta")}, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("accountScreen"));
    // The rows belong to the body and are replaced with it, which is why the members that point at
    // them are QPointers and build() sets them afresh.
    m_body = new ThemedBody([this] { return build(); });
    addBody(m_body);
}

// Makes the whole body anew. The switches and the birthday get no values here; the refresh() at
// the end fills them, so a single place maps the profile to the rows.
QWidget* AccountScreen::build() {
    ProviderContainer& container = m_watch.container();
    // The row callbacks keep this pointer after build() has returned, so the container has to
    // outlive the rows.
    ProviderContainer* scope = &container;
    m_watch.watch(authStateProvider);
    const AccountFacts facts = factsOf(container.read(backendProvider));
    // Has to be set before the refresh() below, which compares against it: otherwise refresh()
    // would find a mismatch and ask for a rebuild from inside the build.
    m_builtFor = std::pair{facts.email, facts.googleOnly};
    QPointer<AccountScreen> self(this);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);

    QList<QWidget*> account;
    m_email = new InfoRow(SettingsRowSpec{kMail, kBlue, facts.email, QStringLiteral("Correo de la cuenta")});
    account << m_email;
    // Reset by hand because the row is made only for some accounts: on a rebuild the pointer could
    // still hold the row of the previous body.
    m_createPassword = nullptr;
    if (facts.googleOnly) {
        m_createPassword = new SettingsRow(
            SettingsRowSpec{
                kKey, kBlue, QStringLiteral("Crear contraseña"),
                QStringLiteral("Entras solo con Google. Añade una para entrar también con tu correo"), 0,
                true},
            [self, scope] {
                if (self)
                    fireAndForget(createPasswordFlow(self, *scope), lcAuth(),
                                  QStringLiteral("adding a password"));
            });
        account << m_createPassword;
    }
    account << routeRow(container, hub_icons::download, Tint::Blue, QStringLiteral("Exportar mis datos"),
                        QStringLiteral("Ventas, productos y más en Excel, CSV o PDF"),
                        QStringLiteral("/mas/exportar"))
            << routeRow(container, hub_icons::lock, Tint::Violet, QStringLiteral("Privacidad y condiciones"),
                        QString(), QStringLiteral("/mas/legal"));
    auto* accountGroup = new GroupedSection(account, true, QStringLiteral("Tu cuenta"));
    accountGroup->setObjectName(QStringLiteral("accountGroup"));
    layout->addWidget(accountGroup);

    auto* emailNotices = new SwitchRow(SettingsRowSpec{kMail, kBlue, QStringLiteral("Avisos por correo")});
    m_notifyEmail = emailNotices->toggle();
    m_notifyEmail->setObjectName(QStringLiteral("notifyEmail"));
    // clicked is not emitted by setChecked(), while toggled is: with toggled, the values refresh()
    // writes into the switch would start saves of their own.
    connect(m_notifyEmail, &QCheckBox::clicked, this, [this](bool on) {
        // A save takes a whole profile, so it is read at the moment of the click; a copy kept
        // since build() would put back older values of the other fields.
        const UserProfile profile = m_watch.container().read(userProfileProvider);
        fireAndForget(saveProfile(profile.copyWith(std::nullopt, false, on)), lcAuth(),
                      QStringLiteral("saving the profile"));
    });
    auto* phoneNotices =
        new SwitchRow(SettingsRowSpec{kPhone, kBlue, QString::fromUtf8("Avisos en el teléfono")});
    m_notifyPush = phoneNotices->toggle();
    m_notifyPush->setObjectName(QStringLiteral("notifyPush"));
    connect(m_notifyPush, &QCheckBox::clicked, this, [this](bool on) {
        const UserProfile profile = m_watch.container().read(userProfileProvider);
        fireAndForget(saveProfile(profile.copyWith(std::nullopt, false, std::nullopt, on)), lcAuth(),
                      QStringLiteral("saving the profile"));
    });
    m_birthday = new SettingsRow(
        SettingsRowSpec{hub_icons::cake, kViolet, QString::fromUtf8("Cumpleaños"), QString(), 0, true},
        [this] { fireAndForget(pickBirthday(), lcApp(), QStringLiteral("picking the birthday")); });
    m_birthday->setObjectName(QStringLiteral("birthdayRow"));
    m_removeBirthday = new IconButton(VrIcons::close, 20, QStringLiteral("Quitar"));
    m_removeBirthday->setObjectName(QStringLiteral("removeBirthday"));
    connect(m_removeBirthday, &IconButton::clicked, this, [this] {
        const UserProfile profile = m_watch.container().read(userProfileProvider);
        // nullopt as the birthday means "leave it", as in the two switches above, so removing it
        // takes the separate flag.
        fireAndForget(saveProfile(profile.copyWith(std::nullopt, true)), lcAuth(),
                      QStringLiteral("saving the profile"));
    });
    // The row and its remove button share one wrapper so that the section gets them as a single
    // line; the row takes the spare width.
    auto* birthdayLine = new QWidget;
    auto* birthdayLayout = new QHBoxLayout(birthdayLine);
    birthdayLayout->setContentsMargins(0, 0, 12, 0);
    birthdayLayout->setSpacing(0);
    birthdayLayout->addWidget(m_birthday, 1);
    birthdayLayout->addWidget(m_removeBirthday, 0, Qt::AlignVCenter);
    auto* profile = new GroupedSection(
        {emailNotices, phoneNotices, birthdayLine}, true, QStringLiteral("Avisos y perfil"),
        QString::fromUtf8("Los correos de cumpleaños y novedades dejan de llegar si apagas "
                          "«Avisos por correo»."));
    profile->setObjectName(QStringLiteral("profileGroup"));
    layout->addWidget(profile);

    // Signing out uses the container alone, so this callback needs no check that the page is still
    // there.
    m_signOut = new SettingsRow(
        SettingsRowSpec{{}, {}, QString::fromUtf8("Cerrar sesión"), {}, 0, false, true, true}, [scope] {
            fireAndForget(scope->read(backendProvider)->auth().signOut(), lcAuth(),
                          QStringLiteral("signing out"));
        });
    layout->addWidget(new GroupedSection({m_signOut}, true));

    m_delete = new SettingsRow(
        SettingsRowSpec{kDelete, {}, QStringLiteral("Eliminar mi cuenta"), {}, 0, false, true},
        [self, scope] {
            if (self)
                fireAndForget(deleteAccountFlow(self, *scope), lcAuth(),
                              QStringLiteral("deleting the account"));
        });
    auto* risk = new GroupedSection(
        {m_delete}, true, QStringLiteral("Zona de riesgo"),
        QString::fromUtf8("Se borra tu cuenta y tu acceso. Si eres el único administrador de un negocio, ese "
                          "negocio se cierra y se borra del todo a los 30 días."));
    risk->setObjectName(QStringLiteral("riskGroup"));
    layout->addWidget(risk);
    layout->addStretch(1);
    refresh();
    return new VrColumn(verticalScroll(column), kColumnWidth);
}

// Runs when the watcher reports a change, at the end of build(), and before and after a save. The
// session is looked at first, because the profile's values are of use only in rows that fit the
// account.
void AccountScreen::refresh() {
    m_watch.watch(authStateProvider);
    const AccountFacts facts = factsOf(m_watch.container().read(backendProvider));
    // An empty m_builtFor differs from every pair, so this also holds before the first build. The
    // return leaves the values to the refresh() that ends build().
    if (m_builtFor != std::pair{facts.email, facts.googleOnly}) {
        m_body->rebuild();
        return;
    }
    const UserProfile profile = m_watch.watch(userProfileProvider);
    // The rows used below are made together and go together with the body, so this one check
    // stands for all of them.
    if (!m_notifyEmail)
        return;
    m_notifyEmail->setChecked(profile.notifyEmail);
    m_notifyPush->setChecked(profile.notifyPush);
    m_keysWhileSaving.setEnabled(
        {m_notifyEmail.data(), m_notifyPush.data(), m_birthday.data(), m_removeBirthday.data()}, !m_saving);
    // With a birthday the row shows the date and the remove button appears instead of the chevron;
    // without one it is the reverse, under "Sin indicar".
    m_birthday->setSubtitle(profile.birthday ? birthdayText(*profile.birthday)
                                             : QStringLiteral("Sin indicar"));
    m_birthday->setChevronVisible(!profile.birthday);
    m_removeBirthday->setVisible(profile.birthday.has_value());
}

// The profile comes by value because the coroutine goes on after the caller's copy is gone. A call
// made during a save returns with no save and no message. m_saving is set before the first
// co_await, so two calls in a row cannot both get through.
QCoro::Task<> AccountScreen::saveProfile(UserProfile profile) {
    if (m_saving)
        co_return;
    QPointer<AccountScreen> self(this);
    ProviderContainer* container = &m_watch.container();
    m_saving = true;
    refresh();
    QString message = QStringLiteral("Guardado.");
    bool error = false;
    try {
        co_await container->notifier(userProfileProvider).save(profile);
    } catch (const PostgrestException&) {
        // An error of this type has a text of its own for the user and is marked as an error; the
        // catch-all below tells anything else as a lost connection and leaves the mark off.
        const std::exception_ptr failure = std::current_exception();
        qCInfo(lcNetwork).noquote() << "the profile was not saved:" << errorLogText(failure);
        message = friendlyError(failure);
        error = true;
    } catch (...) {
        qCInfo(lcNetwork).noquote() << "the profile was not saved:" << errorLogText(std::current_exception());
        message = QString::fromUtf8("Sin conexión: no se guardó. Inténtalo con internet.");
    }
    // The screen may be destroyed while the save is awaited. self lives in the coroutine's frame,
    // so it can still be asked, whereas m_saving would be freed memory.
    if (!self)
        co_return;
    m_saving = false;
    // Enables the controls again and sets the switches to what the provider holds now, whichever
    // way the save went.
    refresh();
    showMessage(this, message, error);
}

// Opens at the saved birthday, or at today without one, and takes dates from 1900-01-01 to today.
// Today is the local date: at 01:00 UTC on 8 March, a zone five hours behind still ends at 7
// March.
QCoro::Task<> AccountScreen::pickBirthday() {
    QPointer<AccountScreen> self(this);
    const UserProfile profile = m_watch.container().read(userProfileProvider);
    const QDate today = appClock().now().toLocalTime().date();
    const std::optional<QDate> picked = co_await pickDate(
        this, profile.birthday.value_or(today), QDate(1900, 1, 1), today, QString::fromUtf8("Tu cumpleaños"));
    if (!self || !picked)
        co_return;
    // The profile is read a second time because it may have changed while the picker was open;
    // copying from the first one would undo that change.
    co_await saveProfile(m_watch.container().read(userProfileProvider).copyWith(*picked));
}

} // namespace verallo
