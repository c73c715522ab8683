#pragma once

#include "core/state/state.h"
#include "features/inventory/data/stock_operation.h"
#include "features/products/data/product.h"
#include "features/products/data/product_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

// What one movement row says.
struct MovementRowTexts {
    // The type's Spanish name.
    QString title;
    // "dd/MM/yyyy HH:mm" (local time), then the author's full name when known, then the notes when not
    // empty, joined by " · ".
    QString subtitle;
    // "+" and the quantity for an increase; the signed quantity otherwise (0 included).
    QString quantity;
    // "queda " and the stock after the movement.
    QString after;
    // Only a change above 0 is an increase; 0 shows as a decrease.
    bool increase = false;

    bool operator==(const MovementRowTexts& other) const = default;
};

MovementRowTexts movementRowTexts(const Movement& movement, const std::map<QString, QString>& memberNames);

// How recording a stock operation ended.
struct StockOperationOutcome {
    enum class Kind {
        // The server took it: "Registrado"; the products were refreshed and the movements are read again.
        Recorded,
        // It waits in the outbox: "Guardado sin conexión: se enviará solo al volver internet".
        Queued,
        // Refused before anything was queued; the dialog keeps what was typed.
        Invalid,
        // The server refused it (conflict or failure): the friendly text of its error.
        Failed,
        // Another operation of this page is still being sent; nothing was done.
        Busy,
        // Not an administrator, or no membership: nothing was queued.
        NotAllowed,
    };
    Kind kind = Kind::NotAllowed;
    QString message;
};

// The state of one product's inventory page: the product from the mirror, its movements, the member names,
// and the three stock operations. Operations are an administrator's (the server refuses anybody else) and
// one runs at a time, so a double click never queues two.
class ProductInventoryFlow : public QObject {
    Q_OBJECT
public:
    ProductInventoryFlow(ProviderContainer& container, QString productId, QObject* parent = nullptr);

    const QString& productId() const { return m_productId; }
    // The mirror's product with this id, active or not; none when the mirror does not hold it.
    const std::optional<Product>& product() const { return m_product; }
    // The product's name, or "Producto".
    QString title() const;
    bool isAdmin() const { return m_admin; }
    const AsyncValue<QList<Movement>>& movements() const { return m_movements; }
    const std::map<QString, QString>& memberNames() const { return m_names; }
    // The product's unit cost when the costs are loaded and hold it (administrators only).
    std::optional<Decimal> unitCost() const;
    bool isBusy() const { return *m_busy; }

    QCoro::Task<StockOperationOutcome> record(StockOperationKind kind, StockOperationForm form);

    static inline const QString kRecorded = QStringLiteral("Registrado");
    static inline const QString kQueued =
        QStringLiteral("Guardado sin conexión: se enviará solo al volver internet");

signals:
    void changed();

private:
    void read();

    ProviderContainer& m_container;
    QString m_productId;
    std::optional<Product> m_product;
    bool m_admin = false;
    AsyncValue<QList<Movement>> m_movements = AsyncValue<QList<Movement>>::loading();
    std::map<QString, QString> m_names;
    // Shared with a running send, which may outlive the page.
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
