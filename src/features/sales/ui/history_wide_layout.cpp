/*
 * Builds the wide history page once: a header, a row of controls, and a stack that shows the
 * skeleton, the table with the sale's detail, or a message. Controls change the flow or start a
 * task in the actions, and the flow's signals lead back to refresh(), which rewrites the header
 * and controls and lets syncState() pick the page. The table is given the flow directly, while the
 * detail is filled from the flow's selected sale.
 */
#include "features/sales/ui/history_wide_layout.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/theme_font.h"
#include "app/ui/empty_state.h"
#include "app/ui/flow_layout.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/offline_banner.h"
#include "app/ui/plain_label.h"
#include "app/ui/search_field.h"
#include "app/ui/skeleton.h"
#include "app/ui/vr_page.h"
#include "app/ui/vr_table.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "features/sales/data/history_flow.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/ui/history_actions.h"
#include "features/sales/ui/history_icons.h"
#include "features/sales/ui/sale_detail.h"
#include "features/sales/ui/sale_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

// refresh() pairs these with m_rangePills by index, so the pills have to be made in this order.
constexpr HistoryRange kRanges[] = {HistoryRange::Today, HistoryRange::Week, HistoryRange::Month,
                                    HistoryRange::All, HistoryRange::Custom};

} // namespace

