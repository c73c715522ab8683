/*
 * Builds the narrow history page once and afterwards only updates it. Taps and typed text go to
 * the flow or to the actions; the flow's signals then come back through refresh(), which updates
 * the chips, the visible page and the list entries, in that order. m_entryWidgets and m_tileOf
 * remember the list's widgets between refreshes, so both have to change together in syncEntries().
 * Scrolling near the end, or a change in the list's height, asks the flow for more rows.
 */
#include "features/sales/ui/history_narrow_layout.h"

#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/filter_drawer.h"
#include "app/ui/flow_layout.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/offline_banner.h"
#include "app/ui/plain_label.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/screen_intro.h"
#include "app/ui/search_field.h"
#include "app/ui/skeleton.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/sales/data/history_flow.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/ui/history_actions.h"
#include "features/sales/ui/history_icons.h"
#include "features/sales/ui/sale_parts.h"
#include "features/sales/ui/sale_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
// syncChips() pairs these with m_rangeChips by index, so the chips have to be made in exactly this
// order.
constexpr HistoryRange kRanges[] = {HistoryRange::Today, HistoryRange::Week, HistoryRange::Month,
                                    HistoryRange::All, HistoryRange::Custom};
// How close to the end of the list the next page is added.
constexpr int kLoadMoreMargin = 400;

// The warm card of the sales that wait on this device, which leads to the synchronisation screen.
KeyCard* unsentNotice(QLabel*& title, std::function<void()> open) {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* icon = plainLabel(history_icons::unsent.text(), TextStyle{VrIcons::font(24), AppColors::warm()});
    icon->setWordWrap(false);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Handed back through the reference because the count changes later: refresh() writes the
    // text, which starts empty.
    title = plainLabel(QString(), withWeight(text.bodyLarge, 600));
    title->setObjectName(QStringLiteral("unsentTitle"));
    texts->addWidget(title);
    texts->addWidget(plainLabel(QStringLiteral("Aparecerán aquí cuando lleguen al servidor"),
                                withSecondaryColor(text.bodySmall)));
    row->addLayout(texts, 1);
    auto* card = new KeyCard(content, std::move(open), QMargins(16, 12, 16, 12), QMargins(), QString(),
                             KeyCardKind::Notice);
    card->setObjectName(QStringLiteral("unsentCard"));
    return card;
}

} // namespace

