/*
 * Shows what a product has cost over time as a page: a summary, a card per period, a bar chart and
 * the purchases. CostHistoryFlow holds the data and its texts; the screen lays them out and
 * follows the flow's changed signal through refresh. refresh turns the load state into a body
 * name, and showBody replaces the whole body when that name differs from the one on show. While
 * the list stays up, only the current cost and the period rows are updated in place.
 */
#include "features/products/ui/cost_history_screen.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "features/products/data/products_log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kHistory{0xe889};
constexpr VrIcon kRise{0xe5d8};
constexpr VrIcon kFall{0xe5db};
// The chart's box and its tallest bar.
constexpr int kChartHeight = 138;
// The parts must fit the box: 138 less the date line (20) and a gap (4) puts the bars' foot at
// 114, and the tallest bar is 2 + 108 = 110 high, so 4 pixels stay free above it.
constexpr int kBarSpan = 108;
constexpr int kDateLine = 20;

// Any trend but Up gets the success colour, None included, so callers use this only once they know
// there is a change to show.
TextStyle trendStyle(TextStyle style, CostHistoryFlow::Trend trend) {
    style = withWeight(style, 600);
    style.color = trend == CostHistoryFlow::Trend::Up ? AppColors::danger() : AppColors::success();
    return style;
}

// A thin bar of how much of the largest period a period's cost is.
class PeriodBar : public QWidget {
public:
    // The fill is fixed for the widget's life; refreshPeriods makes new bars when the period
    // changes. Half the height of 6 is the corner radius of 3, which rounds the ends fully.
    explicit PeriodBar(double fill) : m_fill(fill) { setFixedHeight(6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor track = AppColors::accent();
        track.setAlphaF(0.12);
        painter.setBrush(track);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        // A fill of 0 leaves just the pale track, which is how a period without purchases looks.
        if (m_fill <= 0)
            return;
        painter.setBrush(QColor(AppColors::accent()));
        // The fill is a share of the current width, so it follows a resize: 0.25 of a 200 pixel
        // track is 50 pixels.
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fill, height()), 3, 3);
    }

private:
    double m_fill;
};

// The six newest unit costs as bars, oldest on the left, each with its date under it.
class CostChart : public QWidget {
public:
    // Keeps its own copy of the bars and does not listen to the flow, so new data needs a new
    // chart.
    explicit CostChart(QList<CostHistoryFlow::ChartBar> bars) : m_bars(std::move(bars)) {
        setObjectName(QStringLiteral("costChart"));
        setFixedHeight(kChartHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Also keeps the column width below from being divided by a count of zero.
        if (m_bars.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The columns share the width equally: six bars in 600 pixels get 100 each, two bars get
        // 300 each.
        const qreal column = qreal(width()) / m_bars.size();
        const TextStyle label = appTextTheme().labelMedium.current();
        const qreal bottom = height() - kDateLine - 4;
        for (int i = 0; i < m_bars.size(); ++i) {
            const CostHistoryFlow::ChartBar& bar = m_bars[i];
            // The 2 pixels are a minimum, so that a share of 0 still shows as a sliver. A share of
            // 0.5 gives 2 + 54 = 56 pixels.
            const qreal barHeight = 2 + kBarSpan * bar.share;
            QColor colour = AppColors::accent();
            // The newest bar keeps the full accent colour and the older ones fade behind it.
            if (!bar.newest)
                colour.setAlphaF(0.35);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            // Insetting each bar by 3 pixels on both sides leaves 6 between neighbours. Painter
            // coordinates grow downwards, so the top edge is the foot less the height.
            const QRectF box(i * column + 3, bottom - barHeight, column - 6, barHeight);
            painter.drawRoundedRect(box, 3, 3);
            // The date shrinks to fit its column.
            QFont font = label.font;
            const int wide = QFontMetrics(font).horizontalAdvance(bar.date);
            // Scales by the ratio of free to needed width: a 60 pixel date in a 50 pixel column
            // gets 48 / 60 = 0.8 of its size. The floor of 1 keeps the size positive in a very
            // narrow column, and the test for a positive width prevents a division by zero for an
            // empty date. The font is copied per bar, so one long date does not shrink the next.
            if (wide > column - 2 && wide > 0)
                font.setPointSizeF(std::max(1.0, font.pointSizeF() * (column - 2) / wide));
            painter.setFont(font);
            painter.setPen(QColor(AppColors::secondaryLabel()));
            painter.drawText(QRectF(i * column, bottom + 4, column, kDateLine),
                             Qt::AlignHCenter | Qt::AlignTop, bar.date);
        }
    }

private:
    QList<CostHistoryFlow::ChartBar> m_bars;
};

QWidget* card(QWidget* content) {
    return new KeyCard(content, nullptr, QMargins(16, 16, 16, 16), QMargins(), QString(), KeyCardKind::List);
}

// The optional out pointers hand back the two text blocks so that they can be rewritten later. The
// returned box owns them, so they are valid only as long as it lives.
QWidget* captionAndValue(const QString& caption, const QString& value, TextBlock** captionOut = nullptr,
                         TextBlock** valueOut = nullptr) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = new TextBlock(caption, withSecondaryColor(appTextTheme().bodySmall));
    auto* bottom = new TextBlock(value, withWeight(appTextTheme().bodyMedium, 600));
    column->addWidget(top);
    column->addWidget(bottom);
    // Holds both lines at the top when a neighbouring figure wraps and makes the row taller.
    column->addStretch();
    if (captionOut)
        *captionOut = top;
    if (valueOut)
        *valueOut = bottom;
    return box;
}

QWidget* purchaseCard(const CostHistoryFlow::PurchaseCard& purchase) {
    const AppTextTheme text = appTextTheme();
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(purchase.title, withWeight(text.bodyLarge, 600)));
    words->addWidget(new TextBlock(purchase.subtitle, withSecondaryColor(text.bodySmall), 2));
    row->addLayout(words, 1);
    // Without a change no block is added at all, so the words take the full width.
    if (!purchase.change.isEmpty())
        row->addWidget(new TextBlock(purchase.change, trendStyle(text.bodyMedium, purchase.trend)), 0,
                       Qt::AlignVCenter);
    return new KeyCard(inner, nullptr, QMargins(16, 12, 16, 12), QMargins(), QString(), KeyCardKind::List);
}

} // namespace

