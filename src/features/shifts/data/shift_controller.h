#pragma once

#include "core/async/cancel_handle.h"
#include "core/database/records.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/shifts/data/shift_info.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;

// The current user's open cash shift, kept on the device under "shift:<business>:<user>" and reconciled with
// the server's `shifts` while no start or close of the user waits to be sent. Its three operations (start,
// close, cash move) go through the outbox, so a shift opens, moves and closes without a connection: each is
// queued, one forced sync run is awaited at most kSyncWait (errors and the time-out are swallowed, the run
// goes on by itself), and the row read back decides. A refused row (conflict or failed) raises StateError
// with its last error, or "NOT_FOUND".
class ShiftController : public Notifier<AsyncValue<std::optional<ShiftInfo>>> {
public:
    static constexpr Millis kServerLimit{6000};
    static constexpr Millis kSyncWait{6000};

    // Who the shift belongs to and where the services are (read when needed: an operation without a
    // backend or sync service counts as offline).
    struct Context {
        std::optional<QString> businessId;
        std::optional<QString> userId;
        std::shared_ptr<AppDatabase> db;
        ProviderContainer* container = nullptr;
    };

    // Stays loading: the membership is still being read.
    ShiftController();
    // Loads at once; none without a business or a user.
    explicit ShiftController(Context context);

    // The open shift, none while loading or failed.
    std::optional<ShiftInfo> current() const;
    // Reads the shift again (the screen's refresh) in place. While a start, close or cash move is in flight
    // it waits for it to end: a refresh must not replace the shift under an operation, nor show what the
    // operation is about to change before its outcome.
    void reload();

    // Opens a shift with the floats given: stored and published at once, then sent. When the server answers
    // another shift id, that becomes the shift's. A refusal removes the shift again and raises.
    QCoro::Task<> start(Decimal opening, CodeAmounts extra);
    // Closes the open shift: the server's summary when it answered at once, none when the close is queued
    // (the shift is gone from the device either way). A refusal leaves the shift open and raises. Nothing
    // (none) without a business, a user or an open shift.
    QCoro::Task<std::optional<Json>> close(CodeAmounts counted, std::optional<QString> note);
    // Records money put into ("in") or taken out of ("out") the till of the open shift; `reason` is sent
    // trimmed and `category` only when given. Raises on a refusal; nothing without an open shift.
    QCoro::Task<> addCashMovement(Decimal amount, std::optional<QString> category, QString kind,
                                  QString method, QString reason);

private:
    class InFlight;

    QCoro::Task<> load();
    void publish(std::optional<ShiftInfo> shift);
    void operationEnded();

    Context m_context;
    // Bumped by every operation: a load that began before one does not publish what it read.
    int m_version = 0;
    // Operations in flight, and whether a reload waits for them.
    int m_operations = 0;
    bool m_reloadAfter = false;
    CancelHandle m_idChanges;
};

// The notifier of the current user's open shift; it lives as long as the container and loads again when the
// business, the user or the database changes, and when invalidated.
extern const NotifierProvider<ShiftController> shiftProvider;

// The open shift once the controller knows it (none when there is no open shift); raises what its read
// raised. The container must outlive the wait.
QCoro::Task<std::optional<ShiftInfo>> knownShift(ProviderContainer& container);

} // namespace verallo
