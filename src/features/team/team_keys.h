#pragma once

#include "app/app_keys.h"
#include "core/database/setting_key.h"

#include <QStringList>

#include <optional>

namespace verallo::kv {

// The trimmed name the seller typed on the join screen before signing in, sent with the kept code
// (pendingInvite) when it is redeemed; empty for none.
inline const SettingKey<QString> pendingInviteName{QStringLiteral("pending_invite_name")};
// A salary reminder already shown: business id, member id and pay date.
inline const SettingKeyFamily<QString> salaryNotified{QStringLiteral("salary_notified:")};
// The id of a salary payment sent to the server whose answer has not come back yet: business id and member
// id. Kept until the server accepts it, so that paying again after a lost answer (even after leaving the
// screen or closing the program) sends the same id and the server records the payment once.
inline const SettingKeyFamily<std::optional<QString>> salaryPendingPayment{QStringLiteral("salary_pay_id:")};
// The notification ids of the salary reminders this device scheduled for a business (business id): only
// these are withdrawn when the business's reminders are made again, so another business's stay.
inline const SettingKeyFamily<QStringList> salaryReminderIds{QStringLiteral("salary_alarm_ids:")};

} // namespace verallo::kv
