#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace verallo {

// What an expense is spent on: one of a fixed list. The icon is a code point of the icon font, the colour
// an RGB value.
struct ExpenseCategory {
    QString id;
    QString label;
    char32_t icon = 0;
    quint32 colour = 0;

    // The five, in the order the form and the list show them: "mercancia", "transporte", "servicios",
    // "alquiler", "otros".
    static const QList<ExpenseCategory>& all();
    // The category `id`, or the last one ("otros") for an id that is none of them.
    static const ExpenseCategory& of(const QString& id);

    bool operator==(const ExpenseCategory& other) const = default;
};

// A new expense's category until the user picks another; its goods count as cost when they are sold.
inline const QString kGoodsCategory = QStringLiteral("mercancia");

// One recorded expense, as the table "expenses" holds it.
struct Expense {
    QString id;
    QString category;
    QString description;
    Decimal amount;
    // "CUP" or "USD".
    QString currency;
    QDate date;
    std::optional<QString> notes;

    // FormatException when a required key is missing or unreadable ("id", "category", "description",
    // "amount", "currency", "expense_date" as yyyy-MM-dd); "notes" may be missing or null.
    static Expense fromJson(const Json& row);

    bool isUsd() const { return currency == QLatin1String("USD"); }

    bool operator==(const Expense& other) const = default;
};

// Every row of a read, in its order; one that does not read fails the whole list (FormatException).
QList<Expense> expensesFromRows(const Json& rows);

} // namespace verallo
