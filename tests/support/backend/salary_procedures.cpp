/*
 * Keeps the fixed salaries and sales commissions of a business's members and records their
 * payments. Salary rows hold the current terms, while payment rows are a growing log that also
 * decides from when commission is owed: a payment that includes it starts a new period. What is
 * owed is therefore worked out from the sales at each call and stored only as part of a payment.
 * The procedures check their parameters before they write, and the seeding functions at the end
 * write the same rows directly, without those checks.
 */
#include "support/backend/salary_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/procedure_support.h"
#include "support/backend/report_procedures.h"
#include "support/backend/test_backend.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

const QString kSalaries = QStringLiteral("member_salaries");
const QString kPayments = QStringLiteral("salary_payments");
constexpr int kNoteLimit = 200;

bool isCurrency(const QString& code) {
    return code == QLatin1String("CUP") || code == QLatin1String("USD") || code == QLatin1String("EUR");
}

bool isCadence(const QString& every) {
    return every == QLatin1String("weekly") || every == QLatin1String("biweekly") ||
           every == QLatin1String("monthly");
}

// Any cadence other than the first two counts as monthly, so check it with isCadence beforehand. A
// month on from 31 January is the last day of February, and the next step starts from that shorter
// day, giving 28 March after 28 February.
QDate oneCadenceAfter(const QDate& day, const QString& every) {
    if (every == QLatin1String("weekly"))
        return day.addDays(7);
    if (every == QLatin1String("biweekly"))
        return day.addDays(14);
    return day.addMonths(1);
}

// The date depends on the business's own time zone: at 02:00 UTC, a shop four hours behind is
// still on the previous day. Due dates are counted from this day.
QDate businessToday(TestBackend& backend, const QString& business) {
    return backend.clock().now().toTimeZone(businessClockZone(backend, business)).date();
}

// Anything that is not a readable ISO date and time gives an invalid QDateTime, which callers must
// test before comparing.
QDateTime instantOf(const Json& value) {
    return value.is_string()
               ? QDateTime::fromString(qstr(value.get<std::string>()), Qt::ISODateWithMs).toUTC()
               : QDateTime();
}

// A money or percentage parameter as the server's numeric columns take it: a JSON number only.
Decimal numberParam(const Json& params, const char* key, const char* code) {
    // A missing parameter reads as null and is refused like a text such as "12", with the code the
    // caller chose.
    const Json value = params.value(key, Json());
    if (!value.is_number())
        throw RpcError::business(QLatin1String(code));
    return decimalFromJson(value);
}

// Active members in table order, where a row without "is_active" counts as active. The pointers
// lead into the table itself, so don't add member rows while using them.
std::vector<Json*> membersOf(TestBackend& backend, const QString& business) {
    std::vector<Json*> members;
    for (Json& row : backend.table(QStringLiteral("business_members")))
        if (row.value("business_id", Json()) == sstr(business) && row.value("is_active", Json(true)) != false)
            members.push_back(&row);
    return members;
}

// Unlike membersOf, this ignores "is_active", so a deactivated member is still found and can have
// payments listed or recorded.
Json* memberRow(TestBackend& backend, const QString& business, const QString& user) {
    for (Json& row : backend.table(QStringLiteral("business_members")))
        if (row.value("business_id", Json()) == sstr(business) && row.value("user_id", Json()) == sstr(user))
            return &row;
    return nullptr;
}

void requireMemberOf(TestBackend& backend, const QString& business, const QString& user) {
    if (!memberRow(backend, business, user))
        throw RpcError::business(QStringLiteral("MEMBER_NOT_FOUND"), 404);
}

QString userOf(const Json& member) {
    return qstr(member.value("user_id", std::string()));
}

// Null when the member has neither a salary nor a commission yet. Reading goes through here so
// that a query never creates a row.
Json* salaryRow(TestBackend& backend, const QString& business, const QString& user) {
    for (Json& row : backend.table(kSalaries))
        if (row.value("business_id", Json()) == sstr(business) && row.value("user_id", Json()) == sstr(user))
            return &row;
    return nullptr;
}

