#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <map>

namespace verallo {

// How pressing "Iniciar turno" ended.
struct StartOutcome {
    enum class Kind {
        // Sent or queued: the shift is open and the screen shows it.
        Started,
        // A field does not read: `message` says which; nothing was sent.
        Invalid,
        // The server refused the start: `message` is the friendly text of its error.
        Refused,
        // A start is already on its way.
        Busy,
    };
    Kind kind;
    QString message;
};

// What the start card holds and does, without widgets: the cash codes it asks for (those the shop's payment
// set-up offers, the default set-up's while it loads) and the start, once at a time.
class StartCardFlow : public QObject {
    Q_OBJECT
public:
    explicit StartCardFlow(ProviderContainer& container, QObject* parent = nullptr);

    // The fields to show, in order, and the one whose amount is the opening float.
    QStringList codes() const;
    QString baseCode() const;
    // Set when the start is sent; cleared only when it is refused.
    bool isBusy() const { return m_busy; }

    // Reads `texts` (by cash code) and opens the shift with them.
    QCoro::Task<StartOutcome> start(std::map<QString, QString> texts);

signals:
    void changed();

private:
    void setBusy(bool busy);

    ProviderContainer& m_container;
    bool m_busy = false;
    AliveToken m_alive;
};

} // namespace verallo