// Creates the flow before the base class is built, because the page bar needs its title at that
// moment. The flow keeps a reference to the container, which must therefore outlive the page.
CostHistoryScreen::CostHistoryScreen(ProviderContainer& container, QString productId,
                                     std::optional<QString> title, std::function<void()> onBack,
                                     QWidget* parent)
    : CostHistoryScreen(container, new CostHistoryFlow(container, std::move(productId), std::move(title)),
                        std::move(onBack), parent) {}

CostHistoryScreen::CostHistoryScreen(ProviderContainer& container, CostHistoryFlow* flow,
                                     std::function<void()> onBack, QWidget* parent)
    : HubPage(container, {.title = flow->title(), .onBack = std::move(onBack)}, parent), m_flow(flow) {
    // The flow was created without a parent, since this object did not exist yet; from here on it
    // is destroyed with the page.
    m_flow->setParent(this);
    setObjectName(QStringLiteral("costHistoryScreen"));
    m_back = bar()->backButton();
    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    addBody(m_bodyHolder);
    connect(m_flow, &CostHistoryFlow::changed, this, [this] { refresh(); });
    // No state has been shown yet, so this first call finds a difference and builds a body.
    refresh();
}

void CostHistoryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time a hidden page appears again; the flag keeps the load to the
    // first one.
    if (m_started)
        return;
    m_started = true;
    // After the first frame: the page shows at once, with its progress indicator, and then asks.
    QPointer<CostHistoryScreen> self(this);
    // Queued, so the call runs once control is back in the event loop. The guarded pointer covers
    // a page that is destroyed in between.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                fireAndForget(self->m_flow->load(), lcProducts(), QStringLiteral("loading the cost history"));
        },
        Qt::QueuedConnection);
}

void CostHistoryScreen::paintEvent(QPaintEvent*) {
    // Over the window as a page of its own: nothing of what lies under it shows through.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(AppColors::background()));
}

// Replaces the body with the one for `state`. Anything that is neither "loading", "failed" nor
// "empty" builds the list.
void CostHistoryScreen::showBody(const QString& state) {
    if (m_body) {
        // Hidden at once so that the old and new bodies are not seen together. Deletion waits for
        // the event loop, because a signal handler of one of the old widgets may still be running.
        m_body->hide();
        m_body->deleteLater();
    }
    // These pointers lead into the old body. They must be cleared before buildList sets them
    // again; in the other states they stay null, which refreshSummary and refreshPeriods test for.
    m_currentCaption = nullptr;
    m_currentCost = nullptr;
    m_periodChoice = nullptr;
    m_periodRows = nullptr;
    m_chart = nullptr;
    // Empty rows are also the sign for refreshPeriods that the new card has not been filled yet.
    m_shownRows.clear();
    m_shownState = state;
    m_placeholder.clear();
    if (state == QLatin1String("loading")) {
        auto* box = new QWidget;
        auto* centre = new QVBoxLayout(box);
        centre->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
        m_body = box;
    } else if (state == QLatin1String("failed") || state == QLatin1String("empty")) {
        m_placeholder = state == QLatin1String("failed")
                            ? m_flow->failureText()
                            : QStringLiteral("Aún no hay compras registradas con costo. Se llenará cuando "
                                             "recibas mercancía.");
        m_body = new EmptyState(kHistory, m_placeholder);
    } else {
        m_body = buildList();
    }
    m_bodyHolder->addWidget(m_body);
}

