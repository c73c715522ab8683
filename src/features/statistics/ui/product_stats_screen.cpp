/*
 * Draws the product figures that ProductStatsFlow loads, as a ranking of products or as one
 * product's periods. The first show event queues a reload and a chip calls choose(); the flow then
 * reports through changed(), and present() turns its state into one of four views: skeleton,
 * failure, empty or list. For rows not drawn yet, present() fills the total card, empties the row
 * layout and hands over to showRanking() or showSeries(). The flow's generation ties these steps
 * together, telling whether a load has begun and whether the rows on screen are current.
 */
#include "features/statistics/ui/product_stats_screen.h"

#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/skeleton.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/products/ui/product_stats_location.h"
#include "features/reports/ui/bar_chart.h"
#include "features/statistics/data/product_stats.h"
#include "features/statistics/data/product_stats_flow.h"
#include "features/statistics/ui/quantity_tier_section.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kColumnWidth = 720;
constexpr VrIcon kIntroIcon{0xE6E1};
constexpr VrIcon kFailureIcon{0xE2C1};
constexpr VrIcon kEmptyIcon{0xE8CC};

const QString kNothingSold = QStringLiteral(
    "Todavía no hay ventas en estas fechas.\nCuando vendas, aquí verás cómo le va a cada producto.");

// The ranking has a fixed title. A product's page takes the product's name, and a general title
// when the name is absent or empty.
QString pageTitle(const std::optional<QString>& productId, const std::optional<QString>& productName) {
    if (!productId)
        return QStringLiteral("Productos");
    return productName && !productName->isEmpty() ? *productName : QStringLiteral("Estadísticas");
}

// Only a profit above zero gets the success colour; zero and a loss both take the secondary one.
TextStyle profitStyle(const TextStyle& base, const Decimal& profit) {
    return profit > Decimal(0) ? withColor(base, AppColors::success()) : withSecondaryColor(base);
}

// A card of the list: a title and a line under it at the left, a figure at the right.
QWidget* rowInside(const QString& title, const QString& subtitle, const QString& right,
                   const TextStyle& rightStyle) {
    // The left column has the stretch, so it takes the width that the figure at the right leaves
    // over; the figure keeps to one line.
    const AppTextTheme text = appTextTheme();
    auto* inside = new QWidget;
    auto* row = new QHBoxLayout(inside);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(new TextBlock(title, withWeight(text.bodyLarge, 600), 1));
    // "73 unidad · ganancia 21.681 CUP" takes a second line rather than lose its amount.
    left->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall), 2));
    row->addLayout(left, 1);
    row->addWidget(new TextBlock(right, rightStyle, 1, Qt::AlignRight), 0, Qt::AlignVCenter);
    return inside;
}

} // namespace

