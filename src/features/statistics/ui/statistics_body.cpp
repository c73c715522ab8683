/*
 * Builds the statistics page of one period from a finished report: insights, main card, costs,
 * rankings and foldable details. The StatisticsBody constructor does it in a single pass from top
 * to bottom, leaving out sections that have nothing to show or are for admins only, and mainCard()
 * chooses between the sales figures and NoSalesCard. Nothing here updates the figures afterwards,
 * so a new report needs a new body. foldStates() and restoreFolds() let the open folds be carried
 * from one body to the next, matched by title.
 */
#include "features/statistics/ui/statistics_body.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/offline_banner.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "features/reports/ui/bar_chart.h"
#include "features/reports/ui/change_badge.h"
#include "features/statistics/data/statistics_texts.h"
#include "features/statistics/ui/by_method_section.h"
#include "features/statistics/ui/ranking_rows.h"
#include "features/statistics/ui/stat_pair.h"
#include "features/statistics/ui/stats_fold.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr VrIcon kSalesIcon{0xE01D};
constexpr VrIcon kSellIcon{0xE01C};
constexpr VrIcon kCostIcon{0xE07D};
constexpr VrIcon kProfitIcon{0xE090};
constexpr VrIcon kSummaryIcon{0xE074};
constexpr VrIcon kAverageIcon{0xE03F};
constexpr VrIcon kUnitsIcon{0xE064};
constexpr VrIcon kCollectedIcon{0xE05F};
constexpr VrIcon kMedalIcon{0xE091};
constexpr VrIcon kCategoryIcon{0xE083};

const QString kSummary = QStringLiteral("Resumen de ventas");
const QString kBestDays = QStringLiteral("Mejores días");
const QString kBestMonths = QStringLiteral("Mejores meses");
const QString kProfitable = QStringLiteral("Más rentables");
const QString kCategories = QStringLiteral("Ventas por categoría");

QWidget* sectionTitle(const QString& title) {
    auto* block = new TextBlock(title, withWeight(appTextTheme().titleMedium, 700));
    block->setObjectName(QStringLiteral("sectionTitle"));
    return block;
}

// The empty callback leaves the card without an action of its own.
QWidget* listCard(QWidget* child) {
    return new KeyCard(child, {}, QMargins(14, 14, 14, 14), QMargins());
}

QVBoxLayout* columnOf(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Gold, silver and bronze: the medals' own colours, the same in either theme.
ThemeColor medalColour(int rank) {
    // Ranks count from 0, and whatever is past 1 gets the bronze, so a fourth place would look
    // like a third.
    switch (rank) {
    case 0:
        return ThemeColor(QColor(0xFF, 0xB8, 0x00));
    case 1:
        return ThemeColor(QColor(0xA1, 0xA1, 0xA6));
    default:
        return ThemeColor(QColor(0xC7, 0x7C, 0x3A));
    }
}

// Keeps the order of the products; the caller's function decides which figure the bar measures and
// how the amount is written.
QList<RankingEntry> entriesOf(const QList<TopProduct>& products,
                              const std::function<RankingEntry(const TopProduct&)>& entry) {
    QList<RankingEntry> entries;
    for (const TopProduct& product : products)
        entries << entry(product);
    return entries;
}

} // namespace

CompareBars::CompareBars(double now, double before, QString nowText, QString beforeText, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("compare"));
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = columnOf(this, 10);
    // Builds one labelled bar. Both calls measure against the same pair of values, so the two
    // lengths can be compared with each other.
    const auto bar = [&](const QString& label, double value, const QString& amount,
                         const ThemeColor& colour) {
        auto* row = new QVBoxLayout;
        row->setSpacing(6);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new TextBlock(label, text.bodyMedium, 3), 1);
        line->addWidget(new TextBlock(amount, withWeight(text.bodyMedium, 600), 1, Qt::AlignRight), 0,
                        Qt::AlignTop);
        row->addLayout(line);
        // The bar gets no parent here; it is adopted when its row joins the column, which already
        // belongs to this widget.
        row->addWidget(new RankingBar(fraction(value, now, before), colour, nullptr, 10));
        column->addLayout(row);
    };
    bar(QStringLiteral("Ahora"), now, nowText, AppColors::accent());
    bar(QStringLiteral("Antes"), before, beforeText, AppColors::accent2());
}

