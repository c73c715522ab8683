/*
 * Mirrors the server's products locally and works out how much stock the queued operations still
 * change, next to a small cache of exchange rates. Stock operations are watched together with the
 * last refresh time, their payloads are parsed into signed quantities per product, and the sums
 * are returned as decimal text. The arithmetic uses GMP rationals, so quantities such as 0.1 add
 * up without binary rounding. An operation whose payload cannot be read is left out of the sums
 * and reported by id.
 */
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"

#include "core/json/json.h"

#include <gmpxx.h>

#include <QRegularExpression>

namespace verallo {

namespace {

Col col(const char* name) {
    return Col(QString::fromLatin1(name));
}

// Exact decimal text <-> rational. Quantities only ever add and subtract here, so every result is again a
// finite decimal.
std::optional<mpq_class> parseDecimal(const QString& text) {
    // Digits may be missing on one side of the point, as in "5." or ".5". Without Unicode
    // properties \d matches ASCII digits only, which is what GMP can read.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // The pattern also lets through "", "+", "." and "e5", which hold no digits before the
    // exponent.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    bool expOk = true;
    const int exponent = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt(&expOk);
    // The bound keeps a short text such as 1e999999999 from building an enormous power of ten; an
    // exponent too large for int fails in toInt.
    if (!expOk || exponent > 1000 || exponent < -1000)
        return std::nullopt;
    mpz_class digits((whole + fraction).isEmpty() ? std::string("0") : (whole + fraction).toStdString(), 10);
    // The number is its digits divided by ten to the scale. "1.25e1" gives 125 with scale 1, so
    // 125/10; "2.5e3" gives 25 with scale -2, so 25 * 100.
    const long scale = long(fraction.size()) - exponent;
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(scale)));
    mpq_class value = scale >= 0 ? mpq_class(digits, power) : mpq_class(digits * power, 1);
    // The constructor does not reduce the fraction. GMP arithmetic expects lowest terms, and
    // decimalText needs them to find the fewest places: 125/10 becomes 25/2.
    value.canonicalize();
    if (match.captured(1) == QLatin1String("-"))
        value = -value;
    return value;
}

