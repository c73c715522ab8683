/*
 * Lays out the dashboard in a wide and a narrow form and fills either from a DashboardView. The
 * base constructor makes parts that both share; each derived constructor places them, makes the
 * rest and ends with placeScroll. After that present runs for each view: showCommon writes the
 * shared parts, the derived class writes its own, and the tab order is chained again at the end.
 * Widgets are kept from one view to the next where they can be, and the action widgets are made
 * again only when their list changes.
 */
#include "features/dashboard/ui/dashboard_bodies.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/accessible_node.h"
#include "app/ui/accordion_section.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/focus_stops.h"
#include "app/ui/help_note.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/large_title.h"
#include "app/ui/padded.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/skeleton.h"
#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "features/dashboard/ui/dashboard_parts.h"
#include "features/dashboard/ui/first_steps_card.h"
#include "features/dashboard/ui/goal_ring.h"
#include "features/dashboard/ui/hero_card.h"
#include "features/dashboard/ui/home_tiles.h"
#include "features/notices/ui/notice_bell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kRefreshIcon{0xE5D5};
constexpr VrIcon kAllClearIcon{0xE022};
constexpr VrIcon kStreakIcon{0xE051};
constexpr VrIcon kSummaryIcon{0xE01D};
constexpr int kSide = 16;
constexpr int kWideSide = 24;
constexpr int kWideRing = 64;
// Below each block of the folded summary.
const QMargins kRowGap(0, 0, 0, 8);

// Installs the new column as the layout of `box`, which must not have one yet: Qt keeps a widget's
// first layout and refuses a second.
QVBoxLayout* stack(QWidget* box, int gap, QMargins margins = {}) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(margins);
    column->setSpacing(gap);
    return column;
}

// `child` below a gap of `gap`, coming in as the block `index` of the page.
QWidget* block(QWidget* child, int index, int gap = 16) {
    auto* box = new QWidget;
    auto* column = stack(box, 0, QMargins(0, gap, 0, 0));
    column->addWidget(new FadeSlideIn(child, index));
    return box;
}

// The icon is a character of the icon font, so the label needs that font to draw it and is kept
// out of the accessible tree, where the bare character would mean nothing.
QLabel* glyph(VrIcon icon, int size, const ThemeColor& color) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, VrIcons::font(size), color);
    label->setText(icon.text());
    hideFromAccessibility(label);
    return label;
}

// Replaces what `holder`'s layout holds with `widgets`.
void refill(QWidget* holder, const QList<QWidget*>& widgets) {
    // `holder` must already have a layout. takeAt hands the item over, and deleting the item does
    // not delete its widget, hence the two separate deletions.
    QLayout* layout = holder->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once because deleteLater waits for the event loop: a widget taken out of
            // the layout would otherwise stay painted among the new ones until then. The delay
            // also lets a click handler of the old widget finish.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
}

} // namespace

QPushButton* outboxBadge(const DashboardActions& actions) {
    auto* badge = new QPushButton;
    badge->setObjectName(QStringLiteral("outboxBadge"));
    badge->setProperty("variant", QStringLiteral("text"));
    badge->setProperty("tone", QStringLiteral("warning"));
    badge->setCursor(Qt::PointingHandCursor);
    // A copy, so the handler does not depend on `actions` outliving this call.
    const auto push = actions.push;
    QObject::connect(badge, &QPushButton::clicked, badge, [push] {
        if (push)
            push(QStringLiteral("/mas/sincronizacion"));
    });
    // An explicit hide survives the showing of the parent, so the badge stays away until
    // showCommon has a text for it.
    badge->hide();
    return badge;
}

// Gives the badge and the tiles no parent yet; adding them to a layout does that. `push` and `go`
// are called without a check here, so both have to be set, while `refresh` and `explainGoal` may
// be empty.
DashboardBody::DashboardBody(DashboardFlow* flow, FirstStepsFlow* firstSteps, DashboardActions actions,
                             QWidget* parent)
    : QWidget(parent), m_flow(flow), m_firstStepsFlow(firstSteps), m_actions(std::move(actions)) {
    const auto push = m_actions.push;
    const auto go = m_actions.go;
    m_summary = new SummaryFigures([push](QString at) { push(at); }, [go](QString at) { go(at); }, this);
    m_tiles = new TileColumn([push, go](const AttentionTile& tile) {
        if (tile.switchesBranch)
            go(tile.location);
        else
            push(tile.location);
    });
    m_badge = outboxBadge(m_actions);
}