qreal CompareBars::fraction(double value, double now, double before) {
    // With 150 now and 200 before, the larger is 200, so the bars fill 0.75 and 1. When neither is
    // above 0 both stay empty, which also avoids dividing by zero.
    const double larger = std::max(now, before);
    if (larger <= 0)
        return 0;
    return std::clamp(value / larger, 0.0, 1.0);
}

NoSalesCard::NoSalesCard(const Period& period, bool current, std::function<void()> onSell, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("noSales"));
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = columnOf(this, 10);
    column->setContentsMargins(8, 16, 8, 16);
    column->addWidget(new TextBlock(
        kSalesIcon.text(), TextStyle{VrIcons::font(40), AppColors::secondaryLabel()}, 1, Qt::AlignHCenter));
    m_title =
        new TextBlock(noSalesTitle(period, current), withWeight(text.titleMedium, 700), 0, Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addWidget(new TextBlock(QStringLiteral("Cuando vendas, aquí verás cómo va tu negocio."),
                                    withSecondaryColor(text.bodyMedium), 0, Qt::AlignHCenter));
    // Only a current period offers the button, since selling now would not change a past one. In
    // the other case onSell goes unused and m_sell is not set here.
    if (current) {
        m_sell = new KeyButton({.label = QStringLiteral("Vender"),
                                .onPressed = std::move(onSell),
                                .icon = kSellIcon,
                                .expand = true});
        m_sell->setObjectName(QStringLiteral("sell"));
        column->addSpacing(6);
        column->addWidget(m_sell);
    }
}

QString NoSalesCard::title() const {
    return m_title->text();
}

