#pragma once

#include "core/state/state.h"
#include "features/products/data/barcode_hit.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace verallo {

// The product form's barcode card: what the shared base says of the code in the field. Only a newer lookup
// replaces what the card shows; an answer for a code no longer in the field is dropped.
class BarcodeLookupFlow : public QObject {
    Q_OBJECT
public:
    explicit BarcodeLookupFlow(ProviderContainer& container, QObject* parent = nullptr);

    bool isRunning() const { return m_running; }
    bool isNotFound() const { return m_notFound; }
    const std::optional<BarcodeHit>& hit() const { return m_hit; }
    const QString& lastCode() const { return m_lastCode; }

    // Asks about `code` (trimmed) for an administrator, for 8 to 14 digits not asked about last; the answer
    // is kept only while `codeInField` still gives that code.
    QCoro::Task<> lookup(QString code, std::function<QString()> codeInField);
    // The hit, which the card no longer shows.
    std::optional<BarcodeHit> take();

signals:
    void changed();

private:
    ProviderContainer& m_container;
    bool m_running = false;
    bool m_notFound = false;
    std::optional<BarcodeHit> m_hit;
    QString m_lastCode;
};

} // namespace verallo