HistoryWideLayout::HistoryWideLayout(HistoryFlow* flow, HistoryActions* actions, QWidget* parent)
    : HistoryLayout(flow, parent) {
    setObjectName(QStringLiteral("historyWide"));
    const AppTextTheme text = appTextTheme();
    // Null once the flow or the actions object is destroyed, which turns the callbacks below into
    // no-ops.
    QPointer<HistoryFlow> guarded(flow);
    QPointer<HistoryActions> acting(actions);

    auto* unsentContent = new QWidget;
    auto* unsentRow = new QHBoxLayout(unsentContent);
    unsentRow->setContentsMargins(0, 0, 0, 0);
    unsentRow->setSpacing(8);
    QLabel* unsentIcon =
        plainLabel(history_icons::unsent.text(), TextStyle{VrIcons::font(20), AppColors::warm()});
    unsentIcon->setWordWrap(false);
    unsentRow->addWidget(unsentIcon);
    m_unsentLabel = plainLabel(QString(), withWeight(text.bodyMedium, 600));
    m_unsentLabel->setWordWrap(false);
    unsentRow->addWidget(m_unsentLabel);
    m_unsent = new KeyCard(
        unsentContent,
        [guarded] {
            if (guarded)
                guarded->openUnsent();
        },
        QMargins(12, 8, 14, 8), QMargins(), QString(), KeyCardKind::Notice);
    m_unsent->setObjectName(QStringLiteral("unsentButton"));
    m_refresh = new IconButton(history_icons::refresh, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(40, 40);
    connect(m_refresh, &QToolButton::clicked, this, [guarded] {
        if (guarded)
            guarded->refresh();
    });
    m_header = new VrHeader(QStringLiteral("Mis ventas"), QString(), {m_unsent, m_refresh});

    auto* controls = new QWidget;
    auto* row = new FlowLayout(6, 8, controls);
    m_search = new SearchField(QStringLiteral("Buscar por N.º de venta"), QStringLiteral("Buscar ventas"), 18,
                               [guarded](const QString& typed) {
                                   if (guarded)
                                       guarded->setSearch(typed);
                               });
    m_search->setInputMethodHints(Qt::ImhDigitsOnly);
    // Its width is set for texts at their normal size; it grows with them so the hint stays whole.
    const auto sizeSearch = [search = m_search] {
        // Rounded to whole pixels: at a text scale of 1.5 the field is one and a half times
        // kSearchWidth.
        search->setFixedWidth(qRound(kSearchWidth * textScale()));
    };
    // Sets the first width directly; followTheme() gets the same function for later changes.
    sizeSearch();
    followTheme(m_search, sizeSearch);
    // Dense: the controls row keeps to the height of the pills around it.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { padding: 7px 10px; }"));
    row->addWidget(m_search);
    row->addSpacing(12);
    for (HistoryRange range : kRanges) {
        // A pill takes its selection as a plain value, unlike the narrow layout's chips, which ask
        // the flow. refresh() therefore has to set it again after each change.
        auto* pill = new VrPill(flow->chipLabel(range), flow->range() == range, [guarded, acting, range] {
            if (!guarded)
                return;
            if (range != HistoryRange::Custom)
                guarded->selectRange(range);
            else if (acting)
                fireAndForget(acting->pickRange(), lcApp(), QStringLiteral("choosing the history's dates"));
        });
        // Named by the number of the range, so the name stays the same when refresh() changes the
        // label.
        pill->setObjectName(QStringLiteral("pill:%1").arg(int(range)));
        m_rangePills.append(pill);
        row->addWidget(pill);
    }
    row->addSpacing(12);
    m_sellerPill = new VrPill(
        flow->sellerChipLabel(), false,
        [acting] {
            if (acting)
                fireAndForget(acting->pickSeller(), lcApp(), QStringLiteral("choosing the history's seller"));
        },
        history_icons::person);
    m_sellerPill->setObjectName(QStringLiteral("sellerPill"));
    row->addWidget(m_sellerPill);

    m_skeleton = new SkeletonList(6, QMargins(0, 0, 0, 0));
    auto* tableHeader = new VrTableHeader(SaleTable::columns());
    // Nothing in refresh() hands rows to the table; the flow given here is its source.
    m_table = new SaleTable(flow);
    auto* tableCard = new VrTableCard(tableHeader, m_table);
    m_banner = new OfflineBanner;
    auto* tableColumn = new QVBoxLayout;
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    tableColumn->addWidget(m_banner);
    tableColumn->addWidget(tableCard, 1);
    // One detail serves whichever sale is selected, so the callbacks are taken once, here, and not
    // per sale as for the narrow layout's tiles.
    m_detail = new SaleDetail(actions ? actions->callbacks() : SaleCallbacks{});
    m_detailCard = new KeyCard(m_detail, nullptr, QMargins(), QMargins(), QString());
    m_detailCard->setFixedWidth(kDetailWidth);
    m_rows = new QWidget;
    auto* rowsLayout = new QHBoxLayout(m_rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(12);
    rowsLayout->addLayout(tableColumn, 1);
    rowsLayout->addWidget(m_detailCard);
    // The message has a page of its own, so it replaces the table and the detail together.
    m_statePage = new QWidget;
    m_stateLayout = new QVBoxLayout(m_statePage);
    m_stateLayout->setContentsMargins(0, 0, 0, 0);

    m_stack = new QStackedWidget;
    m_stack->addWidget(m_skeleton);
    m_stack->addWidget(m_rows);
    m_stack->addWidget(m_statePage);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    column->addWidget(m_header);
    column->addWidget(controls);
    column->addWidget(m_stack, 1);

    // Needs all the widgets above, and gives the seller pill and the header their first real
    // state.
    refresh();
}

QString HistoryWideLayout::unsentText() const {
    // The notice's own flag, so the answer does not depend on this layout being on screen.
    return m_unsent->isHidden() ? QString() : m_unsentLabel->text();
}

bool HistoryWideLayout::isShowingSkeleton() const {
    return m_stack->currentWidget() == m_skeleton;
}

void HistoryWideLayout::refresh() {
    if (!m_flow)
        return;
    // An empty result counts as loaded and still gets a subtitle with its totals. While loading or
    // after an error the subtitle is blank, so no amount appears that was not read.
    const bool loaded = m_flow->content() != HistoryFlow::Content::Loading &&
                        m_flow->content() != HistoryFlow::Content::Error;
    const HistoryFlow::Totals totals = m_flow->rangeTotals();
    m_header->setSubtitle(loaded ? Money::cup(totals.total) + QStringLiteral(" · ") +
                                       saleCountText(totals.count) + HistoryFlow::totalsCaveat(totals)
                                 : QString());
    m_unsent->setVisible(m_flow->unsentCount() > 0);
    m_unsentLabel->setText(unsentSalesText(m_flow->unsentCount()));
    // Reads the label back, so it has to follow the setText() above.
    m_unsent->setSemanticLabel(m_unsentLabel->text());
    m_search->showText(m_flow->search());
    for (int i = 0; i < m_rangePills.size(); ++i) {
        m_rangePills[i]->setLabel(m_flow->chipLabel(kRanges[i]));
        m_rangePills[i]->setSelected(m_flow->range() == kRanges[i]);
    }
    m_sellerPill->setVisible(m_flow->isAdmin());
    m_sellerPill->setLabel(m_flow->sellerChipLabel());
    m_sellerPill->setSelected(m_flow->seller().has_value());
    syncState();
}

void HistoryWideLayout::syncState() {
    const HistoryFlow::Content content = m_flow->content();
    // The banner and the detail sit on the rows page, so they are left alone while another page
    // covers them. The selection can be null, hence the check before the detail is filled.
    if (content == HistoryFlow::Content::Rows) {
        m_banner->setState(m_flow->savedAt(), 0);
        if (const SaleRow* selected = m_flow->selectedSale())
            m_detail->setSale(*selected, m_flow->isAdmin(), m_flow->memberName(selected->soldBy));
    }
    // Called for every content, Rows and Loading included, because it also removes a message that
    // no longer applies. Its result decides the page: true for an empty result or an error with a
    // text to show, false when the skeleton or the rows are due.
    if (showStateMessage(m_stateLayout, QStringLiteral("\nToca actualizar para reintentar.")))
        m_stack->setCurrentWidget(m_statePage);
    else
        m_stack->setCurrentWidget(content == HistoryFlow::Content::Loading ? m_skeleton : m_rows);
}

} // namespace verallo