// Creates the row on first use, with a null "pay_every" to mark that no salary is set. This lets a
// member have a commission percentage alone. The reference leads into the table, so use it before
// adding another salary row.
Json& salaryRowFor(TestBackend& backend, const QString& business, const QString& user) {
    if (Json* row = salaryRow(backend, business, user))
        return *row;
    Json& rows = backend.table(kSalaries);
    rows.push_back(Json{{"business_id", sstr(business)},
                        {"user_id", sstr(user)},
                        {"pay_every", nullptr},
                        {"amount", nullptr},
                        {"currency", "CUP"},
                        {"next_pay_date", nullptr},
                        {"note", nullptr},
                        {"commission_pct", 0}});
    return rows.back();
}

// Empty when the user has no profile or its name is not text.
QString nameOf(TestBackend& backend, const QString& user) {
    for (const Json& profile : backend.table(QStringLiteral("profiles")))
        if (profile.value("id", Json()) == sstr(user) && profile.value("full_name", Json()).is_string())
            return qstr(profile["full_name"].get<std::string>());
    return {};
}

Decimal percentOf(TestBackend& backend, const QString& business, const QString& user) {
    const Json* row = salaryRow(backend, business, user);
    // A member without a row earns 0 percent, so their owed commission comes out as 0 whatever
    // they sold.
    return row ? decimalFromJson(row->value("commission_pct", Json(0))) : Decimal(0);
}

// Since the last payment that included the commission, else since the member joined.
QDateTime commissionSince(TestBackend& backend, const QString& business, const QString& user) {
    QDateTime since;
    if (const Json* member = memberRow(backend, business, user))
        since = instantOf(member->value("created_at", Json()));
    // Without a readable joining date the period starts in 1970, which in practice takes in all
    // the member's sales.
    if (!since.isValid())
        since = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Keeps the latest instant found, so the order of the rows does not matter. Payments made
    // without the commission are passed over and leave its period open, so that commission stays
    // owed.
    for (const Json& payment : backend.table(kPayments))
        if (payment.value("business_id", Json()) == sstr(business) &&
            payment.value("user_id", Json()) == sstr(user) &&
            payment.value("include_commission", Json()) == true) {
            const QDateTime paid = instantOf(payment.value("paid_at", Json()));
            if (paid.isValid() && paid > since)
                since = paid;
        }
    return since;
}

Decimal owedCommission(TestBackend& backend, const QString& business, const QString& user) {
    // The end of the sales period is exclusive, so one millisecond is added to take in a sale
    // stamped at this very instant.
    const QDateTime now = backend.clock().now().toUTC();
    const std::map<QString, SellerTotals> sold =
        salesBySeller(backend, business, commissionSince(backend, business, user), now.addMSecs(1));
    const auto found = sold.find(user);
    if (found == sold.end())
        return Decimal(0);
    // Revenue of 49200 at 2.5 percent gives 1230.00. The percentage is the current one, so
    // changing it also changes what is owed for sales already made in the open period.
    return (found->second.revenue * percentOf(backend, business, user) / Decimal(100)).round(2);
}

// The business's current rate of `currency` (base-currency units per unit); none without a usable one.
std::optional<Decimal> rateOf(TestBackend& backend, const QString& business, const QString& currency) {
    std::optional<Decimal> rate;
    // The last matching row wins, as each one overwrites the rate before it; rows with a null rate
    // are skipped.
    for (const Json& row : backend.table(QStringLiteral("exchange_rates")))
        if (row.value("business_id", Json()) == sstr(business) &&
            row.value("currency_code", Json()) == sstr(currency) &&
            !row.value("cup_per_unit", Json()).is_null())
            rate = decimalFromJson(row["cup_per_unit"]);
    // A rate of 0 or less counts as no rate, which keeps converted from dividing by zero.
    if (rate && rate->sign() <= 0)
        return std::nullopt;
    return rate;
}

// Falls back to "CUP" when the settings name no base currency.
QString baseCurrencyOf(TestBackend& backend, const QString& business) {
    return qstr(businessSettings(backend, sstr(business)).value("base_currency", std::string("CUP")));
}

