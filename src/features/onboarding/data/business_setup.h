#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

namespace verallo {

class BackendClient;

// The longest a business creation or a location save may keep the user waiting. The call itself goes on
// after that; a creation sent again with the same request id cannot make a second business.
inline constexpr Millis kCreateBusinessLimit{20000};
inline constexpr Millis kSaveLocationLimit{15000};

struct NewBusiness {
    QString name;
    QString province;
    QString municipality;
    // Names one attempt to create a business, however many times it is sent.
    QString requestId;
};

// A fresh request id for a new attempt.
QString newBusinessRequestId();

// Creates the business with the signed-in user as its administrator (name sent trimmed). Raises what the
// call raises, or TimeoutException after kCreateBusinessLimit on `clock`.
QCoro::Task<void> createBusiness(BackendClient* backend, NewBusiness business, Clock& clock = appClock());

// Sets the province and municipality of `businessId`; administrators only. Raises what the call raises, or
// TimeoutException after kSaveLocationLimit on `clock`.
QCoro::Task<void> setBusinessLocation(BackendClient* backend, QString businessId, QString province,
                                      QString municipality, Clock& clock = appClock());

// Ends the session; never fails.
QCoro::Task<void> signOutOf(BackendClient* backend);

} // namespace verallo
