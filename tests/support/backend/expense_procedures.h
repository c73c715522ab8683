#pragma once

#include <QDateTime>
#include <QString>

namespace verallo {

class TestBackend;
struct DemoShop;

// The table "expenses" (id, business_id, category, description, amount, currency, expense_date, notes,
// created_at, created_by) and "save_expense" {p_business, p_id, p_category, p_description, p_amount,
// p_currency, p_expense_date, p_notes}, for administrators only (ADMIN_REQUIRED; NOT_A_MEMBER for
// outsiders): a null p_id records a new expense, another corrects that expense of the business
// (EXPENSE_NOT_FOUND otherwise). Refused: a category that is none of the five (INVALID_CATEGORY), a blank
// description or one over 200 characters (INVALID_DESCRIPTION), an amount that is not above 0 or has more
// than 2 decimals (INVALID_AMOUNT), a currency other than "CUP" and "USD" (INVALID_CURRENCY), a date that is
// not yyyy-MM-dd (INVALID_DATE), notes over 500 characters (TEXT_TOO_LONG). Answers {"id"}.
void installExpenseProcedures(TestBackend& backend);

// The table alone, which the reports read whether or not the procedure is there.
void declareExpensesTable(TestBackend& backend);

// Adds one expense of the shop straight into the table; gives its id.
QString addExpense(TestBackend& backend, const QString& businessId, const char* category,
                   const char* description, const char* amount, const char* currency, const QDate& day,
                   const QDateTime& createdAt);

// The demo shop's year: its products' costs (where they have none, about two thirds of the price, so the
// figures show a profit) and the year of expenses before `now`: the rent and the power bill each month,
// goods bought every few days, transport, now and then something else and a freight paid in dollars.
void seedDemoFigures(TestBackend& backend, const DemoShop& shop, const QDateTime& now, int days = 365);

} // namespace verallo