void CostHistoryScreen::refresh() {
    QString state;
    switch (m_flow->loadState()) {
    // Both count as "loading", so the step from one to the other does not rebuild the body and
    // restart the loader.
    case CostHistoryFlow::LoadState::NotStarted:
    case CostHistoryFlow::LoadState::Loading:
        state = QStringLiteral("loading");
        break;
    case CostHistoryFlow::LoadState::Failed:
        state = QStringLiteral("failed");
        break;
    case CostHistoryFlow::LoadState::Loaded:
        state = m_flow->entries().isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
        break;
    }
    // A new body is built from the flow's present values, so nothing is left to refresh after it.
    if (state != m_shownState) {
        showBody(state);
        return;
    }
    // The placeholders and the loader have no parts that change while they are shown.
    if (state == QLatin1String("list")) {
        refreshSummary();
        refreshPeriods();
    }
}

QWidget* CostHistoryScreen::buildList() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("costHistoryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(16, 8, 16, 24);
    auto* content = new QWidget;
    content->setMaximumWidth(kColumnWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildSummary());
    column->addWidget(buildPeriodCard());
    // With a single purchase there is nothing to compare, and m_chart stays null.
    if (m_flow->showsChart()) {
        m_chart = new CostChart(m_flow->chartBars());
        column->addWidget(card(m_chart));
    }
    auto* heading = new TextBlock(QStringLiteral("Compras"), appTextTheme().titleMedium);
    heading->setContentsMargins(0, 8, 0, 0);
    column->addWidget(heading);
    for (const CostHistoryFlow::PurchaseCard& purchase : m_flow->purchaseCards())
        column->addWidget(purchaseCard(purchase));
    column->addStretch();
    centring->addWidget(content, 1, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(page);
    // Must come after setWidget: the callback reaches for the page inside the scroll area, and
    // setWidget itself switches that page's background fill on. With both fills off, the
    // background painted by paintEvent shows.
    followTheme(scroll, [scroll] {
        scroll->viewport()->setAutoFillBackground(false);
        scroll->widget()->setAutoFillBackground(false);
    });
    // The period card comes back from buildPeriodCard without rows, and refresh returns right
    // after showBody, so they have to be filled here.
    refreshPeriods();
    return scroll;
}

// Reads the flow once for everything but the current cost. That one pair is kept in members,
// because the product's cost or the cost method can change while the page is open.
QWidget* CostHistoryScreen::buildSummary() {
    const AppTextTheme text = appTextTheme();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new TextBlock(QStringLiteral("Último costo"), withSecondaryColor(text.bodySmall)));
    column->addWidget(new TextBlock(m_flow->lastCostText(), soraStyle(text.headlineSmall, 24, -0.3, 650)));
    // Without a trend the whole line is left out, icon included, rather than kept as an empty gap.
    if (m_flow->lastTrend() != CostHistoryFlow::Trend::None) {
        auto* change = new QHBoxLayout;
        change->setSpacing(4);
        auto* icon = new QLabel;
        icon->setTextFormat(Qt::PlainText);
        const bool rise = m_flow->lastTrend() == CostHistoryFlow::Trend::Up;
        icon->setText((rise ? kRise : kFall).text());
        setTextStyle(icon, VrIcons::font(16), rise ? AppColors::danger() : AppColors::success());
        change->addWidget(icon);
        change->addWidget(
            new TextBlock(m_flow->lastChangeText(), trendStyle(text.bodyMedium, m_flow->lastTrend())), 1);
        column->addLayout(change);
    }
    column->addSpacing(10);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    figures->addWidget(captionAndValue(m_flow->currentCostCaption(), m_flow->currentCostText(),
                                       &m_currentCaption, &m_currentCost),
                       1);
    figures->addWidget(captionAndValue(QStringLiteral("Más barato"), m_flow->cheapestText()), 1);
    figures->addWidget(captionAndValue(QStringLiteral("Más caro"), m_flow->dearestText()), 1);
    column->addLayout(figures);
    auto* summary = card(inner);
    summary->setObjectName(QStringLiteral("costSummary"));
    return summary;
}