ProductStatsScreen::ProductStatsScreen(ProviderContainer& container, bool embedded,
                                       std::optional<QString> productId, std::optional<QString> productName,
                                       QWidget* parent)
    : HubPage(container, {.title = pageTitle(productId, productName)}, parent), m_container(container),
      m_flow(new ProductStatsFlow(container, productId, this)) {
    setObjectName(QStringLiteral("productStatsScreen"));
    if (embedded)
        bar()->hide();
    const AppTextTheme text = appTextTheme();

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Only the ranking has the introduction, whose text invites the user to tap a product; one
    // product's page has no such cards.
    if (m_flow->isRanking())
        addIntro(
            column,
            new ScreenIntro(QStringLiteral("estadisticas-producto"), kIntroIcon,
                            QStringLiteral("Estadísticas por producto"),
                            QStringLiteral("Aquí ves cuánto vendió y ganó cada producto. Toca uno para ver "
                                           "cómo le va día a día."),
                            QStringLiteral("estadisticas")),
            QMargins(kSide, 8, kSide, 0));

    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(kSide, 12, kSide, 12);
    chipRow->setSpacing(8);
    // The chips are appended in the order of statsUnits(), and present() relies on this to pair
    // each chip with its unit by index.
    for (const StatsUnitInfo& info : statsUnits()) {
        auto* chip = new QPushButton(QString::fromUtf8(info.chip));
        chip->setObjectName(QStringLiteral("unit:") + QLatin1String(info.id));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Copied out of the loop's reference so that the click handler holds its own value.
        const StatsUnit unit = info.unit;
        // The chosen chip loads again too: it is the way to retry.
        connect(chip, &QPushButton::clicked, this, [this, unit] { m_flow->choose(unit); });
        chipRow->addWidget(chip, 1);
        m_chips << chip;
    }
    column->addWidget(new VrColumn(chips, kColumnWidth));

    // The skeleton, the failure, the empty message and the list share this area as siblings, each
    // with the same stretch. present() leaves just one visible, and that one fills the space.
    auto* area = new QWidget;
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_skeleton = new SkeletonList(6, QMargins(kSide, 0, kSide, 16));
    stack->addWidget(m_skeleton, 1);
    m_failure = new EmptyState(kFailureIcon, QString());
    stack->addWidget(m_failure, 1);
    m_empty = new EmptyState(kEmptyIcon, kNothingSold);
    stack->addWidget(m_empty, 1);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("productStatsList"));
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(kSide, 0, kSide, 24);
    list->setSpacing(0);
    auto* total = new QWidget;
    auto* totalColumn = new QVBoxLayout(total);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(4);
    m_totalLabel = new TextBlock(QString(), withSecondaryColor(text.bodyMedium), 1);
    m_totalValue = new AnimatedValueText(QString(), withWeight(text.headlineSmall, 700));
    m_totalValue->setScaleDownToFit(true);
    m_totalProfit = new TextBlock(QString(), withSecondaryColor(withWeight(text.bodyMedium, 600)), 1);
    totalColumn->addWidget(m_totalLabel);
    totalColumn->addWidget(m_totalValue);
    totalColumn->addWidget(m_totalProfit);
    list->addWidget(new KeyCard(total, {}, QMargins(16, 14, 16, 14), QMargins()));
    list->addSpacing(8);
    // The rows have a layout of their own, so clearRows() can empty it without touching the total
    // card above.
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    list->addWidget(rows);
    list->addStretch(1);
    QScrollArea* scroll = verticalScroll(m_list);
    m_listBox = new VrColumn(scroll, kColumnWidth);
    stack->addWidget(m_listBox, 1);
    column->addWidget(area, 1);
    addBody(column);

    // Connected before the first present(), which is called by hand because the flow need not have
    // reported anything yet: without a state it shows the skeleton.
    connect(m_flow, &ProductStatsFlow::changed, this, [this] { present(); });
    present();
}

// isHidden() reads the widget's own flag, whereas isVisible() would also be false while the screen
// itself is not shown. These accessors therefore answer correctly before the first show too.
SkeletonList* ProductStatsScreen::skeleton() const {
    return m_skeleton->isHidden() ? nullptr : m_skeleton;
}

EmptyState* ProductStatsScreen::failure() const {
    return m_failure->isHidden() ? nullptr : m_failure;
}

EmptyState* ProductStatsScreen::nothingSold() const {
    return m_empty->isHidden() ? nullptr : m_empty;
}

// The scrolling box is what present() hides, so it is the one tested, though the list inside it is
// returned.
QWidget* ProductStatsScreen::list() const {
    return m_listBox->isHidden() ? nullptr : m_list;
}

void ProductStatsScreen::showEvent(QShowEvent* event) {
    HubPage::showEvent(event);
    // Show events come again whenever the screen returns to view, for instance on a change of tab;
    // only the first one queues a load.
    if (m_firstShown)
        return;
    m_firstShown = true;
    // Queued, so that the screen is drawn before it starts to wait for the server.
    QPointer<ProductStatsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // Checked again when the timer fires, because things may have changed in between: the
        // screen may be hidden, or a load may have started already, for which a generation other
        // than 0 stands.
        if (self && self->isVisible() && self->m_flow->generation() == 0)
            self->m_flow->reload();
    });
}

