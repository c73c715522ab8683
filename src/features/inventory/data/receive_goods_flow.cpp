/*
 * Holds a goods receipt while it is being typed and turns it into outbox operations when it is
 * saved. restore() has to run first: it finds the business and loads its draft, and until it ends
 * no draft is written. From then on an edit changes a line or a field, restarts the draft delay
 * through touch() and announces the change, while costs and totals are worked out afresh from the
 * typed texts whenever they are asked for. save() passes the lines through check(), switches
 * drafts off and hands a self-contained copy to registerReceipt, which never touches the flow
 * object and so can finish after the screen is gone.
 */
#include "features/inventory/data/receive_goods_flow.h"

#include "app/errors/friendly_error.h"
#include "core/async/fire_and_forget.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/money/number_input.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/text/trimmed.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/inventory/data/receive_repository.h"
#include "features/inventory/inventory_keys.h"
#include "features/parties/data/suppliers_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_providers.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <map>

namespace verallo {

namespace {

const QString kCup = QStringLiteral("CUP");

QString decimalText(const Decimal& value) {
    return QString::fromStdString(value.toStdString());
}

// Reads a string member leniently: a missing key or a value of another type gives a null QString
// instead of throwing, so one odd field in a stored draft does not stop the rest from being
// applied.
QString textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// Everything the save needs once the flow may be gone.
struct Receipt {
    QString businessId;
    // Made once per save; the goods and the supplier link both carry it, which is how the link
    // names the receipt it belongs to.
    QString receiptId;
    QList<GoodsLine> lines;
    std::optional<QString> notes;
    std::optional<ReceiveSupplier> supplier;
    // None when the field was blank or not shown, which is not the same as a typed 0.
    std::optional<Decimal> paid;
    // The draft that holds these lines, put back when the receipt is refused.
    QString draft;
};

// Registers the receipt and what follows it; runs to its end whether or not the screen is still there.
// Raises what the product repository raises; the draft then stays.
QCoro::Task<QString> registerReceipt(ProviderContainer& container, std::shared_ptr<AppDatabase> db,
                                     Receipt receipt) {
    // The repositories and the sync service are held as shared pointers in the coroutine frame, so
    // they stay alive across the awaits below even if nobody else holds them.
    std::shared_ptr<ProductRepository> products = container.read(productRepositoryProvider);
    std::shared_ptr<ReceiveRepository> receipts = container.read(receiveRepositoryProvider);
    std::shared_ptr<SyncService> sync = container.read(syncServiceProvider);
    const std::optional<QString> supplierName =
        receipt.supplier ? std::optional<QString>(receipt.supplier->name) : std::nullopt;
    // Built only when a supplier was chosen. Its presence also selects the closing message further
    // down.
    std::optional<OutboxOpChanges> link;
    if (receipt.supplier)
        link = receipts->linkRow(
            ReceiptSupplierLink{receipt.businessId, receipt.receiptId, receipt.supplier->id, receipt.paid});
    const SettingKey<QString> draftKey = kv::receiveGoodsDraft(receipt.businessId);
    // The goods are queued, their draft cleared and the supplier's link queued behind them in one
    // transaction: a draft still holding queued goods would register them once more.
    const auto alongside = [&db, &draftKey, &link](Batch& batch) {
        // An empty text stands for "no draft": restore() skips it, and draftText() gives the same
        // when there are no lines.
        batch.insertOnConflictUpdate(db->keyValues, draftKey.entry(QString()));
        if (link)
            batch.insert(db->outboxOps, *link);
    };
    bool confirmed = false;
    // co_await is not allowed inside a catch handler, so the exception is kept here and the draft
    // is written back after the handler has ended.
    std::exception_ptr refusal;
    try {
        confirmed = co_await products->receiveGoods(receipt.businessId, receipt.lines, receipt.receiptId,
                                                    receipt.notes, supplierName, alongside);
    } catch (...) {
        refusal = std::current_exception();
    }
    if (refusal) {
        // Refused: the lines are to be mended and registered again (a receipt that was never queued left the
        // draft as it was).
        try {
            // Uses the text captured when the save began, not the flow's present state, because
            // the flow may already be destroyed.
            co_await draftKey.write(*db, receipt.draft);
        } catch (...) {
            qCWarning(lcDatabase).noquote()
                << "The refused receipt's draft was not put back:" << errorLogText(std::current_exception());
        }
        // Raised again after the draft is back, so that save() reports Failed with the text of the
        // original refusal, even if writing the draft failed too.
        std::rethrow_exception(refusal);
    }
    // Not confirmed means the receipt is only queued so far. There is nothing new to refresh yet,
    // and the link is still waiting behind it.
    if (!confirmed) {
        const QString text = QStringLiteral("Guardado sin conexión: se enviará solo al volver internet.");
        co_return link ? text + QStringLiteral(" El proveedor y lo pagado se asignarán al enviarse.") : text;
    }
    // The receipt is already registered at this point, so a failed refresh is only logged. Letting
    // it escape would make save() report Failed and bring back a draft of goods that were
    // received.
    try {
        co_await sync->refresh(kProductsRefresh, receipt.businessId);
    } catch (...) {
        qCInfo(lcSync).noquote() << "Refreshing products after a receipt failed:"
                                 << errorLogText(std::current_exception());
    }
    // The receipt may have changed unit costs, so the cached ones are dropped; previousCosts()
    // then gives later lines the new figures.
    container.invalidate(productCostsProvider);
    if (!link)
        co_return QStringLiteral("Mercancía recibida: existencias, costos y precios actualizados");
    // The pass that sent the receipt sent its link right after it.
    std::optional<OutboxOp> linked;
    // Reading the operation back only decides which message is shown, so a failure here must not
    // turn a registered receipt into a failed one.
    try {
        linked = co_await db->findOp(link->id.value());
    } catch (...) {
        qCWarning(lcDatabase).noquote()
            << "The supplier link was not read back:" << errorLogText(std::current_exception());
    }
    // A row that is gone or could not be read counts as Pending. The user is then told that the
    // supplier will be assigned later, rather than that it was assigned or refused.
    const OutboxStatus status = linked ? linked->status : OutboxStatus::Pending;
    if (status == OutboxStatus::Synced) {
        container.invalidate(suppliersProvider);
        co_return QStringLiteral("Mercancía recibida: existencias, costos y precios actualizados");
    }
    // The goods stay registered even though the link was refused. The supplier's name went along
    // with the receipt itself, which is why it remains there as text.
    if (status == OutboxStatus::Failed || status == OutboxStatus::Conflict)
        co_return QStringLiteral("Mercancía recibida, pero no se pudo asignar el proveedor ni lo pagado. "
                                 "Quedó solo como texto.");
    co_return QStringLiteral("Mercancía recibida: existencias, costos y precios actualizados. El proveedor y "
                             "lo pagado se asignarán al enviarse.");
}

} // namespace

// Takes the database handle at construction, so drafts can be written without going through the
// container again. Each subscription only repeats changed(): no provider value is stored here, and
// the getters read the current one when called.
ReceiveGoodsFlow::ReceiveGoodsFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_db(container.read(databaseProvider)) {
    // The generic parameter lets one handler serve providers of different value types; the value
    // itself is ignored.
    const auto update = [this](const auto&) { emit changed(); };
    m_subscriptions.push_back(container.listen(paymentConfigProvider, update));
    m_subscriptions.push_back(container.listen(currentRateProvider, update));
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    m_subscriptions.push_back(container.listen(costMethodProvider, update));
    // Read when picking, scanning and restoring; listened to so that it is loaded by then.
    m_subscriptions.push_back(container.listen(productsProvider, update));
}

// Writes a change still waiting for the timer. After a successful save drafts are off, so this
// does nothing and the cleared draft stays cleared.
ReceiveGoodsFlow::~ReceiveGoodsFlow() {
    flush();
}

// Two levels have to hold: the provider has loaded, and it has a membership. While either is
// missing the answer is false, so the paid field stays hidden until the role is known.
bool ReceiveGoodsFlow::isAdmin() const {
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    return membership && *membership && (*membership)->isAdmin();
}

// Gives an empty map when the costs cannot be read, so lines can still be added, just without a
// previous cost. No member is touched after the await; callers must check that the flow still
// exists before using theirs.
QCoro::Task<std::map<QString, Decimal>> ReceiveGoodsFlow::previousCosts() {
    ProviderContainer& container = m_container;
    try {
        co_return co_await container.readFuture(productCostsProvider);
    } catch (...) {
        qCInfo(lcApp).noquote() << "Previous costs unavailable:" << errorLogText(std::current_exception());
    }
    co_return std::map<QString, Decimal>{};
}

// Builds a new line with its fields prefilled in CUP. A previous cost of 0 is kept in previousCost
// but leaves the cost field blank, so it is not sent as a stated cost. startPrice copies the
// prefilled price, which lets check() tell an untouched price from an edited one.
ReceiveLine ReceiveGoodsFlow::lineFor(const Product& product, const std::map<QString, Decimal>& costs) const {
    ReceiveLine line{product, std::nullopt, {}, {}, {}, {}, kCup, {}, std::nullopt};
    if (const auto it = costs.find(product.id()); it != costs.end())
        line.previousCost = it->second;
    if (line.previousCost && line.previousCost->sign() != 0)
        line.cost = Money::amount(*line.previousCost);
    line.price = Money::amount(product.row().priceCup);
    line.startPrice = line.price;
    return line;
}

// Each await may outlast the screen, so `self` is checked after it and before any member is used.
// Without a membership the flow returns early and drafts stay off, since there is no business to
// file them under.
QCoro::Task<> ReceiveGoodsFlow::restore() {
    QPointer<ReceiveGoodsFlow> self(this);
    ProviderContainer& container = m_container;
    std::optional<Membership> membership;
    try {
        membership = co_await container.readFuture(membershipProvider);
    } catch (...) {
        qCInfo(lcApp).noquote() << "No membership for the receipt draft:"
                                << errorLogText(std::current_exception());
    }
    if (!self || !membership)
        co_return;
    // Set even when no draft is stored, because flush() writes nothing until the business is
    // known.
    m_business = membership->businessId();
    const QString stored = co_await kv::receiveGoodsDraft(*m_business).read(*m_db);
    if (!self)
        co_return;
    if (!stored.isEmpty()) {
        // With exceptions off, malformed text gives a discarded value instead of throwing. That
        // value is not an object, so the check below turns it into the logged failure.
        const Json draft = Json::parse(sstr(stored), nullptr, false);
        std::map<QString, Product> byId;
        if (const auto products = container.read(productsProvider).valueOrNull())
            for (const Product& product : *products)
                byId.emplace(product.id(), product);
        const std::map<QString, Decimal> costs = co_await previousCosts();
        if (!self)
            co_return;
        // Fields are applied one by one, so whatever was read before an exception stays in the
        // flow.
        try {
            if (!draft.is_object())
                throw FormatException(QStringLiteral("The receipt draft is not an object"));
            for (const Json& element : draft.value("lines", Json::array())) {
                if (!element.is_object())
                    continue;
                const auto product = byId.find(textOf(element, "p"));
                if (product == byId.end() || !product->second.row().isActive)
                    continue;
                ReceiveLine line = lineFor(product->second, costs);
                line.quantity = textOf(element, "q");
                // The stored text replaces the prefilled cost even when it is empty, so a cost the
                // user had erased does not come back.
                line.cost = textOf(element, "c");
                line.packs = textOf(element, "pk");
                // Without this key the listed price from lineFor stays. startPrice is not
                // overwritten in either case: with a listed price of 150 and a stored 180, the
                // line still counts as having a new price.
                if (element.contains("pr"))
                    line.price = textOf(element, "pr");
                const QString currency = textOf(element, "cur");
                line.currency = currency.isEmpty() ? kCup : currency;
                m_lines.append(line);
            }
            if (const auto sup = draft.find("sup"); sup != draft.end() && sup->is_object())
                m_supplier = ReceiveSupplier{textOf(*sup, "id"), textOf(*sup, "name")};
            m_paid = textOf(draft, "paid");
            m_notes = textOf(draft, "notes");
        } catch (...) {
            qCInfo(lcApp).noquote() << "Receipt draft applied in part:"
                                    << errorLogText(std::current_exception());
        }
    }
    // Switched on only after everything is applied. Any earlier, a timer could write a half-filled
    // flow over the draft being read.
    m_draftsOn = true;
    edited();
}

// Empty while the products have not loaded. A product comes back into this list as soon as its
// line is removed.
QList<Product> ReceiveGoodsFlow::pickable() const {
    QList<Product> products;
    const auto all = m_container.read(productsProvider).valueOrNull();
    if (!all)
        return products;
    for (const Product& product : *all) {
        const bool listed = std::any_of(m_lines.begin(), m_lines.end(), [&](const ReceiveLine& line) {
            return line.product.id() == product.id();
        });
        if (product.row().isActive && !listed)
            products.append(product);
    }
    return products;
}

// Takes the product by value because it is used after the await, when the caller's own copy may be
// gone. It does not look for an existing line of the same product; pickable() and addScanned()
// leave those out beforehand.
QCoro::Task<bool> ReceiveGoodsFlow::addLine(Product product) {
    QPointer<ReceiveGoodsFlow> self(this);
    const std::map<QString, Decimal> costs = co_await previousCosts();
    if (!self)
        co_return false;
    m_lines.append(lineFor(product, costs));
    edited();
    co_return true;
}

// Both sides are trimmed and lowercased, so " AB-12 " finds the SKU "ab-12". The first active
// match in list order wins. For a product already listed, the outcome carries its id along with
// the message, so the existing line can be pointed out.
QCoro::Task<ScanOutcome> ReceiveGoodsFlow::addScanned(QString code) {
    const QString key = code.trimmed().toLower();
    std::optional<Product> found;
    if (const auto products = m_container.read(productsProvider).valueOrNull())
        for (const Product& product : *products)
            if (product.row().isActive && product.row().sku.value_or(QString()).trimmed().toLower() == key) {
                found = product;
                break;
            }
    if (!found)
        co_return ScanOutcome{false, QStringLiteral("No hay un producto con ese código")};
    for (const ReceiveLine& line : m_lines)
        if (line.product.id() == found->id())
            co_return ScanOutcome{false,
                                  found->name() + QStringLiteral(" ya está en la lista: escribe la cantidad"),
                                  found->id()};
    const QString id = found->id();
    const bool added = co_await addLine(*found);
    co_return ScanOutcome{added, {}, added ? std::optional<QString>(id) : std::nullopt};
}

void ReceiveGoodsFlow::removeLine(int index) {
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    edited();
}

// The same text again returns early, so it neither emits changed() nor restarts the draft delay.
void ReceiveGoodsFlow::setQuantity(int index, const QString& text) {
    if (index < 0 || index >= m_lines.size() || m_lines[index].quantity == text)
        return;
    m_lines[index].quantity = text;
    edited();
}

// The pack text is always stored, but the quantity is overwritten only when the product has a pack
// size and the text converts. Otherwise the last quantity stays, for instance while the pack field
// is being cleared.
void ReceiveGoodsFlow::setPacks(int index, const QString& text) {
    if (index < 0 || index >= m_lines.size())
        return;
    ReceiveLine& line = m_lines[index];
    line.packs = text;
    if (const std::optional<Decimal> size = line.product.packSize())
        if (const std::optional<Decimal> quantity = packsToQty(text, *size))
            line.quantity = decimalText(*quantity);
    edited();
}

void ReceiveGoodsFlow::setCost(int index, const QString& text) {
    if (index < 0 || index >= m_lines.size() || m_lines[index].cost == text)
        return;
    m_lines[index].cost = text;
    edited();
}

void ReceiveGoodsFlow::setPrice(int index, const QString& text) {
    if (index < 0 || index >= m_lines.size() || m_lines[index].price == text)
        return;
    m_lines[index].price = text;
    edited();
}

// Refuses before changing anything when the new currency has no rate. Choosing the currency
// already set leaves the cost text alone, which avoids rounding it again.
bool ReceiveGoodsFlow::setCurrency(int index, const QString& currency) {
    if (index < 0 || index >= m_lines.size())
        return false;
    const std::optional<Decimal> rate = rateOf(currency);
    if (!rate)
        return false;
    ReceiveLine& line = m_lines[index];
    if (currency != line.currency)
        if (const std::optional<Decimal> cup = costCup(line))
            line.cost = Money::fieldText((*cup / *rate).truncate(8).round(2));
    line.currency = currency;
    edited();
    return true;
}

// Works the notice out again, so the price taken matches the figures typed now. Without a
// suggestion the price field is left as it is.
void ReceiveGoodsFlow::useSuggestion(int index) {
    if (index < 0 || index >= m_lines.size())
        return;
    const std::optional<Decimal> suggested = notice(index).notice.suggestedPrice;
    if (!suggested)
        return;
    m_lines[index].price = Money::fieldText(*suggested);
    edited();
}

// The id decides: no choice, or a choice without an id, clears the supplier. The name is looked up
// only when blank and stays blank if the list has not loaded or lacks the id.
void ReceiveGoodsFlow::setSupplier(const std::optional<SupplierChoice>& choice) {
    if (!choice || !choice->id) {
        m_supplier.reset();
    } else {
        QString name = choice->name.value_or(QString());
        // A supplier just created may come back without its name: the list knows it.
        if (name.trimmed().isEmpty())
            if (const auto list = m_container.read(suppliersProvider).valueOrNull())
                for (const Supplier& supplier : *list)
                    if (supplier.id() == *choice->id)
                        name = supplier.name();
        m_supplier = ReceiveSupplier{*choice->id, name};
    }
    edited();
}

void ReceiveGoodsFlow::clearSupplier() {
    m_supplier.reset();
    edited();
}

void ReceiveGoodsFlow::setPaid(const QString& text) {
    if (m_paid == text)
        return;
    m_paid = text;
    edited();
}

void ReceiveGoodsFlow::setNotes(const QString& text) {
    if (m_notes == text)
        return;
    m_notes = text;
    edited();
}

// Tries the sources in order: CUP is 1, then the shop's configured rate, then the current rate for
// USD alone. The current rate counts only above 0, since setCurrency() divides by the result.
std::optional<Decimal> ReceiveGoodsFlow::rateOf(const QString& currency) const {
    if (currency == kCup)
        return Decimal(1);
    if (const auto config = m_container.read(paymentConfigProvider).valueOrNull())
        if (const std::optional<RateInfo> rate = config->rateOf(currency); rate && rate->hasValue())
            return *rate->value;
    if (currency == QLatin1String("USD"))
        if (const auto current = m_container.read(currentRateProvider).valueOrNull(); current && *current)
            if ((*current)->cupPerUsd().sign() > 0)
                return (*current)->cupPerUsd();
    return std::nullopt;
}

// None when the cost does not read or its currency has no rate; check() tells the two apart for
// its messages. A CUP amount is returned as typed, while a converted one is rounded: 2.50 USD at
// 300 gives 750.
std::optional<Decimal> ReceiveGoodsFlow::costCup(const ReceiveLine& line) const {
    const std::optional<Decimal> amount = Money::tryParseAmount(line.cost);
    const std::optional<Decimal> rate = rateOf(line.currency);
    if (!amount || !rate)
        return std::nullopt;
    if (line.currency == kCup)
        return amount;
    return Money::round(*amount * *rate);
}

// Each line is rounded before it is added, so the total equals the sum of the line amounts. Lines
// whose quantity or cost does not read add nothing: 10 units at 25 plus a line without a cost make
// 250.
Decimal ReceiveGoodsFlow::total() const {
    Decimal sum = 0;
    for (const ReceiveLine& line : m_lines) {
        const std::optional<Decimal> quantity = Money::tryParse(line.quantity);
        const std::optional<Decimal> cost = costCup(line);
        if (quantity && cost)
            sum += Money::round(*quantity * *cost);
    }
    return sum;
}

// A blank field means all was paid. With a total of 500, blank owes 0 and 200 owes 300; 600 or an
// unreadable text shows 0, and check() refuses those at saving when the field is shown.
Decimal ReceiveGoodsFlow::owedNow() const {
    const Decimal sum = total();
    const QString typed = m_paid.trimmed();
    const std::optional<Decimal> paid =
        typed.isEmpty() ? std::optional<Decimal>(sum) : Money::tryParseAmount(typed);
    return paid && *paid <= sum ? sum - *paid : Decimal(0);
}

// Compares in CUP and strictly: a price equal to the cost is not below it. If either one does not
// read there is no warning.
bool ReceiveGoodsFlow::belowCost(const ReceiveLine& line) const {
    const std::optional<Decimal> cost = costCup(line);
    const std::optional<Decimal> price = Money::tryParseAmount(line.price);
    return cost && price && *price < *cost;
}

// Not const, because the line's lastSuggestion is handed to takeSuggestion to decide whether the
// cue is due. An index out of range gives an empty notice.
LineNotice ReceiveGoodsFlow::notice(int index) {
    LineNotice result;
    if (index < 0 || index >= m_lines.size())
        return result;
    ReceiveLine& line = m_lines[index];
    const std::optional<Decimal> typedPrice = Money::tryParseAmount(line.price);
    std::optional<QString> method;
    if (const auto value = m_container.read(costMethodProvider).valueOrNull())
        method = *value;
    // While the typed price does not read, the listed price stands in for it, so the notice does
    // not vanish in the middle of an edit.
    result.notice =
        costNotice(CostNoticeInput{line.previousCost, costCup(line), Money::tryParse(line.quantity),
                                   typedPrice.value_or(line.product.row().priceCup),
                                   line.product.availableStock(), method, line.product.row().priceCup});
    if (result.notice.change == CostNotice::Change::Dearer)
        result.cue = takeSuggestion(line.lastSuggestion, result.notice.suggestedPrice);
    return result;
}

// Goes line by line and stops at the first failure, so the message is about the topmost bad line.
// It reads the flow without changing it, and save() sends exactly the list returned here.
std::variant<QList<GoodsLine>, QString> ReceiveGoodsFlow::check() const {
    QList<GoodsLine> goods;
    for (const ReceiveLine& line : m_lines) {
        const QString& name = line.product.name();
        const std::optional<Decimal> quantity = Money::tryParse(line.quantity);
        if (!quantity || quantity->sign() <= 0)
            return QStringLiteral("Escribe cuántas unidades llegaron de ") + name +
                   QStringLiteral(" (un número mayor que cero).");
        // Products that do not allow fractions need a whole number: 2.5 passes the test above but
        // is refused here.
        if (const std::optional<QString> refusal = refusalIn(
                readNumber(line.quantity, NumberRule::quantity(QStringLiteral("Cantidad de ") + name,
                                                               !line.product.row().allowsFraction))))
            return *refusal;
        const QString cost = line.cost.trimmed();
        const QString price = line.price.trimmed();
        const std::optional<Decimal> cup = costCup(line);
        const std::optional<Decimal> amount = Money::tryParseAmount(cost);
        // Must come before the general check below. Both see a cost without a CUP value, but here
        // the amount itself reads, so only the rate can be missing and the message can say so.
        if (!cost.isEmpty() && amount && !cup)
            return QStringLiteral("Falta la tasa de ") + line.currency +
                   QStringLiteral(" para el costo de ") + name +
                   QStringLiteral(". Escríbelo en CUP o configura la tasa.");
        // An untouched or emptied price is not a new one and is not sent, so the receipt leaves
        // the product's price as it is.
        const bool newPrice = !price.isEmpty() && price != line.startPrice;
        const std::optional<Decimal> priceValue = Money::tryParseAmount(price);
        if ((!cost.isEmpty() && !cup) || (newPrice && !priceValue))
            return QStringLiteral("Revisa el costo o el precio de ") + name +
                   QStringLiteral(": escribe solo números (ej. 150).");
        // Neither a cost nor a price has a sign; both are money of the shop's sizes, in what was typed and in
        // what it comes to in CUP.
        if (!cost.isEmpty()) {
            const NumberRule rule = NumberRule::money(QStringLiteral("Costo de ") + name);
            if (const std::optional<QString> refusal = refusalIn(readNumber(cost, rule)))
                return *refusal;
            if (QString refusal = refusalOf(*cup, rule); !refusal.isEmpty())
                return refusal;
        }
        if (newPrice)
            if (const std::optional<QString> refusal =
                    refusalIn(readNumber(price, NumberRule::money(QStringLiteral("Precio de ") + name))))
                return *refusal;
        GoodsLine goodsLine{line.product.id(), *quantity,    std::nullopt,
                            std::nullopt,      std::nullopt, std::nullopt};
        // The three cost fields are set together or not at all: the CUP value, and the currency
        // and amount it came from.
        if (!cost.isEmpty()) {
            goodsLine.unitCostCup = cup;
            goodsLine.costCurrency = line.currency;
            goodsLine.costAmount = amount;
        }
        if (newPrice)
            goodsLine.priceCup = priceValue;
        goods.append(goodsLine);
    }
    // Every line that gets this far has added an entry, so an empty list means there were no
    // lines.
    if (goods.isEmpty())
        return QStringLiteral("Añade al menos un producto de los que llegaron.");
    // Only an administrator states what was paid; a seller's draft may still carry an admin's amount.
    if (showsPaid() && !m_paid.trimmed().isEmpty()) {
        const std::optional<Decimal> paid = Money::tryParseAmount(m_paid.trimmed());
        // Paying exactly the total is accepted: with 500 due, 500 passes and 500.01 does not. The
        // total can be relied on here because each stated quantity and cost has passed its checks
        // above.
        if (!paid || paid->isNegative() || *paid > total() ||
            !refusalOf(*paid, NumberRule::money(QStringLiteral("Lo pagado"))).isEmpty())
            return QStringLiteral("Lo pagado debe ser un monto válido, no mayor al costo total.");
    }
    return goods;
}

// The outcome starts as Skipped, which is what a second call during a save or a missing membership
// returns. Nothing is changed before the checks have passed.
QCoro::Task<ReceiveOutcome> ReceiveGoodsFlow::save() {
    ReceiveOutcome outcome;
    if (m_saving)
        co_return outcome;
    auto checked = check();
    if (auto* refusal = std::get_if<QString>(&checked)) {
        outcome.kind = ReceiveOutcome::Kind::Invalid;
        outcome.message = *refusal;
        co_return outcome;
    }
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    if (!membership || !*membership)
        co_return outcome;
    // Copies all the registration needs, including the draft text, before the first await. A new
    // attempt after a refusal comes through here again and gets a new receipt id.
    Receipt receipt{(*membership)->businessId(),
                    QUuid::createUuid().toString(QUuid::WithoutBraces),
                    std::get<QList<GoodsLine>>(std::move(checked)),
                    trimmedOrNone(m_notes),
                    m_supplier,
                    std::nullopt,
                    draftText()};
    if (showsPaid() && !m_paid.trimmed().isEmpty())
        receipt.paid = Money::tryParseAmount(m_paid.trimmed());
    // The draft as it stands holds these lines until the receipt is queued; nothing rewrites it meanwhile.
    const bool draftsWereOn = m_draftsOn;
    // Has to come before drafts are switched off, as flush() writes nothing once they are. While
    // they are off, neither an edit nor the destructor can write the goods back over the draft
    // that the transaction clears.
    flush();
    m_draftsOn = false;
    m_saving = true;
    emit changed();
    QPointer<ReceiveGoodsFlow> self(this);
    try {
        outcome.message = co_await registerReceipt(m_container, m_db, std::move(receipt));
        outcome.kind = ReceiveOutcome::Kind::Saved;
    } catch (...) {
        qCWarning(lcSync).noquote() << "Receiving goods failed:" << errorLogText(std::current_exception());
        outcome.kind = ReceiveOutcome::Kind::Failed;
        outcome.message = friendlyError(std::current_exception());
        // Brings drafts back and writes the flow's present state, which includes anything typed
        // while the save was running. If the flow is gone, the text put back by registerReceipt
        // remains.
        if (self) {
            m_saving = false;
            m_draftsOn = draftsWereOn;
            flush();
            emit changed();
        }
        co_return outcome;
    }
    // Drafts are deliberately left off after a success: the lines are still in memory, and writing
    // them again would offer goods already registered.
    if (self) {
        m_saving = false;
        emit changed();
    }
    co_return outcome;
}

// The delay counts from the latest change: edits at 0 and 400 ms lead to one write at about 1000
// ms. The callback checks that the flow still exists, since it may fire after the screen has
// closed.
void ReceiveGoodsFlow::touch() {
    if (!m_draftsOn)
        return;
    QPointer<ReceiveGoodsFlow> self(this);
    m_timer = appClock().singleShot(kDraftDelay, [self] {
        if (self)
            self->flush();
    });
}

void ReceiveGoodsFlow::edited() {
    touch();
    emit changed();
}

// Cancels the timer first, even if nothing is written, so an immediate write is not followed by a
// delayed one of the same text.
void ReceiveGoodsFlow::flush() {
    m_timer.cancel();
    if (!m_draftsOn || !m_business)
        return;
    writeDraft(draftText());
}

// Needs m_business to be set, which flush() checks. The write is not awaited, so the caller, the
// destructor included, goes on at once.
void ReceiveGoodsFlow::writeDraft(const QString& text) {
    fireAndForget(kv::receiveGoodsDraft(*m_business).write(*m_db, text), lcDatabase(),
                  QStringLiteral("writing the receipt draft"), m_db);
}

// Without lines the text is empty even if a supplier, an amount or notes were entered, so those
// alone are not kept. The fields are stored as typed, not as numbers, so unfinished input comes
// back unchanged. The short keys must match those restore() reads.
QString ReceiveGoodsFlow::draftText() const {
    if (m_lines.isEmpty())
        return QString();
    Json lines = Json::array();
    for (const ReceiveLine& line : m_lines)
        lines.push_back(Json{{"p", sstr(line.product.id())},
                             {"q", sstr(line.quantity)},
                             {"c", sstr(line.cost)},
                             {"pr", sstr(line.price)},
                             {"pk", sstr(line.packs)},
                             {"cur", sstr(line.currency)}});
    Json draft{{"lines", lines}};
    if (m_supplier)
        draft["sup"] = Json{{"id", sstr(m_supplier->id)}, {"name", sstr(m_supplier->name)}};
    draft["paid"] = sstr(m_paid);
    draft["notes"] = sstr(m_notes);
    return qstr(draft.dump());
}

} // namespace verallo