HistoryNarrowLayout::HistoryNarrowLayout(HistoryFlow* flow, HistoryActions* actions, QWidget* parent)
    : HistoryLayout(flow, parent), m_actions(actions) {
    setObjectName(QStringLiteral("historyNarrow"));
    const AppTextTheme text = appTextTheme();
    // The callbacks hold these instead of raw pointers: if the flow or the actions object is
    // destroyed first, they read null and the tap does nothing.
    QPointer<HistoryFlow> guarded(flow);
    QPointer<HistoryActions> acting(actions);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(kSide, 8, 8, 4);
    bar->setSpacing(4);
    bar->addWidget(new TextBlock(QStringLiteral("Historial de ventas"), withWeight(text.titleLarge, 700), 1),
                   1, Qt::AlignVCenter);
    m_refresh = new IconButton(history_icons::refresh, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(44, 44);
    connect(m_refresh, &QToolButton::clicked, this, [guarded] {
        if (guarded)
            guarded->refresh();
    });
    bar->addWidget(m_refresh, 0, Qt::AlignVCenter);

    m_search = new SearchField(QStringLiteral("Buscar por número de venta"), QStringLiteral("Buscar ventas"),
                               20, [guarded](const QString& typed) {
                                   if (guarded)
                                       guarded->setSearch(typed);
                               });
    // Shapes the on-screen keyboard; the hint does not itself validate what reaches setSearch().
    m_search->setInputMethodHints(Qt::ImhDigitsOnly);

    auto* chips = new QWidget;
    auto* chipsFlow = new FlowLayout(8, 8, chips);
    for (HistoryRange range : kRanges) {
        // The chip asks the flow whether its range is the current one, so no selection is stored
        // here. Custom has no fixed range to apply and goes through the actions' date choice, a
        // task started without waiting so that the tap returns at once.
        auto* chip = new ChoiceChip(
            flow->chipLabel(range), [guarded, range] { return guarded && guarded->range() == range; },
            [guarded, acting, range] {
                if (!guarded)
                    return;
                if (range != HistoryRange::Custom)
                    guarded->selectRange(range);
                else if (acting)
                    fireAndForget(acting->pickRange(), lcApp(),
                                  QStringLiteral("choosing the history's dates"));
            });
        m_rangeChips.append(chip);
        chipsFlow->addWidget(chip);
    }
    m_sellerChip = new ChoiceChip(
        flow->sellerChipLabel(), [guarded] { return guarded && guarded->seller().has_value(); },
        [acting] {
            if (acting)
                fireAndForget(acting->pickSeller(), lcApp(), QStringLiteral("choosing the history's seller"));
        },
        history_icons::person);
    m_sellerChip->setObjectName(QStringLiteral("sellerChip"));
    chipsFlow->addWidget(m_sellerChip);
    m_filters = new FilterDrawer(
        QStringLiteral("historial"), chips, flow->activeLabels(),
        [guarded] {
            if (guarded)
                guarded->clearFilters();
        },
        false, QMargins(kSide - 8, 0, kSide - 8, 0));

    // The list, below the intro and the unsent notice.
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(kSide, 4, kSide, 16);
    listColumn->setSpacing(10);
    m_intro = new ScreenIntro(
        QStringLiteral("historial"), history_icons::receipt, QStringLiteral("Historial de ventas"),
        QStringLiteral("Aquí ves todas las ventas que has hecho. Toca una para ver el recibo, "
                       "enviarlo o anularla si te equivocaste."),
        QStringLiteral("historial"));
    bindScreenIntro(m_intro, flow->container());
    listColumn->addWidget(m_intro);
    m_unsent = unsentNotice(m_unsentTitle, [guarded] {
        if (guarded)
            guarded->openUnsent();
    });
    listColumn->addWidget(m_unsent);
    m_banner = new OfflineBanner;
    listColumn->addWidget(m_banner);
    m_summary = new QWidget;
    auto* summary = new QHBoxLayout(m_summary);
    summary->setContentsMargins(4, 4, 4, 0);
    summary->setSpacing(10);
    m_total = plainLabel(QString(), withWeight(text.headlineSmall, 800));
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setWordWrap(false);
    m_count = plainLabel(QString(), withSecondaryColor(text.bodyMedium));
    m_count->setObjectName(QStringLiteral("count"));
    summary->addWidget(m_total, 0, Qt::AlignBaseline);
    summary->addWidget(m_count, 1, Qt::AlignBaseline);
    listColumn->addWidget(m_summary);
    m_entries = new QWidget;
    m_entriesLayout = new QVBoxLayout(m_entries);
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    m_entriesLayout->setSpacing(8);
    listColumn->addWidget(m_entries);
    // showStateMessage() adds its widget here, below the entries and in the same scrolled column,
    // so the intro and the unsent notice can stay in view above an empty state or an error.
    auto* stateHolder = new QWidget;
    m_stateLayout = new QVBoxLayout(stateHolder);
    m_stateLayout->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(stateHolder);
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    listColumn->addStretch(1);
    m_scroll = verticalScroll(list);
    new PullToRefresh(m_scroll, [this] {
        if (m_flow)
            m_flow->refresh();
    });
    // Scrolling is only one way to get near the end. The range signal covers a list that changes
    // height without being scrolled, such as a first page too short to fill the view, which would
    // otherwise never ask for the next one.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreIfNear(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { loadMoreIfNear(); });

    m_skeleton = new SkeletonList(6, QMargins(kSide, 8, kSide, 8));
    // Only the list and its skeleton share the stack; the title bar, the search and the filters
    // stay in place while the sales load.
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_skeleton);
    m_stack->addWidget(m_scroll);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    auto* searchRow = new QVBoxLayout;
    searchRow->setContentsMargins(kSide, 0, kSide, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    column->addWidget(m_filters);
    column->addWidget(m_stack, 1);

    // Comes last because it writes to the widgets made above, including the ones in the stack.
    refresh();
}

ChoiceChip* HistoryNarrowLayout::chip(const QString& label) const {
    // Goes by object name through all descendants, so it does not matter how deep the filter panel
    // puts the chips.
    return findChild<ChoiceChip*>(QStringLiteral("chip:") + label);
}

QString HistoryNarrowLayout::unsentText() const {
    // isHidden() gives the notice's own state. isVisible() would also be false whenever this
    // layout is off screen, and the text would then be lost.
    return m_unsent->isHidden() ? QString() : m_unsentTitle->text();
}

QString HistoryNarrowLayout::totalText() const {
    return m_total->text();
}

QString HistoryNarrowLayout::countText() const {
    return m_count->text();
}

// Relies on syncEntries() putting day headers into the layout as bare labels and sales inside a
// wrapper, which the cast passes over.
QStringList HistoryNarrowLayout::dayHeaders() const {
    QStringList headers;
    for (int i = 0; i < m_entriesLayout->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_entriesLayout->itemAt(i)->widget()))
            headers << label->text();
    return headers;
}