// The owed commission in `currency`, with the rate it took; none when there is no rate for it.
struct Converted {
    Decimal amount;
    Decimal rate;
};
std::optional<Converted> converted(TestBackend& backend, const QString& business, const Decimal& commission,
                                   const QString& currency) {
    // The base currency needs no row in the rates table: the amount passes unchanged, at a rate of
    // 1.
    if (currency == baseCurrencyOf(backend, business))
        return Converted{commission, Decimal(1)};
    const std::optional<Decimal> rate = rateOf(backend, business, currency);
    if (!rate)
        return std::nullopt;
    // Rates are base units per unit of currency, hence the division: 1230 at a rate of 410 gives
    // 3.00.
    return Converted{(commission / *rate).round(2), *rate};
}

// Negative once the day has passed: on the 10th, a date on the 12th gives 2 and one on the 8th
// gives -2.
int daysUntil(TestBackend& backend, const QString& business, const QDate& day) {
    return int(businessToday(backend, business).daysTo(day));
}

Json salaryFields(const Json* salary) {
    // "pay_every" alone tells whether a salary is set. A row made just for a commission holds the
    // currency "CUP", yet all five fields must come out null for it, as they do for a member
    // without a row.
    const bool set = salary && !salary->value("pay_every", Json()).is_null();
    return Json{{"pay_every", set ? (*salary)["pay_every"] : Json()},
                {"salary_amount", set ? (*salary)["amount"] : Json()},
                {"salary_currency", set ? (*salary)["currency"] : Json()},
                {"salary_note", set ? salary->value("note", Json()) : Json()},
                {"next_pay_date", set ? (*salary)["next_pay_date"] : Json()}};
}

Json paymentsOf(TestBackend& backend, const QString& business, const QString& user) {
    Json payments = Json::array();
    const Json& rows = backend.table(kPayments);
    // Payments are appended as they are made, so walking backwards gives the newest first without
    // comparing dates.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (row->value("business_id", Json()) == sstr(business) &&
            row->value("user_id", Json()) == sstr(user))
            payments.push_back(Json{{"amount", (*row)["amount"]},
                                    {"currency", (*row)["currency"]},
                                    {"commission_cup", (*row)["commission_cup"]},
                                    {"commission_rate", (*row)["commission_rate"]},
                                    {"commission_amount", (*row)["commission_amount"]},
                                    {"total_amount", (*row)["total_amount"]},
                                    {"paid_at", (*row)["paid_at"]},
                                    {"note", (*row)["note"]}});
    return payments;
}

Json salaryStatus(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    Json rows = Json::array();
    for (const Json* member : membersOf(server, business)) {
        const QString user = userOf(*member);
        const Json* salary = salaryRow(server, business, user);
        Json row{{"user_id", sstr(user)}, {"name", sstr(nameOf(server, user))}};
        row.update(salaryFields(salary));
        // Stays null for a member without a salary, as there is no date to count to.
        Json days;
        if (!row["next_pay_date"].is_null() && !row["pay_every"].is_null())
            days = daysUntil(server, business,
                             QDate::fromString(qstr(row["next_pay_date"].get<std::string>()), Qt::ISODate));
        row["days_until_due"] = days;
        // Given in the base currency and not converted, so a missing exchange rate can't make the
        // team list fail.
        row["owed_commission_cup"] = number(owedCommission(server, business, user));
        rows.push_back(std::move(row));
    }
    return rows;
}

Json salaryPaymentsList(const Json& params, const RequestContext& context) {
    const QString business = text(params, "p_business");
    const QString user = text(params, "p_user");
    requireMemberOf(context.backend, business, user);
    return paymentsOf(context.backend, business, user);
}

