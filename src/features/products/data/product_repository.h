#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "features/products/data/barcode_hit.h"
#include "features/products/data/price_tiers.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;
class Batch;
class SyncService;

// One line of goods received.
struct GoodsLine {
    QString productId;
    Decimal quantity;
    std::optional<Decimal> unitCostCup;
    std::optional<Decimal> priceCup;
    // What the cost was paid in; sent only together with a unit cost.
    std::optional<QString> costCurrency;
    std::optional<Decimal> costAmount;

    Json toJson() const;
};

// One purchase in a product's cost history.
struct CostEntry {
    QDateTime at;
    Decimal quantity;
    Decimal unitCostCup;
    Decimal costAmount;
    QString costCurrency;
    QString source;
    std::optional<QString> supplier;
    std::optional<Decimal> pctChangeVsPrevious;

    // Requires "at" and "source" texts (FormatException otherwise).
    static CostEntry fromJson(const Json& json);
    bool operator==(const CostEntry& other) const = default;
};

// One stock movement of a product.
struct Movement {
    QString movementType;
    Decimal quantityDelta;
    Decimal stockAfter;
    std::optional<QString> notes;
    std::optional<QString> createdBy;
    QDateTime createdAt;

    // Requires "movement_type" and "created_at" texts (FormatException otherwise).
    static Movement fromJson(const Json& json);
    // The Spanish name of the type; an unknown type shows as itself.
    QString label() const;
    bool operator==(const Movement& other) const = default;
};

// A product's price and cost in a foreign currency, as the server keeps them for admins.
struct ProductFx {
    QString priceCurrency;
    QString costCurrency;
    std::optional<Decimal> priceAmount;
    std::optional<Decimal> costAmount;

    static ProductFx fromJson(const Json& json);
    bool operator==(const ProductFx& other) const = default;
};

// `text` packs of `packSize` units each; none for a text that is not a number or is negative.
std::optional<Decimal> packsToQty(const QString& text, const Decimal& packSize);

// The columns the product update may write; any other key of a field map is dropped before sending.
const QStringList& productUpdateKeys();

// The products feature's writes and its direct reads of the server. Creation and the stock operations go
// through the outbox so that they work offline; everything else is an online call with its own time-out.
class ProductRepository {
public:
    ProductRepository(BackendClient& client, std::shared_ptr<AppDatabase> db,
                      std::shared_ptr<SyncService> sync);

    struct NewProduct {
        QString businessId;
        QString name;
        Decimal priceCup;
        Decimal costCup;
        Decimal initialStock;
        Decimal minStock;
        QString unit;
        bool allowsFraction = false;
        std::optional<QString> categoryId;
        std::optional<QString> sku;
        std::optional<QString> description;
        std::optional<Decimal> packSize;
    };

    // Returns the new product's id; raises when the server refused it.
    QCoro::Task<QString> create(NewProduct product);
    // Creates `products` of `businessId` together: queued in one transaction and sent in one pass. Each
    // one's id, in order; none for one the server refused. Raises, queuing nothing, when the user is not a
    // member of the business.
    QCoro::Task<QList<std::optional<QString>>> createAll(QString businessId, QList<NewProduct> products);
    // Whether this device's creation of `productId` still waits in the outbox, so the server does not know
    // the product yet: false once it was sent, and for a product not created here.
    QCoro::Task<bool> isCreationPending(QString productId);
    // What a caller writes in the same transaction as the queued operation (its draft cleared, a row queued
    // right behind it), so that no crash can leave one without the other.
    using Alongside = std::function<void(Batch&)>;

    // The outbox operations: true when the server has applied them, false when they stay queued.
    QCoro::Task<bool> receiveGoods(QString businessId, QList<GoodsLine> lines, QString receiptId,
                                   std::optional<QString> notes = std::nullopt,
                                   std::optional<QString> supplierId = std::nullopt,
                                   Alongside alongside = {});
    QCoro::Task<bool> registerEntry(QString businessId, QString productId, Decimal quantity,
                                    std::optional<Decimal> unitCostCup, QString notes);
    // `type`: "adjustment" (signed change) or "loss" (negative change).
    QCoro::Task<bool> adjust(QString businessId, QString productId, Decimal delta, QString type,
                             QString notes);

    // Keys outside productUpdateKeys() are not sent.
    QCoro::Task<Json> update(QString businessId, QString productId, Json fields,
                             bool confirmBelowCost = false);
    QCoro::Task<Json> setFx(QString businessId, QString productId, QString priceCurrency,
                            std::optional<Decimal> priceAmount, QString costCurrency,
                            std::optional<Decimal> costAmount);
    QCoro::Task<std::map<QString, Decimal>> costs(QString businessId);
    QCoro::Task<std::map<QString, ProductFx>> fxList(QString businessId);
    QCoro::Task<QList<CostEntry>> costHistory(QString businessId, QString productId);
    QCoro::Task<Json> setCostMethod(QString businessId, QString method);
    // At most 200, newest first.
    QCoro::Task<QList<Movement>> movements(QString businessId, QString productId);

    QCoro::Task<QList<PriceTier>> loadPriceTiers(QString businessId, QString productId);
    // An empty list removes every tier of the product.
    QCoro::Task<Json> setPriceTiers(QString businessId, QString productId, QList<PriceTier> tiers,
                                    bool confirmBelowCost = false);

    // Stores `jpeg` as the product's photo and records its public address, with "?v=" and the upload time in
    // milliseconds so that every upload has an address of its own. Gives that address. The upload gives up
    // after kPhotoUploadLimit (TimeoutException).
    QCoro::Task<QString> uploadPhoto(QString businessId, QString productId, QByteArray jpeg);
    // Clears the product's photo address, then deletes the stored object. A failed deletion leaves an
    // orphan object but the product already has no photo.
    QCoro::Task<> removePhoto(QString businessId, QString productId);

    // What the server knows of a barcode, from the products shops shared or from Open Food Facts; none when
    // it knows nothing. Raises the call's failure.
    QCoro::Task<std::optional<BarcodeHit>> lookupBarcode(QString businessId, QString code);
    // Offers a new product's barcode and name to the shared base. Never raises: a failure is only logged.
    QCoro::Task<> contributeProduct(QString businessId, QString barcode, QString name);

    // The operation's outcome after one forced sync run awaited at most this long.
    static constexpr std::chrono::milliseconds kQueueWait{6000};
    static constexpr std::chrono::milliseconds kCallLimit{20000};
    static constexpr std::chrono::milliseconds kPhotoUploadLimit{60000};
    static constexpr std::chrono::milliseconds kBarcodeLimit{10000};

private:
    BackendClient* m_client;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<SyncService> m_sync;
};

} // namespace verallo
