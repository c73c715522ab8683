#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/focus_stops.h"
#include "app/ui/hub_page.h"
#include "app/ui/icon_button.h"
#include "app/ui/settings_row.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace verallo {

class ThemedBody;
struct UserProfile;

// "Mi cuenta" ("/mas/cuenta"): the account's e-mail, a password for an account that only signs in with
// Google, the data export and the legal texts, the notices and the birthday of the user's profile, signing
// out (at once, the local data kept) and deleting the account.
class AccountScreen : public HubPage {
    Q_OBJECT
public:
    explicit AccountScreen(ProviderContainer& container, QWidget* parent = nullptr);

    InfoRow* emailRow() const { return m_email; }
    // Null unless the account only signs in with Google.
    SettingsRow* createPasswordRow() const { return m_createPassword; }
    QCheckBox* emailNotices() const { return m_notifyEmail; }
    QCheckBox* phoneNotices() const { return m_notifyPush; }
    SettingsRow* birthdayRow() const { return m_birthday; }
    IconButton* removeBirthdayButton() const { return m_removeBirthday; }
    SettingsRow* signOutRow() const { return m_signOut; }
    SettingsRow* deleteRow() const { return m_delete; }
    bool isSavingProfile() const { return m_saving; }

    // Saves the profile unless a save is under way; says how it went.
    QCoro::Task<> saveProfile(UserProfile profile);
    QCoro::Task<> pickBirthday();

private:
    QWidget* build();
    void refresh();

    ProviderWatcher m_watch;
    ThemedBody* m_body;
    // What the body was built for: the e-mail and whether the account is Google's alone.
    std::optional<std::pair<QString, bool>> m_builtFor;
    QPointer<InfoRow> m_email;
    QPointer<SettingsRow> m_createPassword;
    QPointer<QCheckBox> m_notifyEmail;
    QPointer<QCheckBox> m_notifyPush;
    QPointer<SettingsRow> m_birthday;
    QPointer<IconButton> m_removeBirthday;
    QPointer<SettingsRow> m_signOut;
    QPointer<SettingsRow> m_delete;
    KeysDuringWait m_keysWhileSaving{this};
    bool m_saving = false;
};

// "7 marzo 1990": how the account shows a birthday.
QString birthdayText(const QDate& day);

} // namespace verallo