// Checks every parameter and the membership before salaryRowFor, which may add a row, so a refused
// call leaves the table as it was. The commission percentage in the same row is not touched.
Json setSalary(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    const QString user = text(params, "p_user");
    const Decimal amount = numberParam(params, "p_amount", "INVALID_AMOUNT");
    if (amount.isNegative())
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    const QString currency = text(params, "p_currency");
    if (!isCurrency(currency))
        throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
    const QString every = text(params, "p_every");
    if (!isCadence(every))
        throw RpcError::business(QStringLiteral("INVALID_CADENCE"));
    const Json nextDate = params.value("p_next_date", Json());
    QDate next;
    if (nextDate.is_null()) {
        // With a weekly salary set on the 10th, the first pay date is the 17th.
        next = oneCadenceAfter(businessToday(server, business), every);
    } else {
        // A value that is not text becomes an invalid date, so it raises the same INVALID_DATE as
        // text that does not read as one.
        next = nextDate.is_string() ? QDate::fromString(qstr(nextDate.get<std::string>()), Qt::ISODate)
                                    : QDate();
        if (!next.isValid())
            throw RpcError::business(QStringLiteral("INVALID_DATE"));
    }
    const Json note = optionalText(params, "p_note", kNoteLimit, "TEXT_TOO_LONG");
    requireMemberOf(server, business, user);
    Json& row = salaryRowFor(server, business, user);
    row["pay_every"] = sstr(every);
    row["amount"] = number(amount);
    row["currency"] = sstr(currency);
    row["next_pay_date"] = sstr(next.toString(Qt::ISODate));
    row["note"] = note;
    return nullptr;
}

