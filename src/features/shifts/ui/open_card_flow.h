#pragma once

#include "core/async/alive_token.h"
#include "core/async/shared_future.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/shifts/data/shift_forms.h"
#include "features/shifts/data/shift_info.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <optional>

namespace verallo {

// The questions the closing flow asks the user; the open card answers them with a dialog and the closing
// sheet, tests with their own answers.
class CloseQuestions {
public:
    virtual ~CloseQuestions() = default;
    // Whether to close although `count` sales are still on the device ("Terminar igual").
    virtual QCoro::Task<bool> closeWithUnsentSales(int count) = 0;
    // What the user holds of each of `codes`; none when the sheet was dismissed.
    virtual QCoro::Task<std::optional<ClosingCount>> closingCount(QStringList codes) = 0;
};

// How the closing flow ended.
struct CloseOutcome {
    enum class Kind {
        // The user stopped it, or the card went away meanwhile.
        Cancelled,
        // Closed on the device; the server gets it when the connection returns.
        Queued,
        // The server closed it: `summary` is its reconciliation.
        Closed,
        // The server refused it: `message` is the friendly text; the shift stays open.
        Failed,
        // A closing flow is already under way.
        Busy,
    };
    Kind kind;
    std::optional<Json> summary;
    QString message;
};

// What the open shift's card holds and does, without widgets: its shift, the live summary of it (at most
// 10 s; none on any failure, which reads as offline; loaded again once a start waiting in the outbox went
// out, since the server knows the shift only from then on), who may take money out, and the closing flow,
// once at a time from the tap until it ends.
class OpenCardFlow : public QObject {
    Q_OBJECT
public:
    enum class Live { Loading, Offline, Ready };

    OpenCardFlow(ProviderContainer& container, ShiftInfo shift, QObject* parent = nullptr);

    const ShiftInfo& shift() const { return m_shift; }
    // The card is given its shift again (every rebuild of the screen): the summary is loaded again.
    void setShift(ShiftInfo shift);

    Live live() const;
    // The live summary when it is Ready.
    std::optional<Json> summary() const;
    // Loads the live summary again (after a cash move).
    void reloadLive();

    // An administrator, or any member when the shop lets sellers take money out (not while it loads).
    bool canWithdraw() const;
    bool isClosing() const { return m_closing; }

    // Warns about unsent sales, waits for the live summary, asks for the counts of the shift's codes, and
    // closes; the list of recent shifts is read again after a close.
    QCoro::Task<CloseOutcome> close(CloseQuestions& questions);

signals:
    void changed();

private:
    QCoro::Task<std::optional<Json>> loadLive(QString shiftId);
    void setClosing(bool closing);

    ProviderContainer& m_container;
    ShiftInfo m_shift;
    ProviderSubscription m_outbox;
    int m_unsentStarts = 0;
    SharedFuture<std::optional<Json>> m_live;
    bool m_closing = false;
    AliveToken m_alive;
};

} // namespace verallo
