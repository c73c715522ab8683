#pragma once

#include "core/async/alive_token.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/inventory/data/stock_count_draft.h"
#include "features/inventory/data/stock_count_repository.h"
#include "features/products/data/product.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

extern const Provider<std::shared_ptr<StockCountRepository>> stockCountRepositoryProvider;

// The past counts of the current business, in the server's order; empty without a membership. Online only,
// never kept; dropped when nothing watches it and read again after every applied count.
extern const FutureProvider<QList<StockCountHistoryEntry>> stockCountHistoryProvider;

// One counted product of the review.
struct StockCountReviewEntry {
    Product product;
    Decimal counted;
    // counted − (stock − pending).
    Decimal difference;
};

// The count as reviewed before it is applied; never stored.
struct StockCountReview {
    QList<StockCountReviewEntry> entries;
    QList<StockCountReviewEntry> shortages;
    QList<StockCountReviewEntry> surpluses;
    // |difference| × unit cost, each product's term rounded to cents before it is added.
    Decimal shortageValue;
    Decimal surplusValue;
    // This device still holds operations of the business not yet sent.
    bool unsent = false;

    int withoutDifference() const { return int(entries.size() - shortages.size() - surpluses.size()); }
};

// How a typed count ended.
struct StockCountEntryOutcome {
    enum class Kind { Counted, Removed, Refused };
    Kind kind = Kind::Refused;
    QString message;
};

// How an apply ended.
struct StockCountApplyOutcome {
    enum class Kind {
        // Applied: `message` is "Conteo aplicado: <n> productos ajustados"; a new draft has begun.
        Applied,
        // Operations of this business are still unsent after a sync: applying now would set the stock
        // without the sales still on their way, which the server then deducts again. Nothing was sent.
        Unsent,
        // Refused, timed out or unreachable: `message` says so; the draft (with its id) stays.
        Failed,
        // No membership, nothing counted, or already applying.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    QString message;
    int adjusted = 0;
};

// The count tab's state and work: the draft kept on the device, the counted products, the review and the
// apply. The screen is a view over it.
class StockCountFlow {
public:
    static inline const QString kUnsentText =
        QStringLiteral("Hay operaciones sin enviar en este teléfono. Conéctate y espera a que se sincronicen "
                       "antes de aplicar el conteo.");
    static inline const QString kOfflineText = QStringLiteral(
        "Para aplicar el conteo hace falta conexión a internet. Tu conteo sigue guardado en este "
        "teléfono.");
    static inline const QString kNoSuchCode = QStringLiteral("No hay un producto con ese código");

    explicit StockCountFlow(ProviderContainer& container);

    // Reads the business's draft; false without a membership (the draft then stays absent).
    QCoro::Task<bool> load();
    const std::optional<StockCountDraft>& draft() const { return m_draft; }
    bool isBusy() const { return m_busy; }

    // The active products in the mirror's order; empty while the products load.
    QList<Product> countedSet() const;
    // The counted set filtered by category (none: all) and by the folded search text in name or SKU.
    QList<Product> visible(const QString& search, const std::optional<QString>& categoryId) const;
    // How many of the counted set have a count (n) and how many there are (m).
    std::pair<int, int> progress() const;
    // The stored count of a product (none when not counted).
    std::optional<QString> countText(const QString& productId) const;

    // Applies the count dialog's text to the product's entry and saves the draft on a change.
    QCoro::Task<StockCountEntryOutcome> enter(Product product, QString typed);
    // The active product whose SKU equals the scanned code (trimmed, case ignored).
    std::optional<Product> findByCode(const QString& code) const;

    // The review of the whole counted set; none when nothing counted parses.
    QCoro::Task<std::optional<StockCountReview>> review();
    // The note of the review dialog, trimmed, saved with the draft.
    QCoro::Task<> setNote(QString note);
    // Syncs first and refuses while operations of the business stay unsent; then applies every reviewed
    // entry under the draft's id.
    QCoro::Task<StockCountApplyOutcome> apply(StockCountReview review);

private:
    QCoro::Task<> save();

    ProviderContainer& m_container;
    std::optional<StockCountDraft> m_draft;
    QString m_business;
    bool m_busy = false;
    AliveToken m_alive;
};

} // namespace verallo