// Walks the layout because m_tileOf is sorted by pointer, not by position. The layout holds the
// outer wrappers, so the map leads from each one to its tile; day headers are not in the map and
// drop out.
QList<SaleTile*> HistoryNarrowLayout::tiles() const {
    QList<SaleTile*> tiles;
    for (int i = 0; i < m_entriesLayout->count(); ++i)
        if (auto found = m_tileOf.find(m_entriesLayout->itemAt(i)->widget()); found != m_tileOf.end())
            tiles << found->second;
    return tiles;
}

bool HistoryNarrowLayout::isShowingSkeleton() const {
    return m_stack->currentWidget() == m_skeleton;
}

void HistoryNarrowLayout::refresh() {
    if (!m_flow)
        return;
    m_search->showText(m_flow->search());
    syncChips();
    m_filters->setActiveLabels(m_flow->activeLabels());
    m_unsent->setVisible(m_flow->unsentCount() > 0);
    m_unsentTitle->setText(unsentSalesText(m_flow->unsentCount()));
    // Reads the title back, so it has to follow the setText() above.
    m_unsent->setSemanticLabel(m_unsentTitle->text() +
                               QStringLiteral(". Aparecerán aquí cuando lleguen al servidor"));
    syncState();
    syncEntries();
}

void HistoryNarrowLayout::syncChips() {
    for (int i = 0; i < m_rangeChips.size(); ++i) {
        m_rangeChips[i]->setText(m_flow->chipLabel(kRanges[i]));
        m_rangeChips[i]->sync();
    }
    m_sellerChip->setVisible(m_flow->isAdmin());
    m_sellerChip->setText(m_flow->sellerChipLabel());
    m_sellerChip->sync();
}

// Loading shows the skeleton and every other content the scrolled page. On that page the banner's
// time, the summary and the entries belong to Rows alone; otherwise they are cleared or hidden to
// make room for the message.
void HistoryNarrowLayout::syncState() {
    const HistoryFlow::Content content = m_flow->content();
    m_stack->setCurrentWidget(content == HistoryFlow::Content::Loading ? m_skeleton : m_scroll);
    const bool rows = content == HistoryFlow::Content::Rows;
    m_banner->setState(rows ? m_flow->savedAt() : std::nullopt, 0);
    m_summary->setVisible(rows);
    m_entries->setVisible(rows);
    // Written even while the summary is hidden, so totalText() and countText() alone do not tell
    // whether there are sales on screen.
    const HistoryFlow::Totals totals = m_flow->shownTotals();
    m_total->setText(Money::cup(totals.total));
    m_count->setText(saleCountText(totals.count) + HistoryFlow::totalsCaveat(totals));

    // Called for every content, since this is also what removes an earlier message once sales
    // arrive. The result is not needed: message and list share one page here.
    showStateMessage(m_stateLayout, QStringLiteral("\nDesliza hacia abajo para reintentar."));
}