// Works in a fixed order: check the parameters, work out the commission, then move the pay date
// and add the payment. Both writes come after the last business error, so a payment refused for a
// missing salary or rate changes nothing.
Json paySalary(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    const QString user = text(params, "p_user");
    requireMemberOf(server, business, user);
    const Decimal amount = numberParam(params, "p_amount", "INVALID_AMOUNT");
    const Json totalGiven = params.value("p_total", Json());
    // A null or absent total means that it is to be worked out below; a total of 0 is a real value
    // and is kept.
    const std::optional<Decimal> total =
        totalGiven.is_null() ? std::nullopt : std::optional(numberParam(params, "p_total", "INVALID_AMOUNT"));
    if (amount.isNegative() || (total && total->isNegative()))
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    const QString currency = text(params, "p_currency");
    if (!isCurrency(currency))
        throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
    // The flag must be given as true or false. A missing one is refused and not read as false,
    // since it decides whether the commission period restarts.
    const Json include = params.value("p_include_commission", Json());
    if (!include.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_VALUE"));
    const Json note = optionalText(params, "p_note", kNoteLimit, "TEXT_TOO_LONG");
    Json* salary = salaryRow(server, business, user);
    // A row may exist for the commission alone, so its presence does not prove that a salary is
    // set.
    if (!salary || salary->value("pay_every", Json()).is_null())
        throw RpcError::business(QStringLiteral("SALARY_NOT_SET"));

    // Must be worked out before the payment is added: a payment including the commission moves the
    // start of the period to now, which would leave the earlier sales out.
    const Decimal owed = include.get<bool>() ? owedCommission(server, business, user) : Decimal(0);
    Json rate;
    Decimal commission(0);
    // With nothing owed no rate is needed, so a missing one does not block the payment, and the
    // recorded rate stays null.
    if (owed.sign() > 0) {
        const std::optional<Converted> conversion = converted(server, business, owed, currency);
        if (!conversion)
            throw RpcError::business(QStringLiteral("RATE_MISSING"));
        commission = conversion->amount;
        rate = number(conversion->rate);
    }
    // A given total replaces the sum but not its parts. A salary of 40 with a commission of 3
    // records 43, or 45 if that total was given, while "amount" and "commission_amount" remain 40
    // and 3.
    const Decimal handed = total.value_or(amount + commission);
    const QString every = qstr((*salary)["pay_every"].get<std::string>());
    const QDate current = QDate::fromString(qstr(salary->value("next_pay_date", std::string())), Qt::ISODate);
    // Counts from the date that was due and not from today, so paying late does not shift the
    // schedule: a weekly salary due on the 1st and paid on the 5th is next due on the 8th. Today
    // is used only if the stored date does not read.
    const QDate next = oneCadenceAfter(current.isValid() ? current : businessToday(server, business), every);
    (*salary)["next_pay_date"] = sstr(next.toString(Qt::ISODate));
    // "commission_cup" keeps the owed sum before conversion, next to the rate and the converted
    // amount, so the payment still explains itself after rates change. "include_commission" is
    // stored as given, so a payment that included a commission of 0 restarts the period too.
    server.table(kPayments).push_back(Json{{"id", params["p_id"]},
                                           {"business_id", sstr(business)},
                                           {"user_id", sstr(user)},
                                           {"amount", number(amount)},
                                           {"currency", sstr(currency)},
                                           {"commission_cup", number(owed)},
                                           {"commission_rate", rate},
                                           {"commission_amount", number(commission)},
                                           {"total_amount", number(handed)},
                                           {"include_commission", include},
                                           {"paid_at", nowIso(server)},
                                           {"note", note},
                                           {"paid_by", sstr(context.userId)}});
    return Json{{"next_pay_date", sstr(next.toString(Qt::ISODate))},
                {"amount", number(amount)},
                {"total_amount", number(handed)},
                {"currency", sstr(currency)}};
}

// The member is taken from the caller's context and not from a parameter, so nobody can ask for
// another member's salary here.
Json mySalary(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    const QString user = context.userId;
    const Json* salary = salaryRow(server, business, user);
    Json answer = salaryFields(salary);
    const QString base = baseCurrencyOf(server, business);
    const Decimal owed = owedCommission(server, business, user);
    answer["base_currency"] = sstr(base);
    answer["commission_cup"] = number(owed);
    answer["commission_pct"] = number(percentOf(server, business, user));
    // Without a salary there is no currency of its own, so the commission is shown in the base
    // currency, where no rate is needed.
    const QString currency =
        answer["salary_currency"].is_string() ? qstr(answer["salary_currency"].get<std::string>()) : base;
    const std::optional<Converted> conversion = converted(server, business, owed, currency);
    // A missing rate gives null here, where pay_salary raises RATE_MISSING: the caller can still
    // see the rest, including the commission in the base currency.
    answer["commission_amount"] = conversion ? number(conversion->amount) : Json();
    answer["payments"] = paymentsOf(server, business, user);
    return answer;
}

// Starts from the members and looks up their sales, so a seller who sold nothing still gets a row,
// and sales by people no longer active are left out. It does not look at payments: the commission
// covers the whole period asked for, whether or not it was paid.
Json commissionReport(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    const auto [from, to] = periodParams(params);
    const std::map<QString, SellerTotals> sold = salesBySeller(server, business, from, to);
    Json rows = Json::array();
    for (const Json* member : membersOf(server, business)) {
        // Administrators are left out even if they made sales in the period.
        if (member->value("role", Json()) == "admin")
            continue;
        const QString user = userOf(*member);
        const auto found = sold.find(user);
        const SellerTotals totals = found == sold.end() ? SellerTotals{} : found->second;
        // The percentage is today's, even for a past period, as no earlier percentages are kept.
        const Decimal percent = percentOf(server, business, user);
        rows.push_back(Json{{"user_id", sstr(user)},
                            {"name", sstr(nameOf(server, user))},
                            {"sales_count", totals.salesCount},
                            {"revenue_cup", number(totals.revenue)},
                            {"commission_pct", number(percent)},
                            {"commission_cup", number((totals.revenue * percent / Decimal(100)).round(2))}});
    }
    return rows;
}

Json setCommission(const Json& params, const RequestContext& context) {
    const Decimal percent = numberParam(params, "p_pct", "INVALID_PERCENT");
    // Both ends are allowed: 0 stops the commission and 50 is the most accepted.
    if (percent.isNegative() || percent > Decimal(50))
        throw RpcError::business(QStringLiteral("INVALID_PERCENT"));
    const QString business = text(params, "p_business");
    const QString user = text(params, "p_user");
    requireMemberOf(context.backend, business, user);
    // Creates the row if the member has none, which leaves their salary unset.
    salaryRowFor(context.backend, business, user)["commission_pct"] = number(percent);
    return nullptr;
}

} // namespace

