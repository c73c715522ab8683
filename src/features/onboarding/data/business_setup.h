#pragma once

#include "core/backend/repeat_safe_write.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace verallo {

class AppDatabase;
class BackendClient;

// The longest a business creation or a location save may keep the user waiting. The call itself goes on
// after that, so a creation whose answer is late may still have made the business.
inline constexpr Millis kCreateBusinessLimit{20000};
inline constexpr Millis kSaveLocationLimit{15000};

struct NewBusiness {
    QString name;
    QString province;
    QString municipality;
};

// Creates the business with the signed-in user `userId` as its administrator (name sent trimmed). The
// procedure takes no key that would make a second sending harmless, so it goes through `write`, kept by the
// screen across its presses: when its answer is lost or late (TimeoutException after kCreateBusinessLimit on
// `clock`) the user's membership is read again, and a business the user now belongs to counts as created;
// when there is none it is sent once more. Otherwise raises what the call raised.
QCoro::Task<void> createBusiness(BackendClient* backend, std::shared_ptr<AppDatabase> db, QString userId,
                                 NewBusiness business, RepeatSafeWrite<bool> write = RepeatSafeWrite<bool>(),
                                 Clock& clock = appClock());

// Sets the province and municipality of `businessId`; administrators only. Raises what the call raises, or
// TimeoutException after kSaveLocationLimit on `clock`.
QCoro::Task<void> setBusinessLocation(BackendClient* backend, QString businessId, QString province,
                                      QString municipality, Clock& clock = appClock());

// Ends the session; never fails.
QCoro::Task<void> signOutOf(BackendClient* backend);

} // namespace verallo