StatisticsBody::StatisticsBody(ProviderContainer& container, Period period, const PeriodReport& report,
                               bool admin, bool current, StatisticsActions actions, QWidget* parent)
    : QWidget(parent), m_period(period), m_admin(admin) {
    setObjectName(QStringLiteral("statisticsBody"));
    const AppTextTheme text = appTextTheme();
    // totals and revenue refer into the report, which has to live only as long as this constructor
    // runs; what is needed later is copied.
    const ReportTotals& totals = report.current;
    const Decimal& revenue = totals.revenue();
    // Revenue of exactly 0 counts as not sold, and mainCard() makes the same test, so insights and
    // costs never stand beside the no-sales card.
    const bool sold = revenue > Decimal(0);
    const QString previousName = m_period.previousNameAt(businessNow());
    QVBoxLayout* column = columnOf(this, 16);
    int entrance = 0;
    // Adds a section with the next entrance position: 0, 1, 2 and so on in the order of the calls.
    // A section left out uses no number, so there are no gaps. The banner, the payment methods and
    // the footnote are added directly and take no part in this.
    const auto enter = [&](QWidget* section) { column->addWidget(new FadeSlideIn(section, entrance++)); };

    m_banner = new OfflineBanner(report.savedAt, totals.pendingCount(), totals.pendingTotal());
    column->addWidget(m_banner);

    if (sold) {
        const QStringList sentences = statsInsights(report, previousName);
        // Without sentences no box is added, because an empty one would still take the column's
        // spacing.
        if (!sentences.isEmpty()) {
            auto* box = new QWidget;
            box->setObjectName(QStringLiteral("insights"));
            QVBoxLayout* lines = columnOf(box, 6);
            for (const QString& sentence : sentences) {
                auto* line = new TextBlock(sentence, withWeight(text.titleMedium, 600));
                m_insights << line;
                lines->addWidget(line);
            }
            enter(box);
        }
    }

    // Entered with or without sales, as the card itself handles both cases.
    enter(mainCard(report, current, actions));

    // The check of grossProfit() is also what allows it to be dereferenced further down.
    if (m_admin && totals.grossProfit() && sold) {
        m_costs = new QWidget;
        m_costs->setObjectName(QStringLiteral("costs"));
        QVBoxLayout* costs = columnOf(m_costs, 10);
        costs->addWidget(sectionTitle(QStringLiteral("Costos y ganancias")));
        QList<QWidget*> cards;
        // The cost can be missing while the profit is known; the profit card then has the row to
        // itself.
        if (totals.cost()) {
            m_costCard = new StatCard(QStringLiteral("Costo de lo vendido"), Money::cup(*totals.cost()),
                                      std::nullopt, std::nullopt, kCostIcon);
            cards << m_costCard;
        }
        const Decimal& profit = *totals.grossProfit();
        // Only a profit below 0 is drawn in the danger colour; exactly 0 still counts as success.
        // This card is also the way to the expenses, through openExpenses.
        m_profitCard = new StatCard(QStringLiteral("Ganancia estimada"), Money::cup(profit),
                                    QStringLiteral("Ventas − costo. Toca para ver gastos y ganancia neta"),
                                    profit < Decimal(0) ? AppColors::danger() : AppColors::success(),
                                    kProfitIcon, actions.openExpenses);
        cards << m_profitCard;
        auto* row = new StatRow(cards);
        // static_cast does not check anything: it relies on StatRow using a QHBoxLayout and has to
        // change if that does.
        auto* layout = static_cast<QHBoxLayout*>(row->layout());
        layout->setSpacing(12);
        // Equal stretch gives two cards half the width each and a single card all of it.
        for (int i = 0; i < cards.size(); ++i)
            layout->setStretch(i, 1);
        costs->addWidget(row);
        enter(m_costs);
    }

    if (!report.topProducts.isEmpty()) {
        auto* top = new QWidget;
        top->setObjectName(QStringLiteral("topSellers"));
        QVBoxLayout* topColumn = columnOf(top, 10);
        topColumn->addWidget(sectionTitle(QStringLiteral("Más vendidos")));
        // The bar measures the units as a double, while the text beside it is formatted from the
        // exact Decimal. RankingRows draws the first five in the order of the report, without
        // sorting them.
        m_top = new RankingRows(entriesOf(report.topProducts, [](const TopProduct& product) {
            return RankingEntry{product.name, product.units.toDouble(),
                                Money::qty(product.units) + QStringLiteral(" u.")};
        }));
        topColumn->addWidget(listCard(m_top));
        enter(top);
    }

    enter(sectionTitle(QStringLiteral("Más detalle")));

    {
        auto* summary = new QWidget;
        QVBoxLayout* rows = columnOf(summary, 12);
        // The cards are stored by title and looked up again below to form the pairs. The keys must
        // match exactly, since looking up a title that was not stored would hand statPair() a null
        // card.
        m_summary[QStringLiteral("Ventas")] =
            new StatCard(QStringLiteral("Ventas"), QString::number(totals.salesCount()), std::nullopt,
                         std::nullopt, kSummaryIcon);
        m_summary[QStringLiteral("Promedio")] =
            new StatCard(QStringLiteral("Promedio"), Money::cup(totals.average()), std::nullopt, std::nullopt,
                         kAverageIcon);
        m_summary[QStringLiteral("Unidades")] = new StatCard(
            QStringLiteral("Unidades"), Money::qty(totals.units()), std::nullopt, std::nullopt, kUnitsIcon);
        // Mentioned only when something is still owed; with nothing pending the card carries no
        // caption.
        const std::optional<QString> pendingCaption =
            totals.pending() > Decimal(0)
                ? std::optional<QString>(QStringLiteral("Pendiente: ") + Money::cup(totals.pending()))
                : std::nullopt;
        m_summary[QStringLiteral("Cobrado")] =
            new StatCard(QStringLiteral("Cobrado"), Money::cup(totals.collected()), pendingCaption,
                         AppColors::success(), kCollectedIcon);
        rows->addWidget(statPair(m_summary[QStringLiteral("Ventas")], m_summary[QStringLiteral("Promedio")]));
        rows->addWidget(
            statPair(m_summary[QStringLiteral("Unidades")], m_summary[QStringLiteral("Cobrado")]));
        enter(named(new StatsFold(kSummaryIcon, kSummary, summary, true), kSummary));
    }

    // series and buckets run in parallel: the amount at one index belongs to the date at the same
    // index. Both come from m_period, so they must be taken from the same one.
    const QList<Decimal> series =
        totals.series(m_period, [](const ReportRow& row) { return row.revenueCup; });
    const QList<QDate> buckets = m_period.buckets();
    // These are indexes into series, best first, not amounts. If best were {4, 1}, the gold medal
    // would go to buckets[4] with series[4] and the silver to buckets[1] with series[1].
    const QList<int> best = bestBuckets(series);
    if (!best.isEmpty()) {
        auto* list = new QWidget;
        QVBoxLayout* rows = columnOf(list, 10);
        for (qsizetype rank = 0; rank < best.size(); ++rank) {
            const int index = best[rank];
            const QString name = bucketName(m_period, buckets[index]);
            const QString amount = Money::cup(series[index]);
            // Kept as "name|amount", in the order of the medals.
            m_bestRows << name + QLatin1Char('|') + amount;
            auto* line = new QHBoxLayout;
            line->setSpacing(12);
            line->addWidget(new TileIcon(kMedalIcon, medalColour(int(rank))));
            line->addWidget(new TextBlock(name, text.bodyMedium, 1), 1, Qt::AlignVCenter);
            line->addWidget(new TextBlock(amount, withWeight(text.bodyMedium, 600), 1, Qt::AlignRight), 0,
                            Qt::AlignVCenter);
            rows->addLayout(line);
        }
        // The title is also the key of the fold, so the state saved for the best days is not
        // applied to the best months.
        const QString title = m_period.granularity() == QLatin1String("month") ? kBestMonths : kBestDays;
        enter(named(new StatsFold(kMedalIcon, title, list, false), title));
    }

    if (m_admin) {
        // The entries below dereference grossProfitCup without a check, so mostProfitable() must
        // return only products that have one.
        const QList<TopProduct> profitable = mostProfitable(report.topProducts);
        if (!profitable.isEmpty())
            enter(named(new StatsFold(kProfitIcon, kProfitable,
                                      new RankingRows(entriesOf(profitable,
                                                                [](const TopProduct& product) {
                                                                    return RankingEntry{
                                                                        product.name,
                                                                        product.grossProfitCup->toDouble(),
                                                                        Money::cup(*product.grossProfitCup)};
                                                                }),
                                                      AppColors::accent2()),
                                      false),
                        kProfitable));
    }

    // A single category would be one full bar with nothing to compare it with, so the fold needs
    // at least two.
    if (report.categories.size() > 1) {
        QList<RankingEntry> entries;
        for (const CategorySales& category : report.categories)
            entries << RankingEntry{category.category, category.revenueCup.toDouble(),
                                    Money::cup(category.revenueCup)};
        enter(named(
            new StatsFold(kCategoryIcon, kCategories, new RankingRows(entries, AppColors::accent2()), false),
            kCategories));
    }

    // Unlike the other sections, this one receives the container and the period instead of figures
    // from the report.
    m_byMethod = new ByMethodSection(container, m_period);
    column->addWidget(m_byMethod);

    m_footnote = new TextBlock(statisticsFootnote(m_admin), withSecondaryColor(text.bodySmall));
    m_footnote->setObjectName(QStringLiteral("footnote"));
    column->addWidget(m_footnote);
}

