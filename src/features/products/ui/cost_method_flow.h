#pragma once

#include "core/state/state.h"
#include "features/payments/data/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace verallo {

// One of the two ways the server computes a product's cost.
struct CostMethodOption {
    // "average" or "last".
    QString method;
    QString title;
    QString explanation;
};

// The two options, the recommended average first.
const QList<CostMethodOption>& costMethodOptions();

// The state of "Cómo se calcula tu costo": which method the business uses and the change of it.
class CostMethodFlow : public QObject {
    Q_OBJECT
public:
    explicit CostMethodFlow(ProviderContainer& container, QObject* parent = nullptr);

    // Only an admin's membership may change the method; false while it loads.
    bool isAdmin() const;
    // The business's method, "average" while it is not known.
    QString method() const;
    bool isSaving() const { return m_saving; }
    // A card can be chosen unless it is the current method or a change is being saved.
    bool canChoose(const QString& method) const;

    // Sets `method` for the business, keeps its copy on this device and has every reader take it. Done with
    // "Guardado. Se aplica desde la próxima compra."; Failed with the friendly text of the failure (the
    // stored method stays); Ignored without a membership or while a change is being saved.
    QCoro::Task<WriteOutcome> choose(QString method);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    bool m_saving = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