// Day headers and tiles, in the flow's order; the widgets of entries still shown are kept (a tile stays
// open), those of entries gone are dropped.
void HistoryNarrowLayout::syncEntries() {
    const AppTextTheme text = appTextTheme();
    // Any content but Rows counts as an empty list, so all the entry widgets are deleted below and
    // built anew when rows return.
    const QList<HistoryFlow::Entry> entries =
        m_flow->content() == HistoryFlow::Content::Rows ? m_flow->entries() : QList<HistoryFlow::Entry>{};
    // Widgets still in use move from m_entryWidgets to this map one by one; whatever is left
    // behind at the end belongs to entries that are gone.
    std::map<QString, QWidget*> kept;
    std::vector<QWidget*> ordered;
    int index = 0;
    for (const HistoryFlow::Entry& entry : entries) {
        // Null exactly for day headers, which the later check relies on. Otherwise it points at
        // the sale the flow returned by reference, so it is used only within this pass and not
        // kept.
        const SaleRow* sale = entry.isDay() ? nullptr : &m_flow->shownSale(entry.row);
        QString key = entry.isDay() ? QStringLiteral("day:") + entry.day : QStringLiteral("sale:") + sale->id;
        // Keeps keys unique when an entry repeats: three headers reading "X" become "day:X",
        // "day:X+" and "day:X++". The suffix follows the order of appearance, so an unchanged list
        // gets the same keys, and so the same widgets, on the next refresh.
        while (kept.count(key))
            key += QLatin1Char('+');
        QWidget* widget = nullptr;
        if (auto found = m_entryWidgets.find(key); found != m_entryWidgets.end()) {
            widget = found->second;
            m_entryWidgets.erase(found);
        } else if (entry.isDay()) {
            QLabel* header = plainLabel(entry.day, withSecondaryColor(withWeight(text.bodySmall, 700)));
            header->setContentsMargins(4, 8, 4, 0);
            widget = header;
        } else {
            auto* tile = new SaleTile(m_actions ? m_actions->callbacks() : SaleCallbacks{});
            auto* card = new KeyCard(tile, nullptr, QMargins(), QMargins(), QString());
            // The position passed on stops at 8: the entry at index 3 gives 3, the one at index 20
            // gives 8. Day headers count as positions too. Kept entries do not come through here,
            // so they are not wrapped a second time.
            widget = new FadeSlideIn(card, std::min(index, 8));
            m_tileOf[widget] = tile;
        }
        // Done for kept tiles as well as new ones, so a sale that changed under the same id is
        // updated in place.
        if (sale)
            m_tileOf[widget]->setSale(*sale, m_flow->isAdmin(), m_flow->memberName(sale->soldBy));
        kept[key] = widget;
        ordered.push_back(widget);
        ++index;
    }
    // The tile's map entry has to go with its widget. A later day header could be allocated at the
    // same address, and tiles() would then return the deleted tile for it.
    for (auto& [key, widget] : m_entryWidgets) {
        m_tileOf.erase(widget);
        delete widget;
    }
    m_entryWidgets = std::move(kept);
    // Taken out and put back in order; the widgets stay.
    while (QLayoutItem* item = m_entriesLayout->takeAt(0))
        delete item;
    for (QWidget* widget : ordered)
        m_entriesLayout->addWidget(widget);
}

// Near means within kLoadMoreMargin of the end: with a maximum of 2000 it acts from 1600 on. With
// a maximum of 300 the limit is -100, so even an unscrolled list qualifies. If the added rows
// change the range this runs again, until the end is far enough away or the flow has no more.
void HistoryNarrowLayout::loadMoreIfNear() {
    // Without rows the column is short, so the position test below would pass and ask for more
    // sales for no reason.
    if (!m_flow || !m_flow->hasMore() || m_flow->content() != HistoryFlow::Content::Rows)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum() - kLoadMoreMargin)
        return;
    // After this turn: the scroll bar is in the middle of telling its own change.
    QPointer<HistoryFlow> guarded(m_flow);
    // With this layout as the context, the call is dropped if the layout is destroyed before the
    // timer fires.
    QTimer::singleShot(0, this, [guarded] {
        if (guarded)
            guarded->showMore();
    });
}

} // namespace verallo