QWidget* CostHistoryScreen::buildPeriodCard() {
    const AppTextTheme text = appTextTheme();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new TextBlock(QStringLiteral("Cuánto compraste"), text.titleMedium));
    QStringList labels;
    // The labels follow the order of kCostPeriods, so a segment's index is also the index of its
    // period; the handler below and refreshPeriods both rely on that.
    for (CostPeriod period : kCostPeriods)
        labels << costPeriodLabel(period);
    m_periodChoice = new SegmentedChoice(labels);
    m_periodChoice->setObjectName(QStringLiteral("costPeriod"));
    // The handler only tells the flow. The rows are redrawn by refreshPeriods when the flow's
    // changed signal arrives.
    connect(m_periodChoice, &SegmentedChoice::chosen, this,
            [this](int index) { m_flow->setPeriod(kCostPeriods[size_t(index)]); });
    column->addWidget(m_periodChoice);
    column->addWidget(new TextBlock(
        QStringLiteral("El % compara el costo promedio por unidad con el periodo anterior con compras."),
        withSecondaryColor(text.bodySmall)));
    // An empty holder that refreshPeriods clears and fills, so that changing the period leaves the
    // rest of the card alone.
    auto* rows = new QWidget;
    m_periodRows = new QVBoxLayout(rows);
    m_periodRows->setContentsMargins(0, 4, 0, 0);
    m_periodRows->setSpacing(12);
    column->addWidget(rows);
    return card(inner);
}

void CostHistoryScreen::refreshSummary() {
    if (m_currentCaption)
        m_currentCaption->setText(m_flow->currentCostCaption());
    if (m_currentCost)
        m_currentCost->setText(m_flow->currentCostText());
}

void CostHistoryScreen::refreshPeriods() {
    if (!m_periodRows)
        return;
    const CostPeriod period = m_flow->period();
    // Done before the early return below, so the control agrees with the flow even when the rows
    // need no rebuilding.
    m_periodChoice->setSelected(
        int(std::find(kCostPeriods.begin(), kCostPeriods.end(), period) - kCostPeriods.begin()));
    // Comparing the period alone would not do: m_shownPeriod starts as Month, so a first fill for
    // Month would be skipped. Rows that are not empty prove that this card has been filled.
    if (!m_shownRows.isEmpty() && period == m_shownPeriod)
        return;
    m_shownPeriod = period;
    // takeAt hands over the layout item but does not delete its widget, so both have to be
    // disposed of. The widget goes later, the item at once.
    while (QLayoutItem* item = m_periodRows->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    m_shownRows.clear();
    const AppTextTheme text = appTextTheme();
    if (!m_flow->hasPeriodPurchases()) {
        m_periodRows->addWidget(new TextBlock(QStringLiteral("Aún no has comprado este producto"),
                                              withSecondaryColor(text.bodyMedium)));
        // Recorded like a row, which keeps the list from being empty and so prevents a rebuild on
        // each later change.
        m_shownRows << QStringLiteral("Aún no has comprado este producto");
        return;
    }
    for (const CostHistoryFlow::PeriodRow& row : m_flow->periodRows()) {
        auto* box = new QWidget;
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->addWidget(new TextBlock(row.label, withWeight(text.bodyMedium, 600)), 1);
        top->addWidget(new TextBlock(row.amount, row.hasPurchases ? withWeight(text.bodyMedium, 600)
                                                                  : withSecondaryColor(text.bodyMedium)));
        lines->addLayout(top);
        lines->addWidget(new PeriodBar(row.hasPurchases ? row.fill : 0));
        if (row.hasPurchases) {
            auto* detail = new QHBoxLayout;
            detail->addWidget(new TextBlock(row.detail, withSecondaryColor(text.bodySmall)), 1);
            if (!row.change.isEmpty())
                detail->addWidget(new TextBlock(row.change, trendStyle(text.bodySmall, row.trend)));
            lines->addLayout(detail);
        }
        m_periodRows->addWidget(box);
        // Always four fields: an empty detail or change still leaves its separator, so each
        // position keeps its meaning.
        m_shownRows << QStringList{row.label, row.amount, row.detail, row.change}.join(QStringLiteral(" | "));
    }
}

// The caller's coroutine stays suspended while the page is open, and the container is held by
// reference, so it must live until the page has closed.
QCoro::Task<> showCostHistory(QWidget* context, ProviderContainer& container, QString productId,
                              std::optional<QString> title) {
    SoftDialog* dialog = openSoftDialog(context, [&](SoftDialog& host) {
        // The back action may run when the dialog is already gone; the guarded pointer then turns
        // it into nothing.
        QPointer<SoftDialog> page(&host);
        auto* screen = new CostHistoryScreen(container, productId, title, [page] {
            if (page)
                page->pop();
        });
        return screen;
    });
    dialog->setPlacement(SoftDialog::Placement::Fill);
    co_await dialog->result();
}

} // namespace verallo
