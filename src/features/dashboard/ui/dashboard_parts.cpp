/*
 * Builds the smaller pieces of the dashboard: figure cards, the status dot, the rate card, the
 * best sellers, the attention tiles and the summary's cards. They are made once, with blank or
 * placeholder contents, and filled later through setters that can be called again for each view.
 * Setters that would rebuild widgets or start an animation compare with the current state first,
 * so an unchanged view causes no flicker. Widgets that drop out are deleted with deleteLater,
 * which lets a handler still running in them finish.
 */
#include "features/dashboard/ui/dashboard_parts.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/accessible_node.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/grouped_section.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/rolling_number.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/tile_icon.h"
#include "features/dashboard/ui/home_tiles.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace verallo {

namespace {

constexpr int kMetricHeight = 72;
constexpr VrIcon kRateIcon{0xE02F};
constexpr VrIcon kChevron{0xE01A};
constexpr VrIcon kWeekIcon{0xE935};
constexpr VrIcon kMonthIcon{0xE01D};
constexpr VrIcon kProfitIcon{0xE090};
constexpr VrIcon kExpensesIcon{0xE05F};

TextStyle metricStyle() {
    return soraStyle(appTextTheme().titleLarge, 26, -0.5, 600);
}

// Digits alone pass: "12" does, while "1.250", "-3" and an empty text do not. MetricCard::setValue
// chooses its figure widget by this.
bool isWholeNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch();
}

// A small circle of the accent holding a rank.
class RankCircle : public QWidget {
public:
    explicit RankCircle(int rank) : m_rank(rank) {
        setFixedSize(26, 26);
        hideFromAccessibility(this);
        // The colours are read on each paint, so a change of theme needs only a repaint.
        followTheme(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::accent(), 0.14));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(AppColors::accent());
        painter.setFont(withWeight(appTextTheme().labelMedium, 700).font);
        painter.drawText(QRectF(rect()), Qt::AlignCenter, QString::number(m_rank));
    }

private:
    int m_rank;
};

} // namespace

// The equal stretch shares the width evenly among the children; aligned to the top, each keeps its
// own height instead of growing to that of the tallest.
QWidget* rowOf(const QList<QWidget*>& children, int gap) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    for (QWidget* child : children)
        row->addWidget(child, 1, Qt::AlignTop);
    return box;
}