// Files the fold under its title for foldStates() and restoreFolds(), and returns it so that the
// call fits inside enter(). Titles have to be distinct within a body: a second fold with the same
// title would replace the first in m_folds. A fold that skips this call keeps no state between
// bodies.
StatsFold* StatisticsBody::named(StatsFold* fold, const QString& title) {
    fold->setObjectName(QStringLiteral("fold:") + title);
    m_folds[title] = fold;
    return fold;
}

// Runs inside the constructor, after m_period is set. It fills either m_noSales or the members for
// total and chart; with sales, it also sets either the badge and the comparison or the sentence
// that replaces them.
QWidget* StatisticsBody::mainCard(const PeriodReport& report, bool current,
                                  const StatisticsActions& actions) {
    const AppTextTheme text = appTextTheme();
    const ReportTotals& totals = report.current;
    const Decimal& revenue = totals.revenue();
    const Decimal& previous = report.previous.revenue();
    auto* inside = new QWidget;
    QVBoxLayout* column = columnOf(inside, 10);
    // Must stay the same test as `sold` in the constructor, or the page could show insights above
    // a card that says there were no sales.
    if (!(revenue > Decimal(0))) {
        m_noSales = new NoSalesCard(m_period, current, actions.sell);
        column->addWidget(m_noSales);
    } else {
        const QString previousName = m_period.previousNameAt(businessNow());
        column->addWidget(
            new TextBlock(QStringLiteral("Total vendido"), withSecondaryColor(text.bodyMedium)));
        m_total = new AnimatedValueText(Money::cup(revenue), soraStyle(text.headlineMedium, 32, -0.5));
        m_total->setObjectName(QStringLiteral("total"));
        m_total->setScaleDownToFit(true);
        column->addWidget(m_total);
        // A change is measured against the previous revenue, so without one above 0 there is no
        // badge and no bars, just a sentence naming the period that had no sales.
        if (previous > Decimal(0)) {
            m_badge = new ChangeBadge(changeRatio(revenue, previous), previousName);
            column->addWidget(m_badge);
            m_compare = new CompareBars(revenue.toDouble(), previous.toDouble(), Money::cup(revenue),
                                        Money::cup(previous));
            column->addSpacing(4);
            column->addWidget(m_compare);
        } else {
            m_nothingToCompare = new TextBlock(QStringLiteral("Aún no hay ventas de ") + previousName +
                                                   QStringLiteral(" para comparar"),
                                               withSecondaryColor(text.bodySmall));
            m_nothingToCompare->setObjectName(QStringLiteral("nothingToCompare"));
            column->addWidget(m_nothingToCompare);
        }
        const QList<Decimal> series =
            totals.series(m_period, [](const ReportRow& row) { return row.revenueCup; });
        QList<double> values;
        // The chart draws from doubles, but its texts are made from the Decimals in series, so the
        // amounts shown do not pass through floating point.
        for (const Decimal& value : series)
            values << value.toDouble();
        // Period, dates and amounts are copied into the chart's callback, which can run long after
        // the report is gone.
        const Period period = m_period;
        const QList<QDate> buckets = m_period.buckets();
        column->addSpacing(8);
        m_chart = new BarChart(
            values, chartLabels(m_period),
            [period, buckets, series](int index) {
                // value() returns a default for an index out of range, where operator[] would
                // require a valid one.
                return bucketName(period, buckets.value(index)) + QStringLiteral(" · ") +
                       Money::cup(series.value(index));
            },
            QStringLiteral("Ventas por ") + (m_period.granularity() == QLatin1String("month")
                                                 ? QStringLiteral("mes")
                                                 : QStringLiteral("día")));
        column->addWidget(m_chart);
    }
    auto* card = new KeyCard(inside, {}, QMargins(16, 16, 16, 16), QMargins());
    card->setObjectName(QStringLiteral("mainCard"));
    return card;
}

void StatisticsBody::restoreFolds(const QMap<QString, bool>& open) {
    // toggle() only flips a fold, so it is called just when the saved state differs: saved closed
    // and now open toggles once, saved open and now open does nothing. A fold whose title is not
    // in the map keeps the state it was built with, and saved titles without a fold here are
    // ignored.
    for (auto it = m_folds.begin(); it != m_folds.end(); ++it)
        if (open.contains(it.key()) && open.value(it.key()) != it.value()->isOpen())
            it.value()->toggle();
}

// The result holds plain values keyed by title and no pointers to folds, so it can be kept after
// this body is deleted and given to the next one.
QMap<QString, bool> StatisticsBody::foldStates() const {
    QMap<QString, bool> states;
    for (auto it = m_folds.begin(); it != m_folds.end(); ++it)
        states[it.key()] = it.value()->isOpen();
    return states;
}

} // namespace verallo
