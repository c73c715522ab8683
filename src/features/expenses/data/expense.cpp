/*
 * Defines the fixed expense categories and turns the server's expense rows into typed values.
 * Reading is strict: a required field that is missing or unreadable raises, and one such row stops
 * the whole list, so a partial list is not returned.
 */
#include "features/expenses/data/expense.h"

#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"

namespace verallo {

namespace {

const QString kWhat = QStringLiteral("An expense");

} // namespace

// The list is built on the first call and lives until the program ends, which lets `of` return
// references into it. "otros" must stay last, because `of` falls back to the last entry.
const QList<ExpenseCategory>& ExpenseCategory::all() {
    static const QList<ExpenseCategory> categories{
        {QStringLiteral("mercancia"), QStringLiteral("Compra de mercancía"), 0xE07D, 0xFF0A6CFF},
        {QStringLiteral("transporte"), QStringLiteral("Transporte"), 0xE092, 0xFFFF9500},
        {QStringLiteral("servicios"), QStringLiteral("Servicios"), 0xE051, 0xFF34C759},
        {QStringLiteral("alquiler"), QStringLiteral("Alquiler"), 0xE049, 0xFF5856D6},
        {QStringLiteral("otros"), QStringLiteral("Otros"), 0xE033, 0xFF8E8E93},
    };
    return categories;
}

const ExpenseCategory& ExpenseCategory::of(const QString& id) {
    const QList<ExpenseCategory>& categories = all();
    for (const ExpenseCategory& category : categories)
        if (category.id == id)
            return category;
    return categories.last();
}

// The category is not checked against the fixed list: an unknown id is kept as it came, and
// `ExpenseCategory::of` shows it as "otros".
Expense Expense::fromJson(const Json& row) {
    if (!row.is_object())
        throw FormatException(QStringLiteral("An expense row is not an object"));
    Expense read;
    read.id = requiredText(row, "id", kWhat);
    read.category = requiredText(row, "category", kWhat);
    read.description = requiredText(row, "description", kWhat);
    const Json amount = row.value("amount", Json());
    // Missing and null are both refused here, before parsing, because the money parser reads null
    // as 0 and the expense would appear to cost nothing.
    if (amount.is_null())
        throw FormatException(QStringLiteral("An expense without an \"amount\""));
    read.amount = Money::parse(amount);
    read.currency = requiredText(row, "currency", kWhat);
    read.date = QDate::fromString(requiredText(row, "expense_date", kWhat), Qt::ISODate);
    // Text in the right form can still be no real day: "2025-02-30" gives an invalid date and is
    // refused.
    if (!read.date.isValid())
        throw FormatException(QStringLiteral("An expense whose \"expense_date\" is not a date"));
    // Missing or null leaves the notes unset, while an empty text is kept as an empty text.
    const Json notes = row.value("notes", Json());
    if (notes.is_string())
        read.notes = qstr(notes.get<std::string>());
    else if (!notes.is_null())
        throw FormatException(QStringLiteral("An expense whose \"notes\" are not text"));
    return read;
}

QList<Expense> expensesFromRows(const Json& rows) {
    if (!rows.is_array())
        throw FormatException(QStringLiteral("The expenses read is not a list"));
    QList<Expense> expenses;
    expenses.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        expenses.append(Expense::fromJson(row));
    return expenses;
}

} // namespace verallo