// The base is built before the members, so it gets an empty widget as its content, and the body
// then lays out the label, figure and trailing box inside it through child().
MetricCard::MetricCard(QString label, std::function<void()> onTap, QWidget* parent)
    : KeyCard(new QWidget, std::move(onTap), QMargins(16, 14, 16, 14), QMargins(), QString(),
              KeyCardKind::List, parent),
      m_label(std::move(label)) {
    setObjectName(QStringLiteral("metric"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_labelText = new TextLine(m_label, withWeight(text.labelMedium, 600).font, AppColors::secondaryLabel());
    column->addWidget(m_labelText);
    auto* figure = new QWidget;
    // Two figures share one place: m_value for texts and m_count for whole numbers. m_value is
    // added first and is therefore the current one until setValue chooses.
    auto* stack = new QStackedLayout(figure);
    m_value = new AnimatedValueText(QString(), metricStyle());
    m_value->setScaleDownToFit(true);
    m_count = new RollingNumber(QStringLiteral("0"), metricStyle(), QStringLiteral("0"));
    stack->addWidget(m_value);
    stack->addWidget(m_count);
    column->addWidget(figure);
    m_sub = new TextLine(QString(), text.bodySmall.font, AppColors::secondaryLabel());
    column->addWidget(m_sub);
    column->addStretch(1);
    row->addLayout(column, 1);
    m_trailingBox = new QWidget;
    auto* trailing = new QVBoxLayout(m_trailingBox);
    trailing->setContentsMargins(0, 0, 0, 0);
    m_trailingBox->hide();
    row->addWidget(m_trailingBox, 0, Qt::AlignVCenter);
    const auto height = [this] {
        // The height grows with the body text but never shrinks below kMetricHeight: 18 px gives a
        // scale of 1.2 and 72 * 1.2 = 86.4, rounded up to 87, while 12 px stays at 72. followTheme
        // runs it again when the theme changes.
        const qreal scale = appTextTheme().bodyMedium.font.pixelSize() / 15.0;
        child()->setFixedHeight(int(std::ceil(kMetricHeight * std::max<qreal>(1, scale))));
    };
    height();
    followTheme(this, height);
    describe();
}

void MetricCard::setLabel(const QString& label) {
    m_label = label;
    m_labelText->setText(label);
    describe();
}

// "15" goes to the rolling number, any text that is not all digits to m_value. The widget left
// behind keeps its older text, so whoever reads the figure has to go by the current widget, as
// value() and describe() do. The cast relies on m_value staying directly inside the box that has
// the stacked layout.
void MetricCard::setValue(const QString& value) {
    auto* stack = static_cast<QStackedLayout*>(m_value->parentWidget()->layout());
    if (isWholeNumber(value)) {
        m_count->setText(value);
        stack->setCurrentWidget(m_count);
    } else {
        m_value->setText(value);
        stack->setCurrentWidget(m_value);
    }
    describe();
}

QString MetricCard::value() const {
    const auto* stack = static_cast<QStackedLayout*>(m_value->parentWidget()->layout());
    return stack->currentWidget() == m_count ? m_count->text() : m_value->text();
}

void MetricCard::setSub(const std::optional<QString>& sub) {
    m_sub->setText(sub.value_or(QString()));
    describe();
}

QString MetricCard::sub() const {
    return m_sub->text();
}

// The card takes over `trailing` and deletes the one before it, so a caller must drop its pointer
// to a replaced widget. Passing the same widget again has to stop here, or it would be scheduled
// for deletion and then put back. Null empties the box and hides it, which gives its width back to
// the texts.
void MetricCard::setTrailing(QWidget* trailing) {
    if (trailing == m_trailing)
        return;
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (m_trailing)
        m_trailingBox->layout()->addWidget(m_trailing);
    m_trailingBox->setVisible(m_trailing != nullptr);
}

// Rebuilds the one text that stands for the whole card, so each setter of the label, figure or sub
// text has to end here. "Vendido hoy", "Bs 500" and "$4" give "Vendido hoy: Bs 500, $4"; an empty
// sub text drops the comma too.
void MetricCard::describe() {
    auto* stack = static_cast<QStackedLayout*>(m_value->parentWidget()->layout());
    const QString shown = stack->currentWidget() == m_count ? m_count->text() : m_value->text();
    setSemanticLabel(m_label + QStringLiteral(": ") + shown +
                     (m_sub->text().isEmpty() ? QString() : QStringLiteral(", ") + m_sub->text()));
}

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(8, 8);
    hideFromAccessibility(this);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_mix = value.toReal();
        update();
    });
    followTheme(this, [this] { update(); });
}

// m_mix runs from 0 for live to 1 for not live. A change starts from the mix reached so far:
// switched back at 0.4, the dot goes from 0.4 to 0 without a jump.
void StatusDot::setLive(bool live) {
    if (live == m_live)
        return;
    m_live = live;
    // Stopped before the short way out below, so a running animation cannot overwrite the mix set
    // there.
    m_animation.stop();
    const qreal to = live ? 0 : 1;
    const int ms = motionDur(kChangeMs);
    if (ms <= 0) {
        m_mix = to;
        update();
        return;
    }
    m_animation.setDuration(ms);
    m_animation.setStartValue(m_mix);
    m_animation.setEndValue(to);
    m_animation.start();
}

// Blends each channel by m_mix: from 100 to 200 at 0.25 gives 125. Both ends are read from the
// theme on each call, so a repaint is enough after a change of theme.
QColor StatusDot::color() const {
    const QColor live = AppColors::accent2();
    const QColor off = AppColors::warning();
    const auto mix = [this](int a, int b) { return int(std::round(a + (b - a) * m_mix)); };
    return QColor(mix(live.red(), off.red()), mix(live.green(), off.green()), mix(live.blue(), off.blue()));
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    painter.drawEllipse(QRectF(rect()));
}

