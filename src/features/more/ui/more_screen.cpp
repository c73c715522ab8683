/*
 * Lays out the hub from a single Shape value: wide or narrow, basic mode, access and search text.
 * Typing, crossing the width limit, the first showing and provider changes lead to refresh(),
 * which compares currentShape() with m_shown and rebuilds the body only if they differ. build()
 * works from m_shown alone, so it can also run again for a theme change. The search field is
 * created once and moved into each new layout, which keeps the typed text across rebuilds.
 */
#include "features/more/ui/more_screen.h"

#include "app/router/open_location.h"
#include "app/theme/theme.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/key_card.h"
#include "app/ui/large_title.h"
#include "app/ui/no_internet_band.h"
#include "app/ui/padded.h"
#include "app/ui/text_block.h"
#include "app/ui/vertical_scroll.h"
#include "features/accessibility/data/accessibility.h"
#include "features/data_status/ui/sync_status_tile.h"
#include "features/more/data/hub_board.h"
#include "features/more/data/more_search.h"
#include "features/more/ui/hub_access_watch.h"
#include "features/more/ui/hub_board_card.h"
#include "features/more/ui/hub_search_results.h"
#include "features/more/ui/menu_row.h"
#include "features/more/ui/themed_body.h"
#include "features/notices/ui/notice_bell.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kTitle = QStringLiteral("Mi negocio");
const QString kNarrowHint = QStringLiteral("¿Qué buscas? Ej.: cerrar caja, precios, deudas");
const QString kWideHint = QStringLiteral("¿Qué buscas? Ej.: cerrar caja, precios");
constexpr int kWideSearchWidth = 380;
constexpr int kResultsWidth = 720;

QVBoxLayout* columnOf(QWidget* widget, QMargins margins, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

QList<QWidget*> rowsOf(ProviderContainer& container, const QList<MenuEntry>& entries, bool compact) {
    QList<QWidget*> rows;
    for (const MenuEntry& entry : entries)
        rows << menuItem(container, entry, compact);
    return rows;
}

} // namespace

MoreScreen::MoreScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_search(new HubSearchField(this)) {
    setObjectName(QStringLiteral("moreScreen"));
    connect(m_search, &HubSearchField::textChanged, this, [this] { m_watch.scheduleUpdate(); });
    // Enter opens the one place the search leaves; with several, the user picks.
    connect(m_search->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Reads the field and not m_shown->query, because the update for the last keystroke may
        // still be waiting when Enter arrives.
        const QString typed = m_search->text();
        // The access comes from m_shown, so nothing can be opened before the first build.
        if (!m_shown || typed.trimmed().isEmpty())
            return;
        const HubSearch found = hubSearch(typed, m_shown->access.isAdmin, m_shown->access.canReceive);
        if (found.results.size() == 1)
            openLocation(m_watch.container(), found.results.first().route);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // ThemedBody runs build() in its constructor. m_shown is still empty then, so the first
    // content is a blank widget and no provider is read.
    m_body = new ThemedBody([this] { return build(); });
    layout->addWidget(verticalScroll(m_body));
}

QWidget* MoreScreen::content() const {
    return m_body->content();
}

// The providers behind the layout are watched only here, so none of them is read until refresh()
// gets past its first check.
MoreScreen::Shape MoreScreen::currentShape() {
    Shape shape;
    shape.wide = width() >= kWideFrom;
    shape.basic = m_watch.watch(isBasicModeProvider);
    shape.access = watchHubAccess(m_watch);
    const QString text = m_search->text();
    // Blanks alone do not count as a search, but other text is kept as typed: adding a blank after
    // "caja" makes a different Shape and so a rebuild.
    if (!text.trimmed().isEmpty())
        shape.query = text;
    return shape;
}

void MoreScreen::refresh() {
    // Holds back only the first build. Once there is content, updates go on even while the screen
    // is hidden.
    if (!m_shown && !isVisible())
        return;
    const Shape next = currentShape();
    if (m_shown == next)
        return;
    // Must come before rebuild(), which calls build() and so reads m_shown.
    m_shown = next;
    // Before the first build the field waits outside the body, where the body's own care for the focus
    // does not reach: the keys stay in it as it moves in, so no letter typed meanwhile goes astray.
    QLineEdit* edit = m_search->lineEdit();
    const bool typing = window()->focusWidget() == edit;
    m_body->rebuild();
    if (typing && window()->focusWidget() != edit)
        edit->setFocus(Qt::OtherFocusReason);
}

void MoreScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only crossing the limit matters: going from 800 to 900 px is left to the layouts, going from
    // 800 to 700 px swaps the board for the list.
    if (m_shown && (width() >= kWideFrom) != m_shown->wide)
        m_watch.scheduleUpdate();
}

void MoreScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The hub reads nothing while it only lies under a page opened from elsewhere; it starts once it stays
    // in sight, at the next turn (a page stacked under another is shown for a moment while it is placed).
    if (!m_shown)
        m_watch.scheduleUpdate();
}

QWidget* MoreScreen::build() {
    if (!m_shown)
        return new QWidget;
    const Shape shape = *m_shown;
    return shape.wide ? buildWide(shape) : buildNarrow(shape);
}