void ProductStatsScreen::present() {
    // A click toggles a checkable button by itself, so tapping the chosen chip would leave it
    // unchecked. Setting all of them from the flow's unit restores the mark. setChecked() does not
    // emit clicked(), so this starts no load.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(statsUnits()[size_t(i)].unit == m_flow->unit());
    enum class Shown { Loading, Failed, Empty, Rows };
    const auto& state = m_flow->state();
    // Loading is tested before the contents, so a state that reports loading shows the skeleton
    // whatever else it holds. After that, an answer without rows counts as empty, not as a
    // failure.
    const Shown shown =
        !state || state->isLoading()
            ? Shown::Loading
            : state->when(
                  [](const std::vector<Json>& rows) { return rows.empty() ? Shown::Empty : Shown::Rows; },
                  [] { return Shown::Loading; }, [](std::exception_ptr) { return Shown::Failed; });
    m_skeleton->setVisible(shown == Shown::Loading);
    m_failure->setVisible(shown == Shown::Failed);
    m_empty->setVisible(shown == Shown::Empty);
    m_listBox->setVisible(shown == Shown::Rows);
    // The error is read only in the failed state, the one that has an error to give.
    if (shown == Shown::Failed)
        m_failure->setMessage(productStatsErrorText(state->error()));
    // The rows are built once per generation. A further changed() for the same answer leaves the
    // cards as they are, and also spares the ranking a new tier section, which would load its data
    // again.
    if (shown != Shown::Rows || m_shownGeneration == m_flow->generation())
        return;
    m_shownGeneration = m_flow->generation();
    const std::vector<Json>& rows = *state->valueOrNull();
    StatsTotals totals;
    // Exceptions must not leave a slot called by Qt. If a figure cannot be read, the assignment
    // does not happen, totals keeps its initial values and the rows below are still built.
    try {
        totals = statsTotals(rows);
    } catch (...) {
        qCWarning(lcApp).noquote() << "A product figure does not read:"
                                   << errorLogText(std::current_exception());
    }
    const AppTextTheme text = appTextTheme();
    m_totalLabel->setText(m_flow->isRanking() ? QString::fromUtf8(statsUnitInfo(m_flow->unit()).totalLabel)
                                              : QStringLiteral("Total del rango"));
    m_totalValue->setText(Money::cup(totals.revenue));
    m_totalProfit->setText(QStringLiteral("Ganancia ") + Money::cup(totals.profit));
    // The style is set anew with each answer, since the colour depends on the sign of the profit:
    // a gain followed by a loss has to lose the success colour.
    m_totalProfit->setStyle(profitStyle(withWeight(text.bodyMedium, 600), totals.profit));
    clearRows();
    if (m_flow->isRanking())
        showRanking(rows);
    else
        showSeries(rows);
}

// Empties the row layout and resets everything that points into it. The card lists, the chart and
// the tiers must go together with the widgets, or their accessors would return deleted objects.
void ProductStatsScreen::clearRows() {
    // takeAt() hands over the layout item but not its widget, which stays a child of the rows'
    // container. Both therefore need deleting, the item at once and the widget through the event
    // loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() waits for the event loop; hiding first keeps the old card from being
            // drawn among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowCards.clear();
    m_shownRows.clear();
    m_chart = nullptr;
    m_tiers = nullptr;
}

