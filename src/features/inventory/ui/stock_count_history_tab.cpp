/*
 * Shows past stock counts as cards that open on a press to list the products whose count differed.
 * The watcher's callback and the constructor both run refresh(), which reads the history and picks
 * one page of a stack: skeleton, error, empty or list. Cards are made again only when the entries
 * differ from those last built, so a refresh with equal data keeps open cards open. m_cards and
 * m_details are filled in step, and an index into one is valid for the other.
 */
#include "features/inventory/ui/stock_count_history_tab.h"

#include "app/state/provider_watcher.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/skeleton.h"
#include "app/ui/vertical_scroll.h"
#include "core/money/money.h"
#include "features/inventory/data/stock_count_flow.h"
#include "features/inventory/ui/stock_count_icons.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {} // namespace

// The plus is added by hand for positive differences; zero and negative ones get no extra sign.
// Expected 10 and counted 12 ends in "(+2)", given a diff of 2.
QString stockCountHistoryLine(const StockCountHistoryItem& item) {
    return item.name + QStringLiteral(": esperado ") + Money::qty(item.expected) +
           QStringLiteral(", contado ") + Money::qty(item.counted) + QStringLiteral(" (") +
           (item.diff.sign() > 0 ? QStringLiteral("+") : QString()) + Money::qty(item.diff) +
           QLatin1Char(')');
}

QString stockCountHistorySubtitle(const StockCountHistoryEntry& entry) {
    return QString::number(entry.adjusted) + QStringLiteral(" ajustes · faltante ") +
           Money::cup(entry.shortageCost) + QStringLiteral(" · sobrante ") + Money::cup(entry.surplusCost);
}

// The watcher is created before the pages, while refresh() needs the stack and its pages. That is
// why the explicit refresh() comes last; it is also the call that first watches the provider.
StockCountHistoryTab::StockCountHistoryTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_watcher(new ProviderWatcher(container, this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("stockCountHistory"));
    m_stack = new QStackedWidget;
    // The order of the pages matters: refresh() selects the skeleton as index 0 and the list as
    // index 3. A page added before the list would shift those numbers.
    m_stack->addWidget(new SkeletonList);
    m_error =
        new EmptyState(stock_count_icons::offline,
                       QStringLiteral("Para ver los conteos anteriores hace falta conexión a internet."));
    m_error->setObjectName(QStringLiteral("historyError"));
    m_stack->addWidget(m_error);
    m_empty = new EmptyState(
        stock_count_icons::history,
        QStringLiteral("Aún no has contado nada.\nHaz tu primer conteo y queda guardado aquí."));
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_stack->addWidget(m_empty);
    m_listBox = new QWidget;
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(16, 12, 16, 16);
    m_list->setSpacing(8);
    // This stretch has to remain the last item, because rebuild() inserts each card just before
    // it.
    m_list->addStretch(1);
    m_stack->addWidget(verticalScroll(m_listBox));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);
    refresh();
}

void StockCountHistoryTab::refresh() {
    const AsyncValue<QList<StockCountHistoryEntry>> history = m_watcher->watch(stockCountHistoryProvider);
    // A failure that has settled wins over an older value and hides the list. While a retry is
    // loading, the code falls through and shows the earlier entries if there are any, else the
    // skeleton.
    if (history.hasError() && !history.isLoading()) {
        m_stack->setCurrentWidget(m_error);
        return;
    }
    if (!history.hasValue()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    const QList<StockCountHistoryEntry>& entries = history.value();
    // m_shown and the cards are left as they are here, so if the same entries come back the hidden
    // list is shown again without a rebuild.
    if (entries.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    if (m_shown != entries)
        rebuild(entries);
    m_stack->setCurrentIndex(3);
}

void StockCountHistoryTab::rebuild(const QList<StockCountHistoryEntry>& entries) {
    m_shown = entries;
    // Deleting a card also takes it out of the layout, leaving the stretch in place. The details
    // sit inside the cards, so both lists must be cleared together or m_details would hold
    // dangling pointers.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_details.clear();
    const AppTextTheme text = appTextTheme();
    for (const StockCountHistoryEntry& entry : entries) {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        const QString title = entry.createdAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        column->addWidget(plainLabel(title, withColor(text.titleMedium, AppColors::label())));
        column->addWidget(plainLabel(stockCountHistorySubtitle(entry),
                                     withColor(text.bodySmall, AppColors::secondaryLabel())));
        auto* details = new QWidget;
        details->setObjectName(QStringLiteral("historyDetails"));
        auto* lines = new QVBoxLayout(details);
        lines->setContentsMargins(0, 6, 0, 0);
        lines->setSpacing(4);
        // Name and note are both optional: the separator appears only when both exist, and with
        // neither the line is left out.
        QStringList who;
        if (entry.byName)
            who << *entry.byName;
        if (entry.note)
            who << *entry.note;
        if (!who.isEmpty())
            lines->addWidget(plainLabel(who.join(QStringLiteral(" · ")),
                                        withColor(text.bodySmall, AppColors::secondaryLabel())));
        // Products that matched are skipped, so a count without differences opens to the name and
        // note at most.
        for (const StockCountHistoryItem& item : entry.items)
            if (!item.diff.isZero())
                lines->addWidget(
                    plainLabel(stockCountHistoryLine(item), withColor(text.bodyMedium, AppColors::label())));
        // Cards start closed, and a hidden widget takes no room in the column.
        details->hide();
        column->addWidget(details);
        // The position this card is about to take in both lists. It is captured by value and stays
        // right because cards are only appended here and all go at once on the next rebuild.
        const int index = int(m_cards.size());
        auto* card = new KeyCard(
            inner, [this, index] { toggle(index); }, QMargins(16, 12, 16, 12), QMargins(), title);
        card->setObjectName(QStringLiteral("historyRow"));
        // Inserting before the stretch keeps the order of the entries: with two cards present
        // count() is 3, so the next goes in at 2.
        m_list->insertWidget(m_list->count() - 1, card);
        m_cards << card;
        m_details << details;
    }
}

void StockCountHistoryTab::toggle(int index) {
    if (index < 0 || index >= m_details.size())
        return;
    // isHidden() reads the widget's own flag. isVisible() would also be false whenever the tab
    // itself is off screen, and a toggle would then fail to close an open card.
    m_details[index]->setVisible(m_details[index]->isHidden());
}

// An index out of range counts as closed.
bool StockCountHistoryTab::isOpen(int index) const {
    return index >= 0 && index < m_details.size() && !m_details[index]->isHidden();
}

} // namespace verallo
