#pragma once

#include "core/json/json.h"

#include <QDate>
#include <QString>

namespace verallo {

class TestBackend;

// The team's salaries and commissions, kept in "member_salaries" (one row per member: the fixed salary and
// the commission percentage) and "salary_payments"; only the administrators read those tables.
//   "salary_status"        {p_business} (administrators): every active member in the members' order, with
//                          "user_id", "name", "pay_every", "salary_amount", "salary_currency", "salary_note",
//                          "next_pay_date", "days_until_due" (from the business's today) and
//                          "owed_commission_cup";
//   "salary_payments_list" {p_business, p_user} (administrators): the member's payments, newest first;
//   "set_salary"           {p_business, p_user, p_amount, p_currency, p_every, p_next_date, p_note}
//                          (administrators): a JSON number of 0 or more (INVALID_AMOUNT), "CUP", "USD" or
//                          "EUR" (INVALID_CURRENCY), "weekly", "biweekly" or "monthly" (INVALID_CADENCE), a
//                          date or null, which counts one cadence from today (INVALID_DATE), a note of at
//                          most 200 characters (TEXT_TOO_LONG);
//   "pay_salary"           {p_business, p_id, p_user, p_amount, p_currency, p_note, p_include_commission,
//                          p_total} (administrators), once per p_id (a repeated id answers the first
//                          answer and records nothing): SALARY_NOT_SET without a salary; the owed commission
//                          when included, converted at the business's rate of the currency (RATE_MISSING
//                          without one); the total given, or the salary plus the converted commission; moves
//                          the next pay date one cadence on and answers {"next_pay_date", "amount",
//                          "total_amount", "currency"};
//   "my_salary"            {p_business} (members): the caller's own salary, commission and payments;
//   "commission_report"    {p_business, p_from, p_to} (administrators): per seller, "user_id", "name",
//                          "sales_count", "revenue_cup", "commission_pct", "commission_cup" of the completed
//                          sales of [p_from, p_to), net of returns (INVALID_PERIOD for bounds that do not
//                          read or run backwards);
//   "set_commission"       {p_business, p_user, p_pct} (administrators): a JSON number from 0 to 50
//                          (INVALID_PERCENT).
// The commission owed is the percentage of the member's sales since the last payment that included it (or
// since they joined). MEMBER_NOT_FOUND for a user who is not a member of the business.
void installSalaryProcedures(TestBackend& backend);

struct DemoShop;
// The demo shop's team: the two sellers with a monthly and a weekly salary (one of them due tomorrow) and a
// commission each, and a payment already made to one of them.
void seedDemoSalaries(TestBackend& backend, const DemoShop& shop);

// Sets `userId`'s salary in `businessId` as "set_salary" would, with its next pay date.
void setMemberSalary(TestBackend& backend, const QString& businessId, const QString& userId,
                     const Json& amount, const char* currency, const char* every, const QDate& nextPayDate,
                     const char* note = nullptr);
// Sets `userId`'s commission percentage in `businessId`.
void setMemberCommission(TestBackend& backend, const QString& businessId, const QString& userId,
                         const Json& percent);

} // namespace verallo