// Adds a card for each readable product, in the order received, and then the tier section.
// m_rowCards and m_shownRows grow together, so the same index means the same product in both.
void ProductStatsScreen::showRanking(const std::vector<Json>& rows) {
    const AppTextTheme text = appTextTheme();
    QPointer<ProductStatsScreen> self(this);
    for (const Json& row : rows) {
        RankingLine line;
        // Each row is read on its own: with three rows and a bad second one, the first and third
        // still get their cards.
        try {
            line = rankingLine(row);
        } catch (...) {
            qCWarning(lcApp).noquote()
                << "A ranking row does not read:" << errorLogText(std::current_exception());
            continue;
        }
        const QString location = productStatsLocation(line.productId, line.name);
        auto* card = new KeyCard(
            rowInside(line.name, line.subtitle, line.revenue, withWeight(text.bodyLarge, 600)),
            [self, location] {
                if (self)
                    openLocation(self->m_container, location);
            },
            QMargins(16, 12, 16, 12), QMargins(), line.name + QStringLiteral(", ") + line.revenue);
        card->setObjectName(QStringLiteral("product:") + line.productId);
        m_rows->addWidget(card);
        m_rowCards << card;
        m_shownRows << QStringList{line.name, line.subtitle, line.revenue}.join(QLatin1Char('|'));
    }
    // A new section for every answer: each reload of the ranking reads the tiers again.
    m_tiers = new QuantityTierStatsSection(m_container);
    m_rows->addWidget(m_tiers);
}

// Reads all the periods first and only then makes widgets. The chart and the cards come from the
// same pass, so they cover the same periods.
void ProductStatsScreen::showSeries(const std::vector<Json>& rows) {
    const AppTextTheme text = appTextTheme();
    const StatsUnit unit = m_flow->unit();
    QList<double> values;
    QStringList labels;
    QStringList headers;
    struct Period {
        QString label, subtitle, profit;
        Decimal profitValue;
    };
    QList<Period> periods;
    try {
        for (const Json& row : rows) {
            const Decimal revenue = Money::parse(fieldOrNull(row, "revenue_cup"));
            const Decimal profit = Money::parse(fieldOrNull(row, "profit_cup"));
            const QString label = statsPeriodLabel(unit, fieldOrNull(row, "period_start"));
            // The double serves the chart's bars only; the amounts shown as text are formatted
            // from the Decimal, without a detour through floating point.
            values << revenue.toDouble();
            labels << statsBarLabel(unit, fieldOrNull(row, "period_start"));
            headers << label + QStringLiteral(" · ") + Money::cup(revenue);
            periods << Period{label,
                              Money::qty(Money::parse(fieldOrNull(row, "quantity"))) +
                                  QStringLiteral(" uds. · ") + Money::cup(revenue),
                              Money::cup(profit), profit};
        }
    } catch (...) {
        // One unreadable period drops the chart and all the cards, unlike in the ranking, as a gap
        // in the series would mislead. The old rows are already cleared, so only the total card
        // remains.
        qCWarning(lcApp).noquote() << "A product period does not read:"
                                   << errorLogText(std::current_exception());
        return;
    }
    // The handler owns a copy of the headers, which outlives this call with the chart. value()
    // gives an empty string for an index out of range, where at() would not be allowed.
    m_chart = new BarChart(
        values, labels, [headers](int index) { return headers.value(index); },
        QStringLiteral("Ventas por ") + QString::fromUtf8(statsUnitInfo(unit).chip).toLower());
    auto* chartCard = new KeyCard(m_chart, {}, QMargins(12, 12, 12, 12), QMargins());
    chartCard->setObjectName(QStringLiteral("productChart"));
    m_rows->addWidget(chartCard);
    // Newest first below the chart, which runs oldest to newest.
    for (qsizetype i = periods.size() - 1; i >= 0; --i) {
        const Period& period = periods[i];
        // The figure at the right is the profit here, where the ranking shows revenue; the revenue
        // stands in the subtitle beside the quantity.
        auto* card = new KeyCard(rowInside(period.label, period.subtitle, period.profit,
                                           profitStyle(withWeight(text.bodyLarge, 600), period.profitValue)),
                                 {}, QMargins(16, 12, 16, 12), QMargins());
        m_rows->addWidget(card);
        m_rowCards << card;
        m_shownRows << QStringList{period.label, period.subtitle, period.profit}.join(QLatin1Char('|'));
    }
}

} // namespace verallo
