/*
 * Records and corrects a business's expenses and fills the demo shop with a made-up history of
 * them. saveExpense serves the registered procedure and checks every field before it touches the
 * table, so a refused call changes nothing. addExpense writes a row straight into the table
 * without those checks, and seedDemoFigures builds its expenses through it. Both ways write the
 * same ten columns that declareExpensesTable declares, so a new column has to be added in all
 * three places.
 */
#include "support/backend/expense_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/demo_shop.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QRandomGenerator>
#include <QTimeZone>

namespace verallo {

namespace {

using namespace procedures;

// Matched exactly, capitals included, so "Otros" is refused. seedDemoFigures repeats these ids as
// literals and has to follow a change here.
const char* const kCategories[] = {"mercancia", "transporte", "servicios", "alquiler", "otros"};
constexpr int kDescriptionMax = 200;
constexpr int kNotesMax = 500;

bool knownCategory(const QString& id) {
    for (const char* category : kCategories)
        if (id == QLatin1String(category))
            return true;
    return false;
}

Json saveExpense(const Json& params, const RequestContext& context) {
    requireAdmin(params, context);
    const QString business = text(params, "p_business");
    const QString category = text(params, "p_category");
    if (!knownCategory(category))
        throw RpcError::business(QStringLiteral("INVALID_CATEGORY"));
    // Trimmed before it is measured: spaces alone count as empty, spaces around the text do not
    // use up the limit, and the trimmed text is what gets stored.
    const QString description = text(params, "p_description").trimmed();
    if (description.isEmpty() || description.size() > kDescriptionMax)
        throw RpcError::business(QStringLiteral("INVALID_DESCRIPTION"));
    Decimal amount;
    try {
        // Whatever the conversion throws is turned into the same business error as an amount out
        // of range, so the caller has one code to handle.
        amount = decimalFromJson(params.value("p_amount", Json()));
    } catch (const std::exception&) {
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    }
    // An amount has at most 2 decimals when rounding to 2 leaves it as it was: 12.50 passes, while
    // 12.505 differs from its rounded value and is refused.
    if (amount <= Decimal(0) || amount.round(2) != amount)
        throw RpcError::business(QStringLiteral("INVALID_AMOUNT"));
    const QString currency = text(params, "p_currency");
    if (currency != QLatin1String("CUP") && currency != QLatin1String("USD"))
        throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
    const QString dayText = text(params, "p_expense_date");
    // Parsing only proves that the day exists, so 2026-02-30 is refused. The text itself is
    // stored, in the same form addExpense writes.
    const QDate day = QDate::fromString(dayText, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw RpcError::business(QStringLiteral("INVALID_DATE"));
    const Json notes = optionalText(params, "p_notes", kNotesMax, "TEXT_TOO_LONG");
    // The fields a new expense and a corrected one have in common. The id, the business and the
    // creation stamp stay out of it, so that a correction cannot change them.
    const Json changes{{"category", sstr(category)},    {"description", sstr(description)},
                       {"amount", number(amount)},      {"currency", sstr(currency)},
                       {"expense_date", sstr(dayText)}, {"notes", notes}};

    const Json id = params.value("p_id", Json());
    if (!id.is_null()) {
        // The lookup takes the business along with the id. An id that is not a string skips it and
        // ends as EXPENSE_NOT_FOUND, like an unknown one.
        Json* row = id.is_string() ? businessRow(context.backend, QStringLiteral("expenses"), business,
                                                 qstr(id.get<std::string>()))
                                   : nullptr;
        if (!row)
            throw RpcError::business(QStringLiteral("EXPENSE_NOT_FOUND"));
        // The pointer leads into the table, so this changes the stored row itself. Null notes
        // overwrite the earlier ones.
        row->update(changes);
        return Json{{"id", id}};
    }
    Json row{{"id", newId()}, {"business_id", sstr(business)}};
    row.update(changes);
    row["created_at"] = nowIso(context.backend);
    row["created_by"] = sstr(context.userId);
    context.backend.table(QStringLiteral("expenses")).push_back(row);
    return Json{{"id", row["id"]}};
}

} // namespace

void declareExpensesTable(TestBackend& backend) {
    backend.table(QStringLiteral("expenses"));
    backend.declareColumns(QStringLiteral("expenses"),
                           {"id", "business_id", "category", "description", "amount", "currency",
                            "expense_date", "notes", "created_at", "created_by"});
}

void installExpenseProcedures(TestBackend& backend) {
    declareExpensesTable(backend);
    // No access level is passed here: saveExpense does the administrator check itself, as its
    // first step.
    backend.registerProcedure(QStringLiteral("save_expense"),
                              ProcedureParams{{"p_business", "p_id", "p_category", "p_description",
                                               "p_amount", "p_currency", "p_expense_date", "p_notes"}},
                              saveExpense);
}

// The amount is JSON text, so "8000" is stored as a number and "8,000" throws. Nothing checks the
// category or the currency here; the caller passes valid ones. The row has no author, so
// "created_by" stays null.
QString addExpense(TestBackend& backend, const QString& businessId, const char* category,
                   const char* description, const char* amount, const char* currency, const QDate& day,
                   const QDateTime& createdAt) {
    const std::string id = newId();
    backend.table(QStringLiteral("expenses"))
        .push_back(Json{{"id", id},
                        {"business_id", sstr(businessId)},
                        {"category", category},
                        {"description", description},
                        {"amount", Json::parse(amount)},
                        {"currency", currency},
                        {"expense_date", sstr(day.toString(Qt::ISODate))},
                        {"notes", nullptr},
                        {"created_at", sstr(createdAt.toUTC().toString(Qt::ISODateWithMs))},
                        {"created_by", nullptr}});
    return qstr(id);
}

// Meant to run once per shop: a second run leaves the costs alone, since they are no longer null,
// but adds all the expenses again.
void seedDemoFigures(TestBackend& backend, const DemoShop& shop, const QDateTime& now, int days) {
    // A missing cost counts like a null one. A price of 100 gives 200 / 3 = 66.67, rounded to a
    // cost of 67.
    for (Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(shop.businessId) &&
            product.value("cost_cup", Json()).is_null())
            product["cost_cup"] =
                number((decimalFromJson(product.value("price_cup", Json(0))) * 2 / 3).round(0));

    // Fixed seed: every start shows the same year.
    QRandomGenerator random(20260301);
    // The calendar day in Havana, not in UTC: at 02:00 UTC on 2 March it is still 1 March there.
    const QDate today = now.toTimeZone(QTimeZone("America/Havana")).date();
    // Hours from 13 to 18 UTC fall between morning and afternoon in Havana, so the creation time
    // lies on the same local day as the expense.
    const auto at = [](const QDate& day, int hour) { return QDateTime(day, QTime(hour, 0), Qt::UTC); };
    const char* const goods[] = {"Refrescos y cervezas del mayorista", "Arroz y frijoles",
                                 "Aceite y detergente", "Surtido de la semana"};
    const char* const rides[] = {"Flete del almacén", "Taxi al mercado", "Triciclo con la mercancía"};
    const char* const others[] = {"Bolsas y papel", "Arreglo del refrigerador", "Pintura del mostrador"};
    // Runs from the oldest day to today, both included, so 365 gives 366 days. All draws come from
    // one generator, so adding or removing one changes those after it.
    for (int back = days; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        if (day.day() == 1)
            addExpense(backend, shop.businessId, "alquiler", "Alquiler del local", "8000", "CUP", day,
                       at(day, 13));
        // From 1200 to 2099, since bounded(900) stops at 899.
        if (day.day() == 5)
            addExpense(backend, shop.businessId, "servicios", "Corriente del mes",
                       qPrintable(QString::number(1200 + random.bounded(900))), "CUP", day, at(day, 14));
        // Counted back from today, so today itself (back = 0) has a purchase, of 15000 to 39500 in
        // steps of 500.
        if (back % 9 == 0)
            addExpense(backend, shop.businessId, "mercancia", goods[random.bounded(4)],
                       qPrintable(QString::number(15000 + 500 * random.bounded(50))), "CUP", day,
                       at(day, 15));
        // Tuesday and Friday, as Qt counts Monday as 1.
        if (day.dayOfWeek() == 2 || day.dayOfWeek() == 5)
            addExpense(backend, shop.businessId, "transporte", rides[random.bounded(3)],
                       qPrintable(QString::number(250 + 50 * random.bounded(12))), "CUP", day, at(day, 16));
        // Drawn on every day, and true for one in twenty on average.
        if (random.bounded(20) == 0)
            addExpense(backend, shop.businessId, "otros", others[random.bounded(3)],
                       qPrintable(QString::number(300 + 100 * random.bounded(20))), "CUP", day, at(day, 17));
        // The 20th of March, June, September and December.
        if (day.day() == 20 && day.month() % 3 == 0)
            addExpense(backend, shop.businessId, "transporte", "Flete de la importación", "40", "USD", day,
                       at(day, 18));
    }
}

} // namespace verallo