// Registers each procedure with the parameter names it accepts. The ones that read or change the
// team's pay are limited to administrators; my_salary states no access level and takes the default
// of registerProcedure.
void installSalaryProcedures(TestBackend& backend) {
    backend.table(kSalaries);
    backend.table(kPayments);
    KeyStore keys;
    backend.registerProcedure(QStringLiteral("salary_status"), ProcedureParams{{"p_business"}}, salaryStatus,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("salary_payments_list"),
                              ProcedureParams{{"p_business", "p_user"}}, salaryPaymentsList, Access::Admin);
    backend.registerProcedure(QStringLiteral("set_salary"),
                              ProcedureParams{{"p_business", "p_user", "p_amount", "p_currency", "p_every",
                                               "p_next_date", "p_note"}},
                              setSalary, Access::Admin);
    // The one procedure wrapped by key, because running it twice would record a second payment and
    // move the pay date again. Sending the same "p_id" again gets the first answer back.
    backend.registerProcedure(QStringLiteral("pay_salary"),
                              ProcedureParams{{"p_business", "p_id", "p_user", "p_amount", "p_currency",
                                               "p_note", "p_include_commission", "p_total"}},
                              keys.wrap(QStringLiteral("pay_salary"), "p_id", paySalary), Access::Admin);
    backend.registerProcedure(QStringLiteral("my_salary"), ProcedureParams{{"p_business"}}, mySalary);
    backend.registerProcedure(QStringLiteral("commission_report"),
                              ProcedureParams{{"p_business", "p_from", "p_to"}}, commissionReport,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_commission"),
                              ProcedureParams{{"p_business", "p_user", "p_pct"}}, setCommission,
                              Access::Admin);
}

// Needs both demo sellers to exist already; if either is missing it adds nothing, not even the
// other one's salary. Dates are counted from the backend's clock, so the days until due come out
// as 1 and 4 whenever it is seeded.
void seedDemoSalaries(TestBackend& backend, const DemoShop& shop) {
    const QDate today = businessToday(backend, shop.businessId);
    const std::optional<QString> luis = backend.userIdByEmail(QStringLiteral("luis@verallo.test"));
    const std::optional<QString> yudith = backend.userIdByEmail(QStringLiteral("yudith@verallo.test"));
    if (!luis || !yudith)
        return;
    setMemberSalary(backend, shop.businessId, *luis, 12000, "CUP", "monthly", today.addDays(1),
                    "Se le paga en efectivo");
    setMemberCommission(backend, shop.businessId, *luis, 5);
    setMemberSalary(backend, shop.businessId, *yudith, 40, "USD", "weekly", today.addDays(4));
    setMemberCommission(backend, shop.businessId, *yudith, Json(2.5));
    // As this payment includes the commission, the weekly-paid seller is owed only for sales of
    // the last three days, while the other seller's period still runs from joining.
    const QDateTime paid = backend.clock().now().toUTC().addDays(-3);
    // The figures must agree with what pay_salary would record: 1230 / 410 = 3, and 40 + 3 = 43.
    backend.table(kPayments).push_back(Json{{"id", newId()},
                                            {"business_id", sstr(shop.businessId)},
                                            {"user_id", sstr(*yudith)},
                                            {"amount", 40},
                                            {"currency", "USD"},
                                            {"commission_cup", 1230},
                                            {"commission_rate", 410},
                                            {"commission_amount", 3},
                                            {"total_amount", 43},
                                            {"include_commission", true},
                                            {"paid_at", sstr(paid.toString(Qt::ISODateWithMs))},
                                            {"note", "Semana del lunes"},
                                            {"paid_by", sstr(shop.userId)}});
}

// Overwrites the five salary fields and keeps the commission percentage. Nothing is checked,
// neither the membership nor the values, so pass a known currency and cadence: pay_salary later
// treats an unknown cadence as monthly.
void setMemberSalary(TestBackend& backend, const QString& businessId, const QString& userId,
                     const Json& amount, const char* currency, const char* every, const QDate& nextPayDate,
                     const char* note) {
    Json& row = salaryRowFor(backend, businessId, userId);
    row["pay_every"] = every;
    row["amount"] = amount;
    row["currency"] = currency;
    row["next_pay_date"] = sstr(nextPayDate.toString(Qt::ISODate));
    // The null pointer is tested first because a JSON text can't be built from one.
    row["note"] = note ? Json(note) : Json();
}

// Works before or after setMemberSalary, since each writes its own fields of the shared row. The
// value is stored as given, without the 0 to 50 check of set_commission.
void setMemberCommission(TestBackend& backend, const QString& businessId, const QString& userId,
                         const Json& percent) {
    salaryRowFor(backend, businessId, userId)["commission_pct"] = percent;
}

} // namespace verallo
