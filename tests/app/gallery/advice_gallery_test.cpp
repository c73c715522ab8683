/*
 * Takes pictures of the price protection, assistant and day screens in their filled, empty and
 * failed states. Each shot builds a container whose providers are overridden with the sample data
 * below, then hands it to shootPage with a file name, a size and a function that creates the
 * screen. Failed states use providers that throw, so the screen meets a real error and not just
 * missing data. All shots share the fixed time kNow.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "core/async/fire_and_forget.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "features/advice/data/assistant_data.h"
#include "features/advice/data/brief.h"
#include "features/advice/data/price_risk.h"
#include "features/advice/ui/assistant_screen.h"
#include "features/advice/ui/my_day_screen.h"
#include "features/advice/ui/price_protection_screen.h"
#include "features/dashboard/dashboard_services.h"
#include "features/sales/data/receivables.h"
#include "features/team/data/risk_alerts.h"
#include "features/team/data/salary_data.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Used both as the time given to the gallery base and as the date of the sample debts, so those
// debts date from the very moment shown.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);

// Amounts are parsed from text so that values such as 0.0909 stay exact decimals and don't pass
// through a double.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The figures in a row agree with each other, and an edit should keep it so. In the first row (990
// - 900) / 990 = 0.0909, and 900 / (1 - 0.285) = 1258.7, rounded up to 1259. The second row has a
// very long name to show how the layout copes with it.
QList<PriceRiskRow> atRisk() {
    return {PriceRiskRow{"p-1", u("Aceite vegetal 1 L"), d("990"), d("900"), d("0.0909"), d("0.285"),
                         d("1259"), d("0.125")},
            PriceRiskRow{"p-2", u("Detergente en polvo 500 g con un nombre muy largo para el renglón"),
                         d("560"), d("520"), d("0.0714"), d("0.3"), d("743"), d("0.125")},
            PriceRiskRow{"p-3", u("Frijoles negros"), d("450"), d("430"), d("0.0444"), d("0.255"), d("578"),
                         d("0.125")}};
}

// The first rows cover a zero in either of two amounts and a missing last value; the seven added
// below make the list long, ten rows in all.
QList<RestockSuggestion> restock() {
    QList<RestockSuggestion> rows{{u("Arroz"), d("20"), u("kg"), d("3"), d("2.5")},
                                  {u("Aceite vegetal 1 L"), d("12"), u("unidad"), Decimal(0), d("1")},
                                  {u("Frijoles negros"), Decimal(0), u("kg"), d("4"), std::nullopt}};
    for (int i = 1; i <= 7; ++i)
        rows.append({u("Refresco ") + QString::number(i), d("24"), u("unidad"), d("6"), d("4")});
    return rows;
}

QList<SalesPattern> patterns() {
    QList<SalesPattern> rows;
    const int hours[][2] = {{9, 14}, {12, 22}, {18, 31}, {20, 9}};
    for (const auto& [hour, count] : hours)
        rows.append({PatternKind::Hour, hour, count});
    const int days[] = {12, 9, 15, 11, 24, 30, 6};
    // Weekdays count from 1 while the array starts at 0, hence day - 1.
    for (int day = 1; day <= 7; ++day)
        rows.append({PatternKind::Weekday, day, days[day - 1]});
    return rows;
}

// Two debts of 1250 and 480. Their sum, 1730, and their count are repeated by hand in the brief of
// the MyDay test, so change them together. The total also forms the id, such as "s-1250", which
// keeps the ids distinct.
Receivables owed() {
    Receivables list;
    for (const char* total : {"1250", "480"})
        list.rows.append(Receivable{u("s-") + QLatin1String(total), 10, kNow, d(total), {}, u("u-1"), {}});
    return list;
}

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the task and surfaces when the task is awaited; without that line it would be
// thrown straight out of the call. T must be default constructible.
template <typename T> QCoro::Task<T> failing(Ref&) {
    throw FormatException(QStringLiteral("gallery: no connection"));
    co_return T{};
}

class AdviceGallery : public ScreenGallery {
protected:
    AdviceGallery() : ScreenGallery(kNow) {}
};

} // namespace

TEST_F(AdviceGallery, PriceProtection) {
    const auto make = [](ProviderContainer& container) { return new PriceProtectionScreen(container); };
    shootPage(containerOver(true, {priceRiskProvider.overrideWithValue(atRisk())}), u("advice-prices"),
              QSize(420, 900), make);
    shootPage(containerOver(true, {priceRiskProvider.overrideWithValue({})}), u("advice-prices-empty"),
              QSize(420, 800), make);
    // The override here is a function, not a value, so the error arises when the provider is
    // evaluated.
    shootPage(containerOver(true, {priceRiskProvider.overrideWith(failing<QList<PriceRiskRow>>)}),
              u("advice-prices-failed"), QSize(420, 700), make);
    shootPage(containerOver(true, {priceRiskProvider.overrideWithValue(atRisk())}), u("advice-prices-edit"),
              QSize(420, 900), make, [](QWidget* page, ProviderContainer&) -> SoftDialog* {
                  // The cast holds because make, passed to the same call, creates exactly this
                  // type.
                  auto* screen = static_cast<PriceProtectionScreen*>(page);
                  // The task is started without being awaited. It runs at once up to its first
                  // suspension, so the dialog can be fetched on the next line while the edit is
                  // still open.
                  fireAndForget(screen->edit(0), lcApp(), QStringLiteral("editing a price"));
                  return screen->editDialog();
              });
}

TEST_F(AdviceGallery, Assistant) {
    const auto make = [](ProviderContainer& container) { return new AssistantScreen(container); };
    shootPage(containerOver(true, {todaySummaryProvider.overrideWithValue(TodaySummary{14, d("18450"), {}}),
                                   restockProvider.overrideWithValue(restock()),
                                   slowProvider.overrideWithValue(
                                       {SlowMover{u("Ron añejo 700 ml"), d("6"), u("unidad"), d("7200")},
                                        SlowMover{u("Vino tinto"), d("2.5"), u("L"), d("1800")}}),
                                   patternsProvider.overrideWithValue(patterns()),
                                   receivablesProvider.overrideWithValue(owed())}),
              u("advice-assistant"), QSize(420, 2000), make);
    // Empty lists and a default summary are successful answers with nothing in them, unlike the
    // next shot.
    shootPage(containerOver(true, {todaySummaryProvider.overrideWithValue(TodaySummary{}),
                                   restockProvider.overrideWithValue({}), slowProvider.overrideWithValue({}),
                                   patternsProvider.overrideWithValue({}),
                                   receivablesProvider.overrideWithValue(Receivables{})}),
              u("advice-assistant-empty"), QSize(420, 1100), make);
    // Today's summary is given as no value, while the other four providers throw.
    shootPage(containerOver(true, {todaySummaryProvider.overrideWithValue(std::nullopt),
                                   restockProvider.overrideWith(failing<QList<RestockSuggestion>>),
                                   slowProvider.overrideWith(failing<QList<SlowMover>>),
                                   patternsProvider.overrideWith(failing<QList<SalesPattern>>),
                                   receivablesProvider.overrideWith(failing<Receivables>)}),
              u("advice-assistant-failed"), QSize(420, 1100), make);
}

TEST_F(AdviceGallery, MyDay) {
    const auto make = [](ProviderContainer& container) { return new MyDayScreen(container); };
    // Amounts of money are written as text and counts as numbers. The sales and revenue repeat the
    // 14 and 18450 of the assistant's summary.
    const Brief busy =
        Brief::fromJson(Json{{"today", {{"sales", 14}, {"revenue", "18450"}, {"cost", "12100"}}},
                             {"lastweek_revenue", "15000"},
                             {"price_risk", 3},
                             {"out_of_stock", 1},
                             {"low_stock", 4},
                             {"receivables", {{"count", 2}, {"total", "1730"}}},
                             {"waste_cost", "240"}});
    shootPage(containerOver(true, {briefProvider.overrideWithValue(busy),
                                   salaryDueCountProvider.overrideWithValue(1),
                                   riskAlertsProvider.overrideWithValue(
                                       {RiskAlert{u("cash"), u("warn"), u("Luis"), u("Faltó dinero"), {}}})}),
              u("advice-my-day"), QSize(420, 1400), make);
    shootPage(containerOver(true, {briefProvider.overrideWithValue(Brief{}),
                                   salaryDueCountProvider.overrideWithValue(0),
                                   riskAlertsProvider.overrideWithValue({})}),
              u("advice-my-day-calm"), QSize(420, 1000), make);
    // Having no brief is a valid answer here; the last shot shows the same screen when loading the
    // brief throws.
    shootPage(containerOver(false, {briefProvider.overrideWithValue(std::nullopt),
                                    salaryDueCountProvider.overrideWithValue(0),
                                    riskAlertsProvider.overrideWithValue({})}),
              u("advice-my-day-none"), QSize(420, 700), make);
    shootPage(containerOver(true, {briefProvider.overrideWith(failing<std::optional<Brief>>),
                                   salaryDueCountProvider.overrideWithValue(0),
                                   riskAlertsProvider.overrideWithValue({})}),
              u("advice-my-day-failed"), QSize(420, 700), make);
}
