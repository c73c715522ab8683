/*
 * Builds the list of credit sales still to collect, tells which of them already have a collection
 * queued on this device, and words the payment reminder. Evaluating receivablesProvider runs
 * buildReceivables, which first subscribes to the count of waiting outbox operations, then waits
 * for the membership and hands over to readReceivables. That one pages through the server's rows,
 * each turned into a value by Receivable::fromJson. The queued collections come from the outbox
 * alone through collectsInFlight and are not subtracted from the rows here, so a caller has to
 * combine the two results.
 */
#include "features/sales/data/receivables.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/server_time.h"
#include "core/time/spanish_dates.h"
#include "features/products/data/products_providers.h"

namespace verallo {

namespace {

// Applies to each page's request, not to the whole reading: 40 pages may take up to 40 × 15 s.
constexpr Millis kPageLimit{15000};

// Has to name each key that Receivable::fromJson reads: apart from "id", a column left out raises
// no error there and reads as empty or 0. Paging needs "sold_at" too.
const QString kColumns = QStringLiteral("id, sale_number, sold_at, total_cup, notes, sold_by, customer_id");
const QString kCollect = QStringLiteral("collect_sale");
const QString kUncollect = QStringLiteral("uncollect_sale");

// A missing key, a null and a value of another type all give an empty string, so callers cannot
// tell them apart.
QString textOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// How many collections and reversals wait in the outbox without being sent right now; none while the outbox
// is not known. A change of this number is a collection queued, taken up or given back.
const Provider<std::optional<int>> collectOpsWaitingProvider{
    "collectOpsWaiting",
    [](Ref& ref) -> std::optional<int> {
        const std::optional<QList<OutboxOp>> ops = ref.watch(unsyncedOpsProvider).valueOrNull();
        if (!ops)
            return std::nullopt;
        int count = 0;
        // Failed operations count here, unlike in collectsInFlight. One queued collection gives 1,
        // drops to 0 while it is being sent and returns to 1 if it fails.
        for (const OutboxOp& op : *ops)
            if ((op.kind == kCollect || op.kind == kUncollect) && op.status != OutboxStatus::Syncing)
                ++count;
        return count;
    },
    Lifetime::autoDispose};

// The ascending order by "sold_at" is what lets readReceivables go on from the last row. Sales of
// the same instant have no fixed order among themselves; the check by id there absorbs that.
ApiQuery pendingSales(BackendClient& backend, const QString& business) {
    ApiQuery query = backend.from(QStringLiteral("sales")).select(kColumns);
    query.eq(QStringLiteral("business_id"), sstr(business))
        .eq(QStringLiteral("status"), "completed")
        .eq(QStringLiteral("payment_status"), "pending")
        .order(QStringLiteral("sold_at"))
        .limit(kReceivablePage);
    return query;
}

// Reads by the time of sale rather than by position: a sale collected meanwhile cannot make the next page
// skip one. Each page starts at the last time read, so the sales of that instant come again and are dropped
// by id.
QCoro::Task<Receivables> readReceivables(BackendClient* backend, QString business) {
    Receivables result;
    QSet<QString> seen;
    std::optional<std::string> from;
    for (int page = 0;; ++page) {
        // Tested before the request, so at most 40 are sent. With one repeated row per page that
        // is 500 + 39 × 499 = 19961 sales; a 40th full page marks the result incomplete even if
        // nothing follows it.
        if (page == kMaxReceivablePages) {
            result.complete = false;
            break;
        }
        ApiQuery query = pendingSales(*backend, business);
        // The bound is inclusive: if a page ends after two of three sales made at 10:00, the next
        // one brings those two again and the third with them, which a strict bound would lose.
        if (from)
            query.gte(QStringLiteral("sold_at"), *from);
        const std::vector<Json> rows = co_await query.timeout(kPageLimit);
        int added = 0;
        for (const Json& row : rows) {
            Receivable sale = Receivable::fromJson(row);
            if (seen.contains(sale.id))
                continue;
            seen.insert(sale.id);
            result.rows.append(std::move(sale));
            ++added;
        }
        // Counts the rows received, not those added: a full page with one repeat adds only 499 and
        // still has to be followed by another.
        if (int(rows.size()) < kReceivablePage)
            break;
        const Json last = rows.back().value("sold_at", Json());
        // A full page of known sales would come back unchanged for the same start time, endlessly;
        // without a text time there is no start for the next page.
        if (added == 0 || !last.is_string()) {
            result.complete = false;
            break;
        }
        // The server's own text goes back unparsed, so digits finer than the milliseconds of
        // QDateTime are not lost.
        from = last.get<std::string>();
    }
    co_return result;
}

QCoro::Task<Receivables> buildReceivables(Ref& ref) {
    // Only a change of a number already known calls for a new read: the outbox becoming known after the
    // first read started changes nothing on the server.
    Ref* self = &ref;
    auto last = std::make_shared<std::optional<int>>(ref.read(collectOpsWaitingProvider));
    // Registered before the first suspension, so a change while the membership or a page is
    // awaited is noticed. The last known number is shared because the listener outlives this
    // coroutine's frame. Going from unknown to 2 reads nothing again; 2, unknown, 2 neither; 2,
    // unknown, 1 does.
    ref.listen(collectOpsWaitingProvider, [self, last](const std::optional<int>& next) {
        const bool changed = *last && next && **last != *next;
        if (next)
            *last = next;
        if (changed && self->mounted())
            self->invalidateSelf();
    });
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return Receivables{};
    co_return co_await readReceivables(backend, membership->businessId());
}

} // namespace

// One row without a text id fails the whole reading, since readReceivables does not catch the
// exception.
Receivable Receivable::fromJson(const Json& row) {
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
        throw FormatException(QStringLiteral("A sale needs a text \"id\""));
    Receivable sale;
    sale.id = qstr(row["id"].get<std::string>());
    const Json number = row.value("sale_number", Json());
    sale.saleNumber = number.is_null() ? 0 : int(Money::parse(number).toInt64());
    sale.soldAt = parseServerTime(textOf(row, "sold_at"));
    sale.total = Money::parse(row.value("total_cup", Json()));
    sale.notes = textOf(row, "notes").trimmed();
    sale.soldBy = textOf(row, "sold_by");
    if (const QString customer = textOf(row, "customer_id"); !customer.isEmpty())
        sale.customerId = customer;
    return sale;
}

const FutureProvider<Receivables> receivablesProvider{"receivables", buildReceivables, Lifetime::autoDispose};

const Provider<QSet<QString>> collectsInFlightProvider{
    "collectsInFlight",
    [](Ref& ref) {
        const std::optional<QList<OutboxOp>> ops = ref.watch(unsyncedOpsProvider).valueOrNull();
        return ops ? collectsInFlight(*ops) : QSet<QString>{};
    },
    Lifetime::autoDispose};

QSet<QString> collectsInFlight(const QList<OutboxOp>& ops) {
    QSet<QString> sales;
    for (const OutboxOp& op : ops) {
        if (op.kind != kCollect || op.status == OutboxStatus::Failed || op.status == OutboxStatus::Synced)
            continue;
        const QByteArray utf8 = op.payload.toUtf8();
        // The final false turns exceptions off: broken JSON yields a discarded value, which is no
        // object and so ends in the warning below. The bytes stay in a named variable because the
        // parser reads through iterators into them.
        const Json payload = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
        const QString sale = payload.is_object() ? textOf(payload, "p_sale") : QString();
        if (sale.isEmpty()) {
            qCWarning(lcSync) << "A queued collection without a readable sale:" << op.id;
            continue;
        }
        sales.insert(sale);
    }
    return sales;
}

QString shopNameOf(const std::optional<Membership>& membership) {
    return membership ? membership->name() : QStringLiteral("tu negocio");
}

QString reminderText(const Decimal& total, const std::optional<QDateTime>& soldAt, int saleNumber,
                     const QString& shopName, const QString& customerName) {
    QString text = QStringLiteral("Hola");
    if (const QString name = customerName.trimmed(); !name.isEmpty())
        text += QLatin1Char(' ') + name;
    // The day is that of the device's time zone: a sale at 02:00 UTC on the 5th reads as the 4th
    // at UTC−4.
    text += QStringLiteral(", te escribo de ") + shopName +
            QStringLiteral(". Te recuerdo el pago pendiente de ") + Money::cup(total) +
            QStringLiteral(" por la compra del ") +
            dayOfMonthText(soldAt ? soldAt->toLocalTime().date() : QDate()) + QStringLiteral(" (venta N.º ") +
            QString::number(saleNumber) + QStringLiteral("). ¡Gracias!");
    return text;
}

QString reminderText(const Receivable& sale, const QString& shopName, const QString& customerName) {
    return reminderText(sale.total, sale.soldAt, sale.saleNumber, shopName, customerName);
}

} // namespace verallo
