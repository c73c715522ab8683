/*
 * Keeps work shifts and their cash moves in the backend's tables and reconciles what each shift
 * should hold with what was counted. A shift starts as a row with a null ended_at, takes cash
 * moves while that stays null, and gets its end, counted amounts and summary when it is closed.
 * summaryOf works from the sales, rates and moves at the time of the call, so an open shift is
 * recomputed on each request while a closed one answers from its stored summary. Starts, closes
 * and cash moves can be sent again without a second effect. requireShiftToSell applies the same
 * idea of an open shift to selling.
 */
#include "support/backend/shift_procedures.h"

#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "core/money/pay_method.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDateTime>

#include <map>
#include <vector>

namespace verallo {

namespace {

// These codes are reconciled with floats and cash moves, those of the next list from sales alone.
// The order here is the order in which summaryOf visits them.
const char* const kCashCodes[] = {"cup_cash", "usd_cash", "eur"};
const char* const kTransferCodes[] = {"cup_transfer", "usd_zelle"};

using namespace procedures;

// The text parameter `key` as the tables hold text.
std::string textParam(const Json& params, const char* key) {
    return sstr(text(params, key));
}

// Turns any failure to convert into INVALID_AMOUNT, so a malformed number reaches the caller as a
// business error.
Decimal amountOf(const Json& value) {
    try {
        return decimalFromJson(value);
    } catch (const std::exception&) {
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    }
}

// Gives an invalid QDateTime for a value that is not a string or does not parse. Callers must test
// it: starting and closing fall back to the backend's clock, and summaryOf skips a sale with such
// a time.
QDateTime timeOf(const Json& value) {
    return value.is_string() ? QDateTime::fromString(qstr(value.get<std::string>()), Qt::ISODateWithMs)
                             : QDateTime();
}

// A shift is open while its ended_at is null or absent. The pointer leads into the table itself
// and is null when the member has no open shift in this business.
Json* openShiftOf(TestBackend& backend, const std::string& business, const std::string& user) {
    for (Json& shift : backend.table(QStringLiteral("shifts")))
        if (shift.value("business_id", Json()) == business && shift.value("user_id", Json()) == user &&
            shift.value("ended_at", Json()).is_null())
            return &shift;
    return nullptr;
}

// The business must match as well as the id, so a shift of another business counts as not found.
// Writes through the returned pointer change the stored row.
Json* shiftById(TestBackend& backend, const std::string& business, const std::string& id) {
    for (Json& shift : backend.table(QStringLiteral("shifts")))
        if (shift.value("id", Json()) == id && shift.value("business_id", Json()) == business)
            return &shift;
    return nullptr;
}

// The shift named by `field` that the caller may act on: their own, or any of the business for an
// administrator.
Json& callerShift(const Json& params, const RequestContext& context, const char* field) {
    // Membership is checked before the lookup, and ownership after it: an unknown id gives
    // SHIFT_NOT_FOUND, while a colleague's shift gives ADMIN_REQUIRED to anyone but an
    // administrator.
    const QString role = requireMember(params, context);
    Json* shift = shiftById(context.backend, textParam(params, "p_business"), textParam(params, field));
    if (!shift)
        throw RpcError::business(QStringLiteral("SHIFT_NOT_FOUND"));
    if (role != QLatin1String("admin") && shift->value("user_id", Json()) != sstr(context.userId))
        throw RpcError::business(QStringLiteral("ADMIN_REQUIRED"), 403);
    return *shift;
}

// The cash code whose drawer takes the shift's opening_cash. Any currency other than USD and EUR
// falls to cup_cash, in line with the CUP default in summaryOf.
std::string baseCashCode(const std::string& currency) {
    if (currency == "USD")
        return "usd_cash";
    if (currency == "EUR")
        return "eur";
    return "cup_cash";
}

// Base-currency units per unit of `currency` (the business's newest rate of it); none without one.
std::optional<Decimal> rateOf(TestBackend& backend, const std::string& business, const QString& currency) {
    std::optional<Decimal> newest;
    for (const Json& rate : backend.table(QStringLiteral("exchange_rates")))
        if (rate.value("business_id", Json()) == business &&
            rate.value("currency_code", Json()) == sstr(currency))
            newest = decimalFromJson(rate.value("cup_per_unit", Json(0)));
    return newest;
}

// A code that is absent counts as zero. The contains test has to come first, because indexing a
// const object with a missing key is undefined.
Decimal at(const Json& object, const std::string& key) {
    return object.is_object() && object.contains(key) ? decimalFromJson(object[key]) : Decimal(0);
}

// The server's reconciliation of `shift`: its sales by method (paid in each method's currency where the
// business has a rate), the floats, the cash moves, and per cash or transfer code what should be there and,
// once closed, what was counted.
Json summaryOf(TestBackend& backend, const Json& shift) {
    const std::string business = shift.value("business_id", std::string());
    const Json settings = businessSettings(backend, business);
    const std::string base = settings.value("base_currency", std::string("CUP"));
    const QDateTime from = timeOf(shift["started_at"]);
    // An open shift is measured up to the present, a closed one up to its recorded end. The row is
    // const here, so started_at and ended_at must exist in it, as startShift ensures by writing a
    // null end.
    const QDateTime to = shift["ended_at"].is_null() ? backend.clock().now() : timeOf(shift["ended_at"]);

    int count = 0;
    Decimal revenue = 0, pending = 0;
    struct Method {
        int sales = 0;
        Decimal paid = 0;
        std::string currency;
    };
    // The map sorts by code, so this list keeps the order in which the methods first appear among
    // the sales, for by_method.
    std::vector<std::string> methodOrder;
    std::map<std::string, Method> methods;
    for (const Json& sale : backend.table(QStringLiteral("sales"))) {
        // Only the shift owner's completed sales in this business count. A colleague's sale during
        // the same hours belongs to that colleague's shift.
        if (sale.value("business_id", Json()) != business ||
            sale.value("sold_by", Json()) != shift["user_id"] || sale.value("status", Json()) != "completed")
            continue;
        const QDateTime sold = timeOf(sale.value("sold_at", Json()));
        // Both ends are inclusive, so a sale at the very instant of the start or the end is
        // counted.
        if (!sold.isValid() || sold < from || sold > to)
            continue;
        ++count;
        const Decimal total = decimalFromJson(sale.value("total_cup", Json(0)));
        revenue += total;
        // An unpaid sale counts in the number and the revenue but in no method, since no money has
        // come in. With 1000 paid and 400 unpaid, sales_count is 2, revenue_base 1400,
        // pending_base 400, and the methods share 1000.
        if (sale.value("payment_status", Json()) != "paid") {
            pending += total;
            continue;
        }
        const std::string code = sale.value("payment_method", std::string("cup_cash"));
        if (!methods.count(code))
            methodOrder.push_back(code);
        Method& method = methods[code];
        ++method.sales;
        // A code that payMethodOf does not know is treated as paid in the base currency.
        const std::optional<PayMethod> known = payMethodOf(qstr(code));
        const QString currency = known ? known->currency() : qstr(base);
        const std::optional<Decimal> rate =
            currency == qstr(base) ? std::nullopt : rateOf(backend, business, currency);
        // The test for a positive rate also prevents a division by zero. Without a usable rate the
        // total stays in the base currency, and the method is labelled with it.
        if (rate && *rate > Decimal(0)) {
            // Each sale is rounded before it is added. Two totals of 100 at a rate of 300 give
            // 0.33 + 0.33 = 0.66, where rounding their sum would give 0.67.
            method.paid += (total / *rate).round(2);
            method.currency = sstr(currency);
        } else {
            method.paid += total;
            method.currency = base;
        }
    }

    Json cashIn = Json::object(), cashOut = Json::object(), movements = Json::array();
    for (const Json& move : backend.table(QStringLiteral("cash_movements"))) {
        if (move.value("shift_id", Json()) != shift["id"])
            continue;
        const std::string code = move.value("method", std::string());
        // Any kind other than "out" is added to the money coming in; addCashMovement lets only
        // "in" and "out" through.
        Json& sums = move.value("kind", Json()) == "out" ? cashOut : cashIn;
        // The first move of a code starts from the zero that at gives for an absent key, and later
        // ones add to the stored sum.
        sums[code] = number(at(sums, code) + decimalFromJson(move["amount"]));
        movements.push_back(Json{{"kind", move["kind"]},
                                 {"amount", move["amount"]},
                                 {"method", move["method"]},
                                 {"reason", move["reason"]}});
    }

    Json byMethod = Json::array();
    for (const std::string& code : methodOrder)
        byMethod.push_back(Json{{"method", code},
                                {"sales", methods[code].sales},
                                {"paid_in_currency", number(methods[code].paid)},
                                {"currency", methods[code].currency}});

    const Json openingExtra = shift.value("opening_extra", Json::object());
    const Json counted = shift.value("counted", Json());
    const Json enabled = settings.value("payment_methods", Json::array());
    // A code is reported if the business has it enabled or if the shift touched it in some way. A
    // method switched off during the shift therefore still shows its money.
    const auto involved = [&](const std::string& code) {
        return std::find(enabled.begin(), enabled.end(), Json(code)) != enabled.end() ||
               methods.count(code) || at(openingExtra, code) != Decimal(0) || cashIn.contains(code) ||
               cashOut.contains(code) || (counted.is_object() && counted.contains(code));
    };
    // Adds counted and difference only for a code that was counted. A count of zero is still a
    // count, while a code left out has only its expected amount. A negative difference means money
    // is short: 1480 counted against 1500 expected gives -20.
    const auto reconcile = [&](const std::string& code, const Decimal& expected) {
        Json entry{{"expected", number(expected)}};
        if (counted.is_object() && counted.contains(code)) {
            const Decimal got = decimalFromJson(counted[code]);
            entry["counted"] = number(got);
            entry["difference"] = number(got - expected);
        }
        return entry;
    };
    Json cash = Json::object(), transfers = Json::object();
    const std::string baseCode = baseCashCode(base);
    for (const char* code : kCashCodes) {
        // The base currency's drawer is listed even with no activity, because opening_cash belongs
        // to it.
        if (code != baseCode && !involved(code))
            continue;
        // Float plus paid sales plus money in minus money out. In the base drawer, an opening of
        // 500, sales of 1200, 100 in and 300 out give 1500. The count test keeps methods[code]
        // from inserting an empty entry for a code without sales.
        Decimal expected = at(openingExtra, code) + (methods.count(code) ? methods[code].paid : Decimal(0)) +
                           at(cashIn, code) - at(cashOut, code);
        if (code == baseCode)
            expected += decimalFromJson(shift.value("opening_cash", Json(0)));
        cash[code] = reconcile(code, expected);
    }
    // Only paid sales make up the expected transfers; floats and cash moves are not added here.
    for (const char* code : kTransferCodes)
        if (involved(code))
            transfers[code] = reconcile(code, methods.count(code) ? methods[code].paid : Decimal(0));

    return Json{{"shift_id", shift["id"]},
                {"base_currency", base},
                {"sales_count", count},
                {"revenue_base", number(revenue)},
                {"pending_base", number(pending)},
                {"by_method", byMethod},
                {"opening_cash", shift.value("opening_cash", Json(0))},
                {"opening_extra", openingExtra},
                {"cash_in", cashIn},
                {"cash_out", cashOut},
                {"cash", cash},
                {"transfers", transfers},
                {"movements", movements}};
}

// Amounts by code, each a decimal of zero or more.
Json amountsParam(const Json& params, const char* key) {
    // A missing parameter means no amounts, but an explicit null is not an object and is refused.
    const Json value = params.value(key, Json::object());
    if (!value.is_object())
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    Json amounts = Json::object();
    // One bad or negative amount refuses the whole set. Zero is accepted, and the codes themselves
    // are kept as sent without being checked against the known ones.
    for (const auto& [code, amount] : value.items()) {
        const Decimal parsed = amountOf(amount);
        if (parsed.isNegative())
            throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
        amounts[code] = number(parsed);
    }
    return amounts;
}

Json startShift(const Json& params, const RequestContext& context) {
    requireMember(params, context);
    TestBackend& backend = context.backend;
    const std::string business = textParam(params, "p_business");
    const std::string id = textParam(params, "p_id");
    if (id.empty())
        throw RpcError::business(QStringLiteral("IDEMPOTENCY_KEY_REQUIRED"));
    // The client chooses the shift's id, so a start sent again finds its row and answers the
    // stored time, even if the shift has since been closed. The later parameters are not looked at
    // in that case.
    if (const Json* same = shiftById(backend, business, id))
        return Json{{"shift_id", id}, {"started_at", (*same)["started_at"]}};
    // One open shift per member: a start from another device joins the one already open.
    if (const Json* open = openShiftOf(backend, business, sstr(context.userId)))
        return Json{{"shift_id", (*open)["id"]}, {"started_at", (*open)["started_at"]}};
    const Decimal opening = amountOf(params.value("p_opening", Json(0)));
    if (opening.isNegative())
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    // The device may send its own start time, which is stored in UTC; one that is missing or
    // unreadable gives way to the backend's time.
    const QDateTime started = timeOf(params.value("p_started_at", Json()));
    const std::string startedAt =
        started.isValid() ? sstr(started.toUTC().toString(Qt::ISODateWithMs)) : nowIso(backend);
    // The row is built in full before push_back runs, so a bad p_opening_extra throws without
    // leaving a shift behind. The null ended_at is what marks the shift as open for openShiftOf.
    backend.table(QStringLiteral("shifts"))
        .push_back(Json{{"id", id},
                        {"business_id", business},
                        {"user_id", sstr(context.userId)},
                        {"started_at", startedAt},
                        {"ended_at", nullptr},
                        {"opening_cash", number(opening)},
                        {"opening_extra", amountsParam(params, "p_opening_extra")}});
    return Json{{"shift_id", id}, {"started_at", startedAt}};
}

Json closeShift(const Json& params, const RequestContext& context) {
    Json& shift = callerShift(params, context, "p_id");
    // A close sent again (its answer was lost) answers what the first one did.
    if (!shift["ended_at"].is_null())
        return Json{{"summary", shift.value("summary", summaryOf(context.backend, shift))}};
    // The counts are checked before anything is written, so a refused close leaves the shift open
    // and it can be sent again.
    const Json counted = amountsParam(params, "p_counted");
    const QDateTime ended = timeOf(params.value("p_ended_at", Json()));
    shift["ended_at"] =
        ended.isValid() ? sstr(ended.toUTC().toString(Qt::ISODateWithMs)) : nowIso(context.backend);
    shift["counted"] = counted;
    shift["note"] = params.value("p_note", Json());
    // This must come after ended_at and counted are set, because summaryOf takes the end of its
    // window from one and the differences from the other. Storing the result keeps later sales and
    // rate changes out of a closed shift's figures.
    shift["summary"] = summaryOf(context.backend, shift);
    return Json{{"summary", shift["summary"]}};
}

Json addCashMovement(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    // The role is kept for the withdrawal rule further down; callerShift does its own membership
    // check but returns only the shift.
    const QString role = requireMember(params, context);
    const std::string id = textParam(params, "p_id");
    if (id.empty())
        throw RpcError::business(QStringLiteral("IDEMPOTENCY_KEY_REQUIRED"));
    // Looking for the id before checking the shift lets a repeated move succeed even after the
    // shift was closed in between, without adding the amount twice.
    for (const Json& move : backend.table(QStringLiteral("cash_movements")))
        if (move.value("id", Json()) == id)
            return nullptr;
    Json& shift = callerShift(params, context, "p_shift");
    // A closed shift already has its stored summary, which a new move would not change.
    if (!shift["ended_at"].is_null())
        throw RpcError::business(QStringLiteral("SHIFT_CLOSED"));
    const std::string kind = textParam(params, "p_kind");
    if (kind != "in" && kind != "out")
        throw RpcError::business(QStringLiteral("INVALID_KIND"));
    const Decimal amount = amountOf(params.value("p_amount", Json()));
    // A move must be above zero, unlike floats and counts, where zero is allowed. The direction
    // comes from kind, not from the sign.
    if (!(amount > Decimal(0)))
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    if (!payMethodOf(text(params, "p_method")))
        throw RpcError::business(QStringLiteral("INVALID_PAYMENT_METHOD"));
    const std::string business = textParam(params, "p_business");
    // The setting limits only money taken out by members who are not administrators. Anyone who
    // may act on the shift can put money in.
    if (kind == "out" && role != QLatin1String("admin") &&
        !settingOn(backend, qstr(business), "sellers_can_withdraw"))
        throw RpcError::business(QStringLiteral("SELLER_WITHDRAW_DISABLED"), 403);
    // The at field takes the caller's time when one is sent, while created_at is stamped by the
    // backend's clock. The listing answers created_at.
    backend.table(QStringLiteral("cash_movements"))
        .push_back(Json{{"id", id},
                        {"business_id", business},
                        {"shift_id", shift["id"]},
                        {"kind", kind},
                        {"method", textParam(params, "p_method")},
                        {"amount", number(amount)},
                        {"reason", params.value("p_reason", Json(""))},
                        {"category", params.value("p_category", Json())},
                        {"at", params.value("p_at", Json(nowIso(backend)))},
                        {"created_at", nowIso(backend)}});
    return nullptr;
}

// Answers the moves in the order they were stored, and an empty array for a shift without any.
// Closed shifts can be listed too.
Json cashMovementsList(const Json& params, const RequestContext& context) {
    const Json& shift = callerShift(params, context, "p_shift");
    Json moves = Json::array();
    for (const Json& move : context.backend.table(QStringLiteral("cash_movements")))
        if (move.value("shift_id", Json()) == shift["id"])
            moves.push_back(Json{{"id", move["id"]},
                                 {"kind", move["kind"]},
                                 {"method", move["method"]},
                                 {"amount", move["amount"]},
                                 {"reason", move["reason"]},
                                 {"created_at", move["created_at"]}});
    return moves;
}

Json shiftSummary(const Json& params, const RequestContext& context) {
    const Json& shift = callerShift(params, context, "p_shift");
    // An open shift is computed afresh, so its figures move with each sale. A closed one answers
    // what closeShift stored, with a computed summary as the fallback for a row that has none.
    return shift["ended_at"].is_null() ? summaryOf(context.backend, shift)
                                       : shift.value("summary", summaryOf(context.backend, shift));
}

} // namespace

void installShiftProcedures(TestBackend& backend) {
    // The tables exist before the first shift, as the server's do.
    backend.table(QStringLiteral("shifts"));
    backend.table(QStringLiteral("cash_movements"));
    // The shift procedures are registered without Access::Admin because sellers use them too; each
    // handler checks membership, and callerShift adds the ownership rule.
    backend.registerProcedure(
        QStringLiteral("start_shift"),
        ProcedureParams{{"p_business", "p_id", "p_started_at", "p_opening", "p_opening_extra"}}, startShift);
    backend.registerProcedure(QStringLiteral("close_shift"),
                              ProcedureParams{{"p_business", "p_id", "p_ended_at", "p_counted", "p_note"}},
                              closeShift);
    // p_category stands apart in the second list, and addCashMovement stores null when it is
    // absent.
    backend.registerProcedure(QStringLiteral("add_cash_movement"),
                              ProcedureParams{{"p_business", "p_id", "p_shift", "p_kind", "p_method",
                                               "p_amount", "p_reason", "p_at"},
                                              {"p_category"}},
                              addCashMovement);
    backend.registerProcedure(QStringLiteral("cash_movements_list"),
                              ProcedureParams{{"p_business", "p_shift"}}, cashMovementsList);
    backend.registerProcedure(QStringLiteral("shift_summary"), ProcedureParams{{"p_business", "p_shift"}},
                              shiftSummary);
    // This switch sets what requireShiftToSell reads, and the next one sets what addCashMovement
    // reads before a seller's withdrawal. Both are for administrators only.
    backend.registerProcedure(QStringLiteral("set_require_shift"), ProcedureParams{{"p_business", "p_value"}},
                              settingSwitch("p_value", "require_shift"), Access::Admin);
    backend.registerProcedure(QStringLiteral("set_sellers_can_withdraw"),
                              ProcedureParams{{"p_business", "p_enabled"}},
                              settingSwitch("p_enabled", "sellers_can_withdraw"), Access::Admin);
}

// Throws SHIFT_REQUIRED when the member may not sell and otherwise returns without effect, so it
// has to be called before a sale is recorded. Administrators are exempt, as is everyone while the
// setting is off. The open shift must be the member's own and in the same business.
void requireShiftToSell(TestBackend& backend, const QString& businessId, const QString& userId,
                        const QString& role) {
    if (role == QLatin1String("admin") || !settingOn(backend, businessId, "require_shift"))
        return;
    if (!openShiftOf(backend, sstr(businessId), sstr(userId)))
        throw RpcError::business(QStringLiteral("SHIFT_REQUIRED"));
}

} // namespace verallo
