/*
 * Runs a stock count from the first typed quantity to the server's answer. load() brings in the
 * business's draft, enter() and setNote() change it and save it at once, review() compares it with
 * the mirrored stock, and apply() sends the reviewed figures under the draft's id. The draft in
 * memory and its stored copy share that id, which is how a retry is told from a new count. Work
 * that suspends may outlast the flow, so after a wait the members are touched only once the alive
 * token has been checked.
 */
#include "features/inventory/data/stock_count_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/backend/repeat_safe_write.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/text/normalize.h"
#include "features/inventory/inventory_keys.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/products_providers.h"

#include <algorithm>
#include <map>

namespace verallo {

namespace {

QCoro::Task<QList<StockCountHistoryEntry>> readHistory(Ref& ref) {
    std::shared_ptr<StockCountRepository> repository = ref.watch(stockCountRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<StockCountHistoryEntry>{};
    co_return co_await repository->history(membership->businessId());
}

QString skuOf(const Product& product) {
    return product.row().sku.value_or(QString());
}

// Stored text goes through the dialog's rules again under the product's present setting. A "2.5"
// saved while fractions were allowed gives none once the product is counted in whole units.
std::optional<Decimal> parsedCount(const QString& stored, bool allowsFraction) {
    const CountInput input = readCountInput(stored, allowsFraction);
    if (const QString* text = std::get_if<QString>(&input))
        return Decimal::parse(*text);
    return std::nullopt;
}

} // namespace

const Provider<std::shared_ptr<StockCountRepository>> stockCountRepositoryProvider{
    "stockCountRepository",
    [](Ref& ref) { return std::make_shared<StockCountRepository>(*ref.watch(backendProvider)); }};

const FutureProvider<QList<StockCountHistoryEntry>> stockCountHistoryProvider{
    "stockCountHistory", readHistory, Lifetime::autoDispose};

StockCountFlow::StockCountFlow(ProviderContainer& container) : m_container(container) {}

QCoro::Task<bool> StockCountFlow::load() {
    // Taken before the first wait, while the flow surely exists. The container is held by its own
    // reference for the same reason: reaching it through the flow after a wait could touch a
    // destroyed object.
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer& container = m_container;
    const std::optional<Membership> membership = co_await container.readFuture(membershipProvider);
    if (alive.expired() || !membership)
        co_return false;
    std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    const QString stored = co_await kv::stockCountDraft(membership->businessId()).read(*db);
    if (alive.expired())
        co_return false;
    // Business and draft are set together with no wait between them, so save() does not pair a
    // draft with another business's key.
    m_business = membership->businessId();
    m_draft = StockCountDraft::fromStored(stored);
    co_return true;
}

// Progress, search, code lookup and review all start from this set. A count whose product has
// since become inactive stays in the draft but is neither shown nor applied.
QList<Product> StockCountFlow::countedSet() const {
    QList<Product> active;
    const AsyncValue<QList<Product>> products = m_container.read(productsProvider);
    if (!products.hasValue())
        return active;
    for (const Product& product : products.value())
        if (product.row().isActive)
            active.append(product);
    return active;
}

QList<Product> StockCountFlow::visible(const QString& search,
                                       const std::optional<QString>& categoryId) const {
    const QString folded = normalizeText(search.trimmed());
    QList<Product> shown;
    for (const Product& product : countedSet()) {
        if (categoryId && product.row().categoryId != categoryId)
            continue;
        // The search text and the product's texts are folded by the same function, so they compare
        // alike. A product is dropped only when both name and SKU miss.
        if (!folded.isEmpty() && !normalizeText(product.name()).contains(folded) &&
            !normalizeText(skuOf(product)).contains(folded))
            continue;
        shown.append(product);
    }
    return shown;
}

std::pair<int, int> StockCountFlow::progress() const {
    const QList<Product> set = countedSet();
    int counted = 0;
    for (const Product& product : set)
        if (countText(product.id()))
            ++counted;
    return {counted, int(set.size())};
}

std::optional<QString> StockCountFlow::countText(const QString& productId) const {
    if (!m_draft)
        return std::nullopt;
    const auto it = m_draft->counts.find(productId);
    if (it == m_draft->counts.end())
        return std::nullopt;
    return it->second;
}

// The parameters are taken by value because the coroutine may outlive the caller's variables.
// Without a loaded draft the outcome is Refused with an empty message.
QCoro::Task<StockCountEntryOutcome> StockCountFlow::enter(Product product, QString typed) {
    if (!m_draft)
        co_return StockCountEntryOutcome{};
    const CountInput input = readCountInput(typed, product.row().allowsFraction);
    if (const CountRefused* refused = std::get_if<CountRefused>(&input))
        co_return StockCountEntryOutcome{StockCountEntryOutcome::Kind::Refused, refused->message};
    StockCountEntryOutcome outcome;
    if (std::holds_alternative<CountRemoved>(input)) {
        m_draft->counts.erase(product.id());
        outcome.kind = StockCountEntryOutcome::Kind::Removed;
    } else {
        m_draft->counts[product.id()] = std::get<QString>(input);
        outcome.kind = StockCountEntryOutcome::Kind::Counted;
    }
    co_await save();
    co_return outcome;
}

std::optional<Product> StockCountFlow::findByCode(const QString& code) const {
    const QString wanted = code.trimmed().toLower();
    // Products without an SKU compare as empty text, so an empty code would otherwise match the
    // first of them.
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Product& product : countedSet())
        if (skuOf(product).trimmed().toLower() == wanted)
            return product;
    return std::nullopt;
}

QCoro::Task<std::optional<StockCountReview>> StockCountFlow::review() {
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer& container = m_container;
    std::map<QString, Decimal> costs;
    try {
        costs = co_await container.readFuture(productCostsProvider);
    } catch (...) {
        // Costs only put a value on the differences, so the review goes on without them and each
        // value comes out as 0.
        qCWarning(lcApp) << "Unit costs not read for the stock count review:"
                         << errorLogText(std::current_exception());
    }
    if (alive.expired() || !m_draft)
        co_return std::nullopt;
    StockCountReview review;
    for (const Product& product : countedSet()) {
        const std::optional<QString> stored = countText(product.id());
        if (!stored)
            continue;
        // An entry that no longer parses is left out of the review, and so out of what apply()
        // sends.
        const std::optional<Decimal> counted = parsedCount(*stored, product.row().allowsFraction);
        if (!counted)
            continue;
        // With 10 available and 8 counted the difference is -2. At a unit cost of 1.50 that is a
        // shortage worth 3.00, since the value uses the absolute difference.
        StockCountReviewEntry entry{product, *counted, *counted - product.availableStock()};
        const auto cost = costs.find(product.id());
        const Decimal value =
            Money::round(entry.difference.abs() * (cost == costs.end() ? Decimal(0) : cost->second));
        if (entry.difference.isNegative()) {
            review.shortages.append(entry);
            review.shortageValue += value;
        } else if (!entry.difference.isZero()) {
            review.surpluses.append(entry);
            review.surplusValue += value;
        }
        // Products without a difference are listed too, so they are also sent. The move comes last
        // because the lists above copy the entry.
        review.entries.append(std::move(entry));
    }
    if (review.entries.isEmpty())
        co_return std::nullopt;
    // Only a notice for the reviewer: a list not yet loaded reads as nothing unsent. apply() makes
    // its own check.
    const std::optional<QList<OutboxOp>> ops = container.read(unsyncedOpsProvider).valueOrNull();
    review.unsent = ops && !ops->isEmpty();
    co_return review;
}

QCoro::Task<> StockCountFlow::setNote(QString note) {
    if (!m_draft)
        co_return;
    m_draft->note = note.trimmed();
    co_await save();
}

QCoro::Task<> StockCountFlow::save() {
    if (!m_draft || m_business.isEmpty())
        co_return;
    // The server answers a repeated id with its first answer. After an apply whose answer never came, an
    // edited count under the same id would be taken for the first one and silently dropped: it gets an id
    // of its own. Unchanged, it keeps the id, so a retry cannot apply it twice. What was sent is kept with
    // the draft, so this holds across a restart.
    if (m_draft->changedSinceSent()) {
        // Only the id is taken from the fresh draft; note and counts stay. This comes before the
        // write, so the new id and the cleared record reach the device together.
        m_draft->id = StockCountDraft::fresh().id;
        m_draft->sent.reset();
    }
    std::shared_ptr<AppDatabase> db = m_container.read(databaseProvider);
    co_await kv::stockCountDraft(m_business).write(*db, m_draft->toStored());
}

// The review must come from the current draft: the items are taken from it, while the id, the note
// and the record of what was sent come from the draft.
QCoro::Task<StockCountApplyOutcome> StockCountFlow::apply(StockCountReview review) {
    if (m_busy || !m_draft || m_business.isEmpty() || review.entries.isEmpty())
        co_return StockCountApplyOutcome{};
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer& container = m_container;
    const QString business = m_business;
    // A copy, so edits made during the waits do not change what is sent or recorded as sent.
    const StockCountDraft draft = *m_draft;
    // Set before the first wait, so a second call meanwhile returns Skipped. Each return below
    // clears it if the flow still exists.
    m_busy = true;
    StockCountApplyOutcome outcome;
    std::exception_ptr failure;
    std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    std::shared_ptr<SyncService> sync = container.read(syncServiceProvider);
    try {
        // The count sets absolute stock. A sale still on this device is deducted by the server when it
        // arrives, so it would be taken a second time from the counted figure: send everything first, and
        // apply only once nothing of this business is left behind.
        if (sync)
            co_await sync->run(business, true);
        const QString user = container.read(currentUserIdProvider).value_or(QString());
        // Read from the database after the sync, because the review's notice may be out of date.
        // One pending row stops the apply; failed rows alone do not.
        const QList<OutboxOp> ops = co_await db->watchUnsynced(business, user).first();
        // A failed row is never sent again unless the user asks, so it cannot be deducted twice.
        const bool left = std::any_of(ops.begin(), ops.end(),
                                      [](const OutboxOp& op) { return op.status != OutboxStatus::Failed; });
        if (left) {
            if (!alive.expired())
                m_busy = false;
            co_return StockCountApplyOutcome{StockCountApplyOutcome::Kind::Unsent, kUnsentText};
        }
        QList<StockCountItem> items;
        for (const StockCountReviewEntry& entry : review.entries)
            items.append(StockCountItem{entry.product.id(), entry.counted});
        outcome.adjusted = co_await container.read(stockCountRepositoryProvider)
                               ->apply(business, draft.id, items, draft.note);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcApp) << "Stock count not applied:" << errorLogText(error);
        outcome.kind = StockCountApplyOutcome::Kind::Failed;
        // Rethrown only to sort it by type: an error answered by the server gets its own wording,
        // and anything else is told as a connection problem.
        try {
            std::rethrow_exception(error);
        } catch (const PostgrestException&) {
            outcome.message = friendlyError(error);
        } catch (...) {
            outcome.message = kOfflineText;
        }
        // Carried out of the handler because C++ does not allow co_await inside a catch block, and
        // the steps below have to wait on the database.
        failure = error;
    }
    if (failure && mayHaveBeenApplied(failure)) {
        // What this apply sent goes with the draft, on the device: the answer may have been lost after the
        // server applied it.
        const StockCountDraft::Sent sent{draft.note, draft.counts};
        // If 5 was sent and the user typed 6 during the wait, the id still matches and the record
        // says 5, so the next save sees a change and takes a new id.
        if (!alive.expired() && m_draft && m_draft->id == draft.id)
            m_draft->sent = sent;
        try {
            // The stored draft is read again because it may hold later edits, and because the flow
            // may be gone. An emptied one comes back with a new random id, fails the comparison
            // and is left alone.
            StockCountDraft kept =
                StockCountDraft::fromStored(co_await kv::stockCountDraft(business).read(*db));
            // A draft of another id was begun meanwhile: it owes nothing to this apply.
            if (kept.id == draft.id) {
                kept.sent = sent;
                co_await kv::stockCountDraft(business).write(*db, kept.toStored());
            }
        } catch (...) {
            qCWarning(lcDatabase) << "What the stock count sent was not kept:"
                                  << errorLogText(std::current_exception());
        }
    }
    if (failure) {
        if (!alive.expired())
            m_busy = false;
        co_return outcome;
    }
    // Reached only once the server has answered the apply. Emptying the stored draft makes the
    // next load start with a new id, even if the flow no longer exists.
    co_await kv::stockCountDraft(business).write(*db, QString());
    try {
        if (sync)
            co_await sync->refresh(kProductsRefresh, business);
    } catch (...) {
        // The count is applied; the mirror catches up at the next sync.
        qCWarning(lcSync) << "Products not refreshed after a stock count:"
                          << errorLogText(std::current_exception());
    }
    // Done through the container, so screens reading costs and history are renewed even when the
    // flow is gone.
    container.invalidate(productCostsProvider);
    container.invalidate(stockCountHistoryProvider);
    outcome.kind = StockCountApplyOutcome::Kind::Applied;
    // A count of adjustments the answer did not carry readably is not told as 0.
    outcome.message = outcome.adjusted == StockCountRepository::kUnknownCount
                          ? QStringLiteral("Conteo aplicado")
                          : QStringLiteral("Conteo aplicado: ") + QString::number(outcome.adjusted) +
                                QStringLiteral(" productos ajustados");
    if (!alive.expired()) {
        m_draft = StockCountDraft::fresh();
        m_busy = false;
    }
    co_return outcome;
}

} // namespace verallo
