#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;

// A new password is 8 characters or more and at most 72 bytes in UTF-8, the most the server's password hash
// reads (a longer one would be cut there without a word).
inline constexpr int kPasswordMinChars = 8;
inline constexpr int kPasswordMaxBytes = 72;
inline constexpr Millis kCreatePasswordLimit{30000};

// The rule a new password and its repetition break, as typed (no trimming): too short, too long, or the two
// differ; none when the password is acceptable.
std::optional<QString> passwordRuleError(const QString& password, const QString& repeated);

// Adds `password` to the signed-in account, confirmed with a fresh Google `idToken`, within
// kCreatePasswordLimit. Raises what the update raises.
QCoro::Task<> createPassword(BackendClient* backend, QString password, QString idToken);

// The sentence for a failure of adding a password (or of the Google confirmation before it).
QString createPasswordMessage(const std::exception_ptr& error);

// How many times "delete_my_account" is asked while it answers that the deletion is not done yet, and how
// long each call may take.
inline constexpr int kDeleteAccountCalls = 20;
inline constexpr Millis kDeleteAccountCallLimit{30000};

// How a deletion of the account ended, and the message the page shows when it is still there.
struct AccountDeletion {
    bool deleted = false;
    QString message;
    bool operator==(const AccountDeletion&) const = default;
};

// Deletes the account with `params` ({"p_password"} or {"p_id_token"}): calls "delete_my_account" again with
// the same parameters while it answers {"ok": false}, at most kDeleteAccountCalls times. Only a call that
// ends otherwise counts as done: then every local table is emptied (unsent operations included) and the user
// signed out. A failure of a call, or twenty answers of "not yet", touch nothing here and give the message
// to show. Runs to its end whatever becomes of the page that started it: start it as a task of its own.
QCoro::Task<AccountDeletion> deleteAccount(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                           Json params);

// The sentence for a failed call of "delete_my_account".
QString deleteAccountMessage(const std::exception_ptr& error);

} // namespace verallo
