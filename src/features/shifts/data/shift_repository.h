#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace verallo {

class AppDatabase;
class BackendClient;

// The shift calls that need the connection: a shift's summary and the two business settings about shifts and
// cash. Each raises its failure (a time-out too).
class ShiftRepository {
public:
    // The open shift's live summary, the summary of a shift of the team, and a switched setting.
    static constexpr Millis kLiveLimit{10000};
    static constexpr Millis kDetailLimit{15000};
    static constexpr Millis kSettingLimit{15000};

    ShiftRepository(BackendClient& backend, std::shared_ptr<AppDatabase> db);

    // "shift_summary" of the shift (its server id when the server renamed it), within `limit`; the summary
    // map. FormatException for an answer that is not an object.
    QCoro::Task<Json> summary(QString businessId, QString shiftId, Millis limit);
    // "set_require_shift", then "1" or "0" stored under "require_shift:<business>".
    QCoro::Task<> setRequireShift(QString businessId, bool value);
    // "set_sellers_can_withdraw".
    QCoro::Task<> setSellersCanWithdraw(QString businessId, bool enabled);

private:
    BackendClient& m_backend;
    std::shared_ptr<AppDatabase> m_db;
};

extern const Provider<std::shared_ptr<ShiftRepository>> shiftRepositoryProvider;

} // namespace verallo