RateCard::RateCard(std::function<void()> onTap, QWidget* parent)
    : KeyCard(new QWidget, std::move(onTap), QMargins(16, 14, 14, 14), QMargins(), QString(),
              KeyCardKind::List, parent) {
    setObjectName(QStringLiteral("rateCard"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new TileIcon(kRateIcon, AppColors::success()), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new TextLine(QString(), withWeight(text.titleMedium, 600).font, AppColors::label());
    m_subtitle = new TextBlock(QString(), withSecondaryColor(text.bodySmall), 2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
    auto* chevron = new TextLine(kChevron.text(), VrIcons::font(20), AppColors::secondaryLabel());
    hideFromAccessibility(chevron);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

// The card has one accessible text for both lines, "title. subtitle", which has to be set again
// whenever either changes.
void RateCard::setTexts(const QString& title, const QString& subtitle) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    setSemanticLabel(title + QStringLiteral(". ") + subtitle);
}

QString RateCard::title() const {
    return m_title->text();
}

QString RateCard::subtitle() const {
    return m_subtitle->text();
}

BestSellersView::BestSellersView(bool wide, QWidget* parent) : QWidget(parent), m_wide(wide) {
    setObjectName(QStringLiteral("bestSellers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

// An equal list keeps the content already built; any other is built from nothing, since the rows
// have no setters. An empty list ends after the old content is removed and the view hidden. m_wide
// picks one card with plain lines or a grouped section with rank circles.
void BestSellersView::setSellers(const QList<BestSeller>& sellers) {
    if (sellers == m_sellers && (m_content || sellers.isEmpty()))
        return;
    m_sellers = sellers;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    setVisible(!sellers.isEmpty());
    if (sellers.isEmpty())
        return;
    const AppTextTheme text = appTextTheme();
    const QString heading = QStringLiteral("Más vendidos del mes");
    if (m_wide) {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(new TextLine(heading, withWeight(text.titleMedium, 600).font, AppColors::label()));
        for (const BestSeller& seller : sellers) {
            auto* line = new QHBoxLayout;
            line->setSpacing(10);
            auto* rank = new TextLine(QString::number(seller.rank), withWeight(text.bodyMedium, 700).font,
                                      AppColors::accent());
            // The fixed width starts the names at the same place, however wide the digit is.
            rank->setFixedWidth(18);
            line->addWidget(rank);
            line->addWidget(new TextLine(seller.name, text.bodyMedium.font, AppColors::label()), 1);
            line->addWidget(new TextLine(seller.units, text.bodyMedium.font, AppColors::secondaryLabel()));
            column->addLayout(line);
        }
        auto* card = new KeyCard(body, {}, QMargins(16, 14, 16, 14), QMargins());
        m_content = card;
    } else {
        QList<QWidget*> rows;
        for (const BestSeller& seller : sellers) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(16, 10, 16, 10);
            line->setSpacing(12);
            line->addWidget(new RankCircle(seller.rank));
            line->addWidget(new TextLine(seller.name, text.bodyMedium.font, AppColors::label()), 1);
            line->addWidget(new TextLine(seller.units, text.bodyMedium.font, AppColors::secondaryLabel()));
            rows << row;
        }
        m_content = new GroupedSection(rows, false, heading);
    }
    layout()->addWidget(m_content);
}

TileColumn::TileColumn(std::function<void(const AttentionTile&)> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("tiles"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

// Matches tiles to existing views by kind, so a kind may appear once in the list. A known kind
// keeps its view and gets the new tile, a new one gets a view that fades in, and what is left in
// m_views at the end belongs to kinds that are gone.
void TileColumn::setTiles(const QList<AttentionTile>& tiles) {
    if (tiles == m_tiles)
        return;
    m_tiles = tiles;
    std::map<AttentionTile::Kind, Shown> kept;
    int index = 0;
    for (const AttentionTile& tile : tiles) {
        Shown shown;
        if (auto found = m_views.find(tile.kind); found != m_views.end()) {
            shown = found->second;
            shown.view->setTile(tile);
            m_views.erase(found);
        } else {
            const AttentionTile::Kind kind = tile.kind;
            // Captures the kind and looks the tile up when tapped: the view outlives the tile it
            // was made with, and a captured copy would open an outdated location.
            shown.view = new AttentionTileView(tile, [this, kind] {
                for (const AttentionTile& each : m_tiles)
                    if (each.kind == kind && m_onTap)
                        m_onTap(each);
            });
            shown.block = new FadeSlideIn(shown.view, std::min(index, 8));
        }
        // Inserting a block that is already in the column moves it. Positions below `index` hold
        // the tiles handled so far, so a kept block can only come from further down and the new
        // order stays intact.
        m_column->insertWidget(index++, shown.block);
        shown.block->show();
        kept[tile.kind] = shown;
    }
    for (auto& [kind, gone] : m_views) {
        gone.block->hide();
        gone.block->deleteLater();
    }
    m_views = std::move(kept);
}

// Goes through m_tiles because m_views is sorted by kind, not by place on the screen; the tab
// order is built from this list.
QList<AttentionTileView*> TileColumn::views() const {
    QList<AttentionTileView*> shown;
    for (const AttentionTile& tile : m_tiles)
        if (auto found = m_views.find(tile.kind); found != m_views.end())
            shown << found->second.view;
    return shown;
}

// Makes the three rows without a parent and leaves it to the dashboard's layout to place them.
// That has to happen before show(), since making a widget without a parent visible would open it
// as a window of its own.
SummaryFigures::SummaryFigures(std::function<void(QString)> open, std::function<void(QString)> goTo,
                               QObject* parent)
    : QObject(parent) {
    const QString sales = QStringLiteral("/mas/mis-numeros?tab=ventas");
    const QString gains = QStringLiteral("/mas/mis-numeros?tab=ganancias");
    const QString inventory = QStringLiteral("/inventario");
    const auto card = [this](const QString& label, VrIcon icon, std::function<void()> tap) {
        auto* made = new StatCard(label, QStringLiteral("…"), QString(), std::nullopt, icon, std::move(tap));
        made->setCaption(std::nullopt);
        m_cards[label] = made;
        return made;
    };
    m_periods = new StatRow({card(QStringLiteral("Esta semana"), kWeekIcon, [open, sales] { open(sales); }),
                             card(QStringLiteral("Este mes"), kMonthIcon, [open, sales] { open(sales); })});
    m_profits =
        new StatRow({card(QStringLiteral("Ganancia del mes"), kProfitIcon, [open, gains] { open(gains); }),
                     card(QStringLiteral("Gastos del mes"), kExpensesIcon, [open, gains] { open(gains); })});
    m_stock = new StatRow(
        {card(QStringLiteral("Quedan pocos"), kLowStockIcon, [goTo, inventory] { goTo(inventory); }),
         card(QStringLiteral("Se acabaron"), kOutOfStockIcon, [goTo, inventory] { goTo(inventory); })});
    for (QWidget* row : {m_periods, m_profits, m_stock})
        static_cast<QHBoxLayout*>(row->layout())->setSpacing(12);
    // The two cards of a row share it evenly, whatever their figures.
    for (auto& [label, made] : m_cards) {
        QSizePolicy policy = made->sizePolicy();
        policy.setHorizontalStretch(1);
        // Ignored leaves the width a card would like out of the sharing, so the equal stretch
        // decides alone: 400 px less the gap of 12 gives 194 to each.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        made->setSizePolicy(policy);
    }
}

StatCard* SummaryFigures::card(const QString& label) const {
    const auto found = m_cards.find(label);
    return found == m_cards.end() ? nullptr : found->second;
}

// Finds the cards by their labels, which must match the constructor's letter for letter: at()
// throws for a label that is not there, whereas card() answers null.
void SummaryFigures::show(const DashboardView& view) {
    StatCard* week = m_cards.at(QStringLiteral("Esta semana"));
    StatCard* month = m_cards.at(QStringLiteral("Este mes"));
    week->setValue(view.weekValue);
    week->setCaption(view.weekCaption);
    month->setValue(view.monthValue);
    month->setCaption(view.monthCaption);
    // While the row is hidden its cards keep older figures; they are written again in the same
    // call that shows it.
    m_profits->setVisible(view.showsProfit);
    if (view.showsProfit) {
        StatCard* profit = m_cards.at(QStringLiteral("Ganancia del mes"));
        profit->setValue(view.profitValue);
        profit->setValueColor(view.profitNegative ? AppColors::danger() : AppColors::success());
        profit->setCaption(QStringLiteral("Estimada, tras gastos"));
        StatCard* expenses = m_cards.at(QStringLiteral("Gastos del mes"));
        expenses->setValue(view.expensesValue);
        expenses->setCaption(QStringLiteral("Toca para registrar"));
    }
    StatCard* low = m_cards.at(QStringLiteral("Quedan pocos"));
    low->setValue(QString::number(view.counters.low));
    // Zero passes no colour, which takes back the warning of an earlier view: 3 is shown in the
    // warning colour, 0 without one.
    low->setValueColor(view.counters.low > 0 ? std::optional<ThemeColor>(AppColors::warning())
                                             : std::nullopt);
    StatCard* out = m_cards.at(QStringLiteral("Se acabaron"));
    out->setValue(QString::number(view.counters.outOfStock));
    out->setValueColor(view.counters.outOfStock > 0 ? std::optional<ThemeColor>(AppColors::danger())
                                                    : std::nullopt);
}

} // namespace verallo