// Runs once, from the derived constructor, because it gives this widget its only layout. Pulling
// down and the refresh button end in the same callback, and neither does anything when it is
// empty.
void DashboardBody::placeScroll(QWidget* content) {
    m_scroll = verticalScroll(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    const auto refresh = m_actions.refresh;
    new PullToRefresh(m_scroll, [refresh] {
        if (refresh)
            refresh();
    });
}

QWidget* DashboardBody::makeStatus() {
    const AppTextTheme text = appTextTheme();
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_dot = new StatusDot;
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_status = new TextLine(QString(), withWeight(text.bodySmall, 600).font, AppColors::success());
    row->addWidget(m_status);
    m_date = new TextLine(QString(), text.bodySmall.font, AppColors::secondaryLabel());
    row->addWidget(m_date, 1);
    return box;
}

// `bell` decides only about the badge: false puts it in this row, true leaves it to the caller, as
// the narrow layout does for its status row. The notice bell and the settings gear are added
// either way. A widget sits in one layout at a time, so the badge has a single place.
QWidget* DashboardBody::makeTools(bool bell) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (!bell)
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_indicator = new VeralloLoader(VeralloSize::Small, AppColors::accent());
    m_indicator->setObjectName(QStringLiteral("refreshIndicator"));
    m_indicator->hide();
    row->addWidget(m_indicator, 0, Qt::AlignVCenter);
    m_refresh = new IconButton(kRefreshIcon, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(48, 48);
    const auto refresh = m_actions.refresh;
    connect(m_refresh, &QToolButton::clicked, this, [refresh] {
        if (refresh)
            refresh();
    });
    row->addWidget(m_refresh);
    row->addWidget(new NoticeBell(m_flow->container()));
    row->addWidget(new SettingsGear);
    return box;
}

QList<QWidget*> DashboardBody::actionWidgets() const {
    return m_actionWidgets;
}

// Needs the members that makeStatus, makeTools and the derived constructor fill, m_best among
// them, so it may run only once the layout is complete. A badge without a text is hidden and keeps
// its last one.
void DashboardBody::showCommon(const DashboardView& view, bool refreshing) {
    m_dot->setLive(view.live);
    m_status->setText(view.statusText);
    m_status->setColor(view.live ? AppColors::success() : AppColors::warning());
    m_date->setText(view.dateText);
    m_badge->setVisible(view.badge.has_value());
    if (view.badge) {
        m_badge->setText(*view.badge);
        m_badge->setAccessibleName(*view.badge);
    }
    m_indicator->setVisible(refreshing);
    m_refresh->setEnabled(!refreshing);
    m_tiles->setTiles(view.tiles);
    m_summary->show(view);
    // Without a report the sellers are cleared, and an empty list makes the view hide itself.
    m_best->setSellers(view.hasReport ? view.bestSellers : QList<BestSeller>{});
}

// Compares with the last list so that a view with the same actions keeps the widgets, and with
// them the keyboard focus. m_actionsMade lets the first call through even when its list is empty
// and so equals the fresh m_shownActions.
void DashboardBody::placeActions(const QList<QuickAction>& actions, QWidget* holder) {
    if (m_actionsMade && actions == m_shownActions)
        return;
    m_actionsMade = true;
    m_shownActions = actions;
    refill(holder, makeActions(actions));
}

// The card is made with the first facts and then kept: when the facts are gone only the holder
// hides, and later facts go into the same card through setFacts. The holder also hides while
// isShowing is false, so its margin takes no room.
void DashboardBody::placeFirstSteps(const std::optional<FirstStepsFacts>& facts, QWidget* holder) {
    if (facts && !m_firstSteps) {
        m_firstSteps = new FirstStepsCard(m_firstStepsFlow, *facts);
        holder->layout()->addWidget(m_firstSteps);
    }
    if (m_firstSteps && facts)
        m_firstSteps->setFacts(*facts);
    holder->setVisible(facts.has_value() && m_firstSteps && m_firstSteps->isShowing());
}

DashboardWideBody::DashboardWideBody(DashboardFlow* flow, FirstStepsFlow* firstSteps,
                                     DashboardActions actions, QWidget* parent)
    : DashboardBody(flow, firstSteps, std::move(actions), parent) {
    setObjectName(QStringLiteral("dashboardWide"));
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    QVBoxLayout* column = stack(content, 16, QMargins(kWideSide, 16, kWideSide, 32));

    auto* header = new QWidget;
    m_header = header;
    header->setObjectName(QStringLiteral("header"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    m_title = new TextLine(QString(), soraStyle(text.titleLarge, 24, -0.4, 650).font, AppColors::label());
    m_title->setObjectName(QStringLiteral("title"));
    headerRow->addWidget(m_title, 0, Qt::AlignVCenter);
    headerRow->addWidget(makeStatus(), 1, Qt::AlignVCenter);
    headerRow->addWidget(makeTools(false), 0, Qt::AlignVCenter);
    column->addWidget(header);

    const auto push = m_actions.push;
    const QString history = QStringLiteral("/mas/historial");
    // present fills these by index, so their order here is fixed: the number of sales, the amount
    // sold, the average, then the rate, whose place a streak can take. The fourth gets its tap
    // from present.
    m_metrics = {new MetricCard(QStringLiteral("Ventas de hoy"), [push, history] { push(history); }),
                 new MetricCard(QStringLiteral("Vendido hoy"), [push, history] { push(history); }),
                 new MetricCard(QStringLiteral("Promedio por venta"), {}),
                 new MetricCard(QStringLiteral("Tasa del dólar"), {})};
    column->addWidget(rowOf({m_metrics[0], m_metrics[1], m_metrics[2], m_metrics[3]}));

    m_actionRow = new QWidget;
    m_actionRow->setObjectName(QStringLiteral("shortcuts"));
    auto* actionLayout = new QHBoxLayout(m_actionRow);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(10);
    column->addWidget(m_actionRow);

    auto* left = new QWidget;
    QVBoxLayout* leftColumn = stack(left, 8);
    leftColumn->addWidget(sectionTitle(QStringLiteral("Para atender ahora")));
    leftColumn->addWidget(m_tiles);
    auto* clear = new QWidget;
    auto* clearRow = new QHBoxLayout(clear);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->setSpacing(10);
    clearRow->addWidget(glyph(kAllClearIcon, 22, AppColors::success()));
    const QString allClear = QStringLiteral("Todo en orden. No hay nada pendiente.");
    clearRow->addWidget(new TextBlock(allClear, text.bodyMedium), 1);
    m_allClear = new KeyCard(clear, {}, QMargins(16, 14, 16, 14), QMargins(), allClear);
    m_allClear->setObjectName(QStringLiteral("allClear"));
    leftColumn->addWidget(m_allClear);
    m_firstStepsHolder = new QWidget;
    stack(m_firstStepsHolder, 0);
    m_firstStepsHolder->hide();
    leftColumn->addWidget(m_firstStepsHolder);
    leftColumn->addStretch(1);

    auto* right = new QWidget;
    m_right = right;
    QVBoxLayout* rightColumn = stack(right, 8);
    rightColumn->addWidget(sectionTitle(QStringLiteral("Resumen del negocio")));
    rightColumn->addWidget(m_summary->periodRow());
    rightColumn->addWidget(m_summary->profitRow());
    rightColumn->addWidget(m_summary->stockRow());
    m_best = new BestSellersView(true);
    rightColumn->addWidget(m_best);
    rightColumn->addStretch(1);

    auto* columns = new QWidget;
    auto* columnsRow = new QHBoxLayout(columns);
    columnsRow->setContentsMargins(0, 0, 0, 0);
    columnsRow->setSpacing(16);
    columnsRow->addWidget(left, 1, Qt::AlignTop);
    columnsRow->addWidget(right, 1, Qt::AlignTop);
    column->addWidget(columns);
    column->addStretch(1);

    placeScroll(centred(content, DashboardScreen::kMaxWidth));
}

// placeActions calls this after a change of the list. The old pointers go first, because refill is
// about to delete their widgets.
QList<QWidget*> DashboardWideBody::makeActions(const QList<QuickAction>& actions) {
    m_actionWidgets.clear();
    const auto run = m_actions.run;
    for (const QuickAction& action : actions)
        m_actionWidgets << actionShortcut(action, [run](HomeAction which) { run(which); });
    return m_actionWidgets;
}

void DashboardWideBody::present(const DashboardView& view, bool refreshing) {
    showCommon(view, refreshing);
    m_title->setText(view.title);

    MetricCard* count = m_metrics[0];
    count->setValue(view.countText);
    count->setSub(view.countSub);
    // The ring needs both an administrator and a goal. It is made when that begins to hold and
    // removed when it ceases, so past this block m_ring is set exactly when goalPercent has a
    // value to read.
    const bool ring = view.admin && view.goalPercent.has_value();
    if (ring && !m_ring) {
        const auto explain = m_actions.explainGoal;
        m_ring = new GoalRing(*view.goalPercent, kWideRing, [explain] {
            if (explain)
                explain();
        });
        count->setTrailing(m_ring);
    } else if (!ring && m_ring) {
        // The card deletes the ring it lets go of, so the pointer has to be cleared with it.
        count->setTrailing(nullptr);
        m_ring = nullptr;
    }
    if (m_ring)
        m_ring->setPercent(*view.goalPercent);

    m_metrics[1]->setValue(view.totalText);
    m_metrics[1]->setSub(view.usdText);
    m_metrics[2]->setValue(view.averageValue);
    m_metrics[2]->setSub(view.averageSub);

    MetricCard* fourth = m_metrics[3];
    // A streak counts from two days: with 1 the card shows the dollar rate, with 2 it reads
    // "Racha" and "2 días".
    const bool streak = view.streak >= 2;
    if (streak) {
        fourth->setLabel(QStringLiteral("Racha"));
        fourth->setValue(QString::number(view.streak) + QStringLiteral(" días"));
        fourth->setSub(QStringLiteral("vendiendo seguido"));
        fourth->setOnTap({});
        // Only on the change into a streak; otherwise each view would replace the glyph with an
        // equal one.
        if (!m_streakShown)
            fourth->setTrailing(glyph(kStreakIcon, 28, AppColors::warm()));
    } else {
        fourth->setLabel(QStringLiteral("Tasa del dólar"));
        fourth->setValue(view.rateValue);
        fourth->setSub(view.rateSub);
        const auto push = m_actions.push;
        fourth->setOnTap([push] { push(QStringLiteral("/mas/tasa")); });
        if (m_streakShown)
            fourth->setTrailing(nullptr);
    }
    // Saved after the branches, which compare the new state with the previous one.
    m_streakShown = streak;

    placeActions(view.actions, m_actionRow);
    m_allClear->setVisible(view.tiles.isEmpty());
    placeFirstSteps(view.firstSteps, m_firstStepsHolder);
    // Tiles, actions and the first steps may have been made after what is drawn below them.
    QList<QWidget*> areas{m_header};
    for (MetricCard* metric : m_metrics)
        areas << metric;
    areas << m_actionRow;
    for (AttentionTileView* tile : m_tiles->views())
        areas << tile;
    areas << m_firstStepsHolder << m_right;
    chainTabs(areas);
}

DashboardNarrowBody::DashboardNarrowBody(DashboardFlow* flow, FirstStepsFlow* firstSteps,
                                         DashboardActions actions, QWidget* parent)
    : DashboardBody(flow, firstSteps, std::move(actions), parent) {
    setObjectName(QStringLiteral("dashboardNarrow"));
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    // The column has no spacing: the blocks bring their own top margins, so a hidden section
    // leaves no gap behind.
    QVBoxLayout* column = stack(content, 0, QMargins(kSide, 8, kSide, 32));
    // Numbers the blocks that come in one after another: header 0, today card 1, actions 2,
    // summary 3. The status row, the tiles and the first steps start hidden and take no number.
    int entrance = 0;

    auto* header = new QWidget;
    m_header = header;
    header->setObjectName(QStringLiteral("header"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto* lead = new QVBoxLayout;
    lead->setSpacing(4);
    m_title = new TextBlock(QString(), soraStyle(text.headlineSmall, 24, -0.4, 650), 2);
    m_title->setObjectName(QStringLiteral("title"));
    lead->addWidget(m_title);
    lead->addWidget(makeStatus());
    headerRow->addLayout(lead, 1);
    headerRow->addWidget(makeTools(true), 0, Qt::AlignTop);
    column->addWidget(new FadeSlideIn(header, entrance++));

    m_statusRow = new QWidget;
    m_statusRow->setObjectName(QStringLiteral("statusRow"));
    auto* statusRow = new QHBoxLayout(m_statusRow);
    statusRow->setContentsMargins(0, 10, 0, 0);
    statusRow->setSpacing(8);
    m_note = new AnimatedValueText(QString(), withColor(text.bodySmall, AppColors::warning()));
    m_note->setObjectName(QStringLiteral("figuresNote"));
    statusRow->addWidget(m_note, 1, Qt::AlignVCenter);
    statusRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_statusRow->hide();
    column->addWidget(m_statusRow);

    auto* heroBox = new QWidget;
    m_heroBox = heroBox;
    m_heroStack = new QStackedLayout(heroBox);
    const auto push = m_actions.push;
    m_hero = new HeroCard({}, [push] { push(QStringLiteral("/mas/historial")); });
    m_skeleton = new SkeletonHeroCard;
    // The first widget added is the current one, so the skeleton shows until present chooses.
    m_heroStack->addWidget(m_skeleton);
    m_heroStack->addWidget(m_hero);
    column->addWidget(block(heroBox, entrance++));

    m_tilesSection = new QWidget;
    m_tilesSection->setObjectName(QStringLiteral("tilesSection"));
    QVBoxLayout* tiles = stack(m_tilesSection, 8, QMargins(0, 16, 0, 0));
    tiles->addWidget(sectionTitle(QStringLiteral("Para atender ahora")));
    tiles->addWidget(m_tiles);
    m_tilesSection->hide();
    column->addWidget(m_tilesSection);

    m_actionRows = new QWidget;
    m_actionRows->setObjectName(QStringLiteral("actions"));
    stack(m_actionRows, 8);
    column->addWidget(block(m_actionRows, entrance++));

    m_firstStepsHolder = new QWidget;
    stack(m_firstStepsHolder, 0, QMargins(0, 16, 0, 0));
    m_firstStepsHolder->hide();
    column->addWidget(m_firstStepsHolder);

    m_profitBox = new QWidget;
    QVBoxLayout* profit = stack(m_profitBox, 6);
    profit->addWidget(m_summary->profitRow());
    m_profitNote =
        new HelpNote(QStringLiteral("Ganancia = lo que vendiste menos lo que te costó y tus gastos."));
    profit->addWidget(m_profitNote);
    m_rate = new RateCard([push] { push(QStringLiteral("/mas/tasa")); });
    m_best = new BestSellersView(false);
    const QString summary = QStringLiteral("Resumen de tu negocio");
    m_accordion =
        new AccordionSection(QStringLiteral("inicio/") + summary, summary, kSummaryIcon,
                             {padded(m_summary->periodRow(), kRowGap), padded(m_profitBox, kRowGap),
                              padded(m_summary->stockRow(), kRowGap), padded(m_rate, kRowGap), m_best},
                             QStringLiteral("Semana, mes, tasa y lo más vendido"));
    // In line with the blocks above it: the section's own side margins are for the hub's lists.
    m_accordion->layout()->setContentsMargins(0, 0, 0, 12);
    column->addWidget(block(m_accordion, entrance++, 8));
    column->addStretch(1);

    placeScroll(content);
}

// Two actions to a row: five give rows of 2, 2 and 1, as mid stops at the end of the list. The
// rows are returned for refill to place, while m_actionWidgets collects what they hold.
QList<QWidget*> DashboardNarrowBody::makeActions(const QList<QuickAction>& actions) {
    m_actionWidgets.clear();
    QList<QWidget*> rows;
    const auto run = m_actions.run;
    for (qsizetype i = 0; i < actions.size(); i += 2) {
        QWidget* row = actionTiles(actions.mid(i, 2), [run](HomeAction which) { run(which); });
        // Each direct child widget of a row counts as an action, so a wrapper added inside
        // actionTiles would end up in actionWidgets.
        m_actionWidgets << row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        rows << row;
    }
    return rows;
}

void DashboardNarrowBody::present(const DashboardView& view, bool refreshing) {
    showCommon(view, refreshing);
    m_title->setText(view.title);
    m_note->setText(view.figuresNote);
    m_statusRow->setVisible(!view.live || view.badge.has_value());

    const bool loading = view.today == DashboardView::Today::Loading;
    m_heroStack->setCurrentWidget(loading ? static_cast<QWidget*>(m_skeleton) : m_hero);
    // Filled on each view, even while the skeleton covers the card, so the figures are in place
    // when the stack switches.
    HeroValues hero;
    hero.totalText = view.totalText;
    hero.usdText = view.usdText;
    hero.count = view.count;
    hero.averageText = view.averageText;
    hero.goalPercent = view.goalPercent;
    // Below two days the field is left unset, the same limit as in the wide layout.
    if (view.streak >= 2)
        hero.streak = view.streak;
    hero.goalPending = view.goalPending;
    hero.weekday = view.weekday;
    m_hero->setValues(hero);

    // The section's title hides together with the tiles; this layout has no card for an empty
    // list.
    m_tilesSection->setVisible(!view.tiles.isEmpty());
    placeActions(view.actions, m_actionRows);
    placeFirstSteps(view.firstSteps, m_firstStepsHolder);
    // The parent is the padded box around the row and its note: hiding it takes the gap of kRowGap
    // away too. This asks for an administrator as well, while SummaryFigures::show goes by
    // showsProfit alone.
    m_profitBox->parentWidget()->setVisible(view.admin && view.showsProfit);
    m_rate->setTexts(view.rateTitle, view.rateSubtitle);
    // Tiles, actions and the first steps may have been made after what is drawn below them.
    QList<QWidget*> areas{m_header, m_statusRow, m_heroBox};
    for (AttentionTileView* tile : m_tiles->views())
        areas << tile;
    areas << m_actionRows << m_firstStepsHolder << m_accordion;
    chainTabs(areas);
}

} // namespace verallo