QWidget* MoreScreen::narrowHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 8, 0);
    row->setSpacing(0);
    row->addWidget(new LargeTitle(kTitle), 1);
    row->addWidget(new NoticeBell(m_watch.container()), 0, Qt::AlignTop);
    row->addWidget(new SettingsGear, 0, Qt::AlignTop);
    return header;
}

// Adding m_search to the row takes it out of its former parent. ThemedBody builds the new content
// before it drops the old, so the field has already moved when the old page is deleted.
QWidget* MoreScreen::wideHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* title = new TextBlock(kTitle, withWeight(appTextTheme().headlineSmall, 700), 1);
    row->addWidget(title, 1, Qt::AlignVCenter);
    row->addWidget(m_search, 0, Qt::AlignVCenter);
    row->addWidget(new NoticeBell(m_watch.container()), 0, Qt::AlignVCenter);
    row->addWidget(new SettingsGear, 0, Qt::AlignVCenter);
    return header;
}

// Makes the same hubSearch() call as the Enter handler, so a single listed result is the place
// Enter opens.
QWidget* MoreScreen::results(const Shape& shape) {
    return new HubSearchResults(m_watch.container(),
                                hubSearch(shape.query, shape.access.isAdmin, shape.access.canReceive));
}

QWidget* MoreScreen::buildNarrow(const Shape& shape) {
    auto* page = new QWidget;
    QVBoxLayout* column = columnOf(page, QMargins(0, 0, 0, 24), 0);
    // Running position handed to each FadeSlideIn: the header gets 0, the lists below it 1 and, in
    // basic mode, 2.
    int index = 0;
    column->addWidget(new FadeSlideIn(narrowHeader(), index++));
    m_search->setHint(kNarrowHint);
    // Undoes the fixed width buildWide() sets, which fixes both minimum and maximum. Without these
    // two lines the field would stay 380 px wide after the window is narrowed.
    m_search->setMinimumWidth(0);
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(padded(m_search, QMargins(16, 0, 16, 16)));
    // While searching, the page ends here, so the rows, the connection band and the status tile
    // are not even created.
    if (!shape.query.isEmpty()) {
        column->addWidget(results(shape));
        column->addStretch(1);
        return page;
    }
    column->addWidget(padded(new NoInternetBand, QMargins(16, 0, 16, 0)));
    column->addWidget(new GroupedSection({new SyncStatusTile(m_watch.container())}, true));
    ProviderContainer& container = m_watch.container();
    // The rows have no parent until a section takes them. Both branches below place this list
    // exactly once; a branch that did not would leak the rows.
    const QList<QWidget*> groups = rowsOf(container, hubGroupRows(shape.access), false);
    if (shape.basic) {
        column->addWidget(
            new FadeSlideIn(new GroupedSection(rowsOf(container, essentials(shape.access), false), true,
                                               QStringLiteral("Lo esencial")),
                            index++));
        column->addWidget(
            new FadeSlideIn(new GroupedSection(groups, true, QStringLiteral("Más herramientas")), index++));
    } else {
        column->addWidget(new FadeSlideIn(new GroupedSection(groups, true), index++));
    }
    column->addStretch(1);
    return page;
}

// Spreads the cards over two columns of equal width, with the data-status tile at the top of the
// right one.
QWidget* MoreScreen::board(const Shape& shape) {
    ProviderContainer& container = m_watch.container();
    const BoardColumns columns = balanceColumns(boardCards(shape.access, shape.basic));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("board"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // `first` goes above the cards; null means the column starts with its cards.
    const auto makeColumn = [&](const char* name, const QList<BoardCard>& cards, QWidget* first) {
        auto* box = new QWidget;
        box->setObjectName(QString::fromLatin1(name));
        // Ignoring the width hints lets the equal stretch alone decide, so a long text cannot
        // widen its column. A page of 760 px has 712 px inside its margins, which gives each
        // column 348 px beside the 16 px gap.
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QVBoxLayout* list = columnOf(box, QMargins(), 16);
        if (first)
            list->addWidget(first);
        for (const BoardCard& card : cards)
            list->addWidget(new HubBoardCard(container, card));
        // Takes up the spare height, so the cards of the shorter column stay at the top instead of
        // spreading out.
        list->addStretch(1);
        layout->addWidget(box, 1);
    };
    makeColumn("boardLeft", columns.left, nullptr);
    auto* tile = new KeyCard(new SyncStatusTile(container), nullptr, QMargins(0, 4, 0, 4), QMargins(), {},
                             KeyCardKind::List);
    makeColumn("boardRight", columns.right, tile);
    return row;
}

QWidget* MoreScreen::buildWide(const Shape& shape) {
    auto* page = new QWidget;
    QVBoxLayout* column = columnOf(page, QMargins(24, 20, 24, 24), 16);
    // Hint and width are set on the shared field before wideHeader() places it, since the narrow
    // layout may have left its own values there.
    m_search->setHint(kWideHint);
    m_search->setFixedWidth(kWideSearchWidth);
    column->addWidget(wideHeader());
    if (!shape.query.isEmpty()) {
        // Results replace the board but not the header, so the field stays in view while the user
        // types.
        column->addWidget(centred(results(shape), kResultsWidth));
    } else {
        column->addWidget(new NoInternetBand);
        column->addWidget(board(shape));
    }
    column->addStretch(1);
    return page;
}

} // namespace verallo
