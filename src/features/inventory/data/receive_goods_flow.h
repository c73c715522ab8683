#pragma once

#include "core/async/cancel_handle.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/inventory/data/cost_notice.h"
#include "features/parties/data/supplier.h"
#include "features/products/data/product.h"
#include "features/products/data/product_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace verallo {

class AppDatabase;

// One product being received, its fields as typed.
struct ReceiveLine {
    // The product as listed when the line was added; later changes of the list do not reach it.
    Product product;
    // The unit cost before this receipt; none for sellers and when it could not be read.
    std::optional<Decimal> previousCost;
    QString quantity;
    QString packs;
    QString cost;
    QString price;
    // "CUP", "USD" or "EUR": what the cost field is written in.
    QString currency = QStringLiteral("CUP");
    // The price field's first text: a price is sent only once the field differs from it.
    QString startPrice;
    // The suggestion the cost notice showed last.
    std::optional<Decimal> lastSuggestion;
};

// The supplier the goods came from.
struct ReceiveSupplier {
    QString id;
    QString name;

    bool operator==(const ReceiveSupplier& other) const = default;
};

// How a "Registrar recepción" ended.
struct ReceiveOutcome {
    enum class Kind {
        // Refused before anything was sent: `message` is the first rule that failed; nothing changed.
        Invalid,
        // Registered or queued: `message` is the success text; the draft is cleared and the screen closes.
        Saved,
        // The receipt was refused (or could not be queued): `message` is the friendly text; lines and draft
        // stay.
        Failed,
        // A save was running already, or there is no membership: nothing happened.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    QString message;
};

// What a scan added, or why it added nothing.
struct ScanOutcome {
    bool added = false;
    // The message when nothing was added.
    QString message;
    // The product's line: the one added, or the one already listed.
    std::optional<QString> productId = std::nullopt;
};

// The cost notice of a line, and whether the line is to give its haptic cue now.
struct LineNotice {
    CostNotice notice;
    bool cue = false;
};

// The goods-receiving screen without its widgets: the lines, the supplier and what was paid, the notes, the
// derived costs and totals, the draft kept on the device, and the save through the outbox. The draft is
// written 600 ms after the last change once the restore has ended, and at once when the flow goes away.
// A save outlives the flow: once the receipt is queued its draft is cleared even when the screen has
// closed, so a reopened screen never registers the same goods twice.
class ReceiveGoodsFlow : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDraftDelay{600};

    explicit ReceiveGoodsFlow(ProviderContainer& container, QObject* parent = nullptr);
    // Writes the draft one last time (unless a save holds it).
    ~ReceiveGoodsFlow() override;

    // Reads the business's draft and fills the flow from it, then turns drafts on. Products gone or
    // inactive are left out; an unreadable draft is applied as far as it goes.
    QCoro::Task<> restore();
    bool isRestored() const { return m_draftsOn; }

    bool isAdmin() const;
    const QList<ReceiveLine>& lines() const { return m_lines; }
    const std::optional<ReceiveSupplier>& supplier() const { return m_supplier; }
    const QString& paid() const { return m_paid; }
    const QString& notes() const { return m_notes; }
    bool isSaving() const { return m_saving; }
    // Leaving asks first while there are lines.
    bool leavesAtOnce() const { return m_lines.isEmpty(); }

    // The active products not yet received, in list order.
    QList<Product> pickable() const;
    // Adds a line for `product` with its previous cost. False when the flow went away meanwhile.
    QCoro::Task<bool> addLine(Product product);
    // The active product whose SKU is `code` (trimmed, any case), unless it is a line already.
    QCoro::Task<ScanOutcome> addScanned(QString code);
    void removeLine(int index);

    void setQuantity(int index, const QString& text);
    // Fills the quantity from the packs when they read as a number not below zero.
    void setPacks(int index, const QString& text);
    void setCost(int index, const QString& text);
    void setPrice(int index, const QString& text);
    // Converts the cost written into the new currency (the same CUP cost). False for a currency without rate.
    bool setCurrency(int index, const QString& currency);
    // Puts the notice's suggested price into the price field.
    void useSuggestion(int index);
    // A choice without an id clears the supplier; one without a name takes it from the suppliers list.
    void setSupplier(const std::optional<SupplierChoice>& choice);
    void clearSupplier();
    void setPaid(const QString& text);
    void setNotes(const QString& text);

    // Base-currency units per unit of `currency`: 1 for CUP; the shop's rate; for USD the current rate when
    // the shop has none; otherwise none.
    std::optional<Decimal> rateOf(const QString& currency) const;
    std::optional<Decimal> costCup(const ReceiveLine& line) const;
    Decimal total() const;
    Decimal owedNow() const;
    bool belowCost(const ReceiveLine& line) const;
    // The amount-paid field: administrators with a supplier chosen.
    bool showsPaid() const { return isAdmin() && m_supplier.has_value(); }
    LineNotice notice(int index);

    // The lines to send, or the first rule that fails, in this order: quantity, rate, readable cost or
    // price, some line at all, paid not above the total.
    std::variant<QList<GoodsLine>, QString> check() const;
    QCoro::Task<ReceiveOutcome> save();

    // The draft now (also what the timer writes).
    void flush();
    // The draft's text: empty without lines.
    QString draftText() const;

signals:
    // Anything shown changed.
    void changed();

private:
    void touch();
    void edited();
    void writeDraft(const QString& text);
    QCoro::Task<std::map<QString, Decimal>> previousCosts();
    ReceiveLine lineFor(const Product& product, const std::map<QString, Decimal>& costs) const;

    ProviderContainer& m_container;
    std::shared_ptr<AppDatabase> m_db;
    std::vector<ProviderSubscription> m_subscriptions;
    QList<ReceiveLine> m_lines;
    std::optional<ReceiveSupplier> m_supplier;
    QString m_paid;
    QString m_notes;
    bool m_saving = false;
    std::optional<QString> m_business;
    bool m_draftsOn = false;
    CancelHandle m_timer;
};

} // namespace verallo