// Finds the smallest power of ten the denominator divides, then places the point by hand. For 25/2
// that is 10, so one place, 25 * 5 = 125 and the text "12.5". Trailing zeros of the input are not
// kept.
QString decimalText(const mpq_class& value) {
    mpz_class scale = 1;
    int places = 0;
    // A denominator with a prime factor other than 2 and 5 would never divide a power of ten, so
    // the count is capped.
    while (places < 1000 && mpz_class(scale % value.get_den()) != 0) {
        scale *= 10;
        ++places;
    }
    mpz_class scaled = value.get_num() * (scale / value.get_den());
    const bool negative = scaled < 0;
    std::string digits = mpz_class(abs(scaled)).get_str();
    if (places > 0) {
        // Pads so that a digit stands before the point: -1/20 has two places and digits "5", which
        // become "005" and then "-0.05".
        if (digits.size() <= size_t(places))
            digits.insert(0, size_t(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(places), 1, '.');
    }
    return QString::fromStdString((negative ? "-" : "") + digits);
}

// The text form of a JSON quantity (number or string) as an exact decimal.
std::optional<mpq_class> quantityOf(const Json& value) {
    if (value.is_string())
        return parseDecimal(qstr(value.get<std::string>()));
    // The number's printed text is parsed, not its double, so 0.1 is exactly 1/10. That text may
    // use an exponent, which parseDecimal accepts.
    if (value.is_number())
        return parseDecimal(qstr(value.dump()));
    return std::nullopt;
}

// One product line of an operation. The sign is that of stock leaving: a sale of 3 is 3, a receipt
// of 3 is -3.
struct Contribution {
    QString productId;
    mpq_class quantity;
};

// The stock changes an operation still owes the server; nullopt when its payload cannot be read.
std::optional<std::vector<Contribution>> contributionsOf(const OutboxOp& op) {
    // With exceptions switched off, bad JSON comes back as a discarded value.
    const Json payload = Json::parse(sstr(op.payload), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return std::nullopt;
    std::vector<Contribution> out;
    auto single = [&](const char* productField, const char* quantityField) -> bool {
        auto product = payload.find(productField);
        auto quantity = payload.find(quantityField);
        if (product == payload.end() || !product->is_string() || quantity == payload.end())
            return false;
        auto q = quantityOf(*quantity);
        if (!q)
            return false;
        // Entries and adjustments state what is added to stock, so the sign is turned: a delta of
        // -2 becomes 2 leaving.
        out.push_back({qstr(product->get<std::string>()), -*q});
        return true;
    };
    // A bad item ends the loop with earlier items already in the list; the caller of this lambda
    // then drops the whole list. An empty array is valid and contributes nothing.
    auto items = [&](int sign) -> bool {
        auto list = payload.find("p_items");
        if (list == payload.end() || !list->is_array())
            return false;
        for (const auto& item : *list) {
            if (!item.is_object())
                return false;
            auto product = item.find("product_id");
            auto quantity = item.find("quantity");
            if (product == item.end() || !product->is_string() || quantity == item.end())
                return false;
            auto q = quantityOf(*quantity);
            if (!q)
                return false;
            // Negating a GMP value yields an expression type, so it is converted to give both
            // branches the same type.
            out.push_back({qstr(product->get<std::string>()), sign > 0 ? *q : mpq_class(-*q)});
        }
        return true;
    };
    // A kind not named below stays ok with an empty list, so it is not reported as skipped.
    bool ok = true;
    if (op.kind == QLatin1String("create_sale"))
        ok = items(+1);
    else if (op.kind == QLatin1String("receive_goods"))
        ok = items(-1);
    else if (op.kind == QLatin1String("register_stock_entry"))
        ok = single("p_product", "p_quantity");
    else if (op.kind == QLatin1String("adjust_inventory"))
        ok = single("p_product", "p_delta");
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace

// The job refers to the caller's list without copying it, so the list must live until the batch
// has run.
QCoro::Task<> AppDatabase::upsertProducts(const QList<LocalProductsCompanion>& products) {
    return batch([&products](Batch& b) {
        for (const auto& product : products)
            b.insertOnConflictUpdate(LocalProducts(), product);
    });
}

Stream<QList<LocalProduct>> AppDatabase::watchProducts(const QString& businessId) {
    Query query;
    query.where = col("business_id").eq(sqlText(businessId));
    query.orderBy = {{QStringLiteral("name"), false}};
    return watch(localProducts, query);
}

Stream<QList<OutboxOp>> AppDatabase::watchStockOps(const QString& businessId, const QString& userId) {
    // One worker job per emission reads the cut-off and the rows together; the watch re-runs after any commit
    // to either table and never runs twice at once, so lists follow the order of the writes.
    return watchJob<QList<OutboxOp>>({OutboxOps::info().name, KeyValues::info().name}, [businessId, userId](
                                                                                           Executor& ex) {
        // Without a readable refresh time only rows that are not synced count.
        std::optional<qint64> cutoff;
        const auto marker =
            ex.single(KeyValues(), Query{col("key").eq(sqlText(kv::productsRefreshedAt)), {}, std::nullopt});
        if (marker) {
            const QDateTime refreshedAt = QDateTime::fromString(marker->value, Qt::ISODateWithMs);
            // Synced rows newer than the cut-off still count, as the mirrored stock may predate
            // them. With a refresh at 12:00:10 the cut-off is 12:00:08, so a row synced at
            // 12:00:09 is included.
            if (refreshedAt.isValid())
                cutoff = toEpochSeconds(refreshedAt.addSecs(-2));
        }
        SqlExpr counted = col("status").ne(sqlText(outboxStatusName(OutboxStatus::Synced)));
        if (cutoff)
            counted = counted || col("updated_at").gt(SqlValue(*cutoff));
        Query query;
        query.where =
            col("business_id").eq(sqlText(businessId)) && col("user_id").eq(sqlText(userId)) && counted;
        return ex.select(OutboxOps(), query);
    });
}

// Sales of 1.5 and 0.5 with a receipt of 3 for one product give "-1". A product whose changes
// cancel out stays in the result with "0".
PendingQuantities AppDatabase::pendingQuantities(const QList<OutboxOp>& ops) {
    std::map<QString, mpq_class> sums;
    PendingQuantities result;
    for (const auto& op : ops) {
        if (op.status == OutboxStatus::Failed)
            continue;
        // One unreadable operation must not take the product list down with it: it is skipped whole (no half
        // of its items counts) and reported.
        const auto contributions = contributionsOf(op);
        if (!contributions) {
            result.skippedOpIds << op.id;
            continue;
        }
        for (const auto& c : *contributions)
            sums[c.productId] += c.quantity;
    }
    for (const auto& [productId, sum] : sums)
        result.quantities.emplace(productId, decimalText(sum));
    return result;
}

QCoro::Task<> AppDatabase::saveRate(const CachedRatesCompanion& rate) {
    auto values = CachedRates::toColumns(rate);
    // Validation comes before the job is queued, so a rejected rate never reaches the table.
    if (auto error = validated(CachedRates::info(), values, true))
        return failed<void>(error);
    return run<void>(
        [values](Executor& ex) { ex.insert(CachedRates::info(), values, InsertMode::UpdateOnConflict); });
}

QCoro::Task<std::optional<CachedRate>> AppDatabase::latestRate() {
    Query query;
    // Newest first. There is no second term, so either of two rates fetched at the same stored
    // time may be returned.
    query.orderBy = {{QStringLiteral("fetched_at"), true}};
    query.limit = 1;
    return run<std::optional<CachedRate>>([query](Executor& ex) -> std::optional<CachedRate> {
        auto rows = ex.select(CachedRates(), query);
        if (rows.isEmpty())
            return std::nullopt;
        return rows.front();
    });
}

} // namespace verallo
