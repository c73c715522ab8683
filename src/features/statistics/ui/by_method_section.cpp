/*
 * Shows a period's sales per payment method as one folding section, or nothing. The watcher calls
 * refresh() when the figures change; it turns them into m_rows, hides the widget if there are none
 * and builds a new fold only when they differ from m_shown.
 */
#include "features/statistics/ui/by_method_section.h"

#include "app/theme/app_colors.h"
#include "core/money/money.h"
#include "features/statistics/ui/ranking_rows.h"
#include "features/statistics/ui/stats_fold.h"

#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kPayments{0xE05F};

} // namespace

ByMethodSection::ByMethodSection(ProviderContainer& container, Period period, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_period(period) {
    setObjectName(QStringLiteral("byMethod"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void ByMethodSection::refresh() {
    const AsyncValue<std::vector<Json>> read = m_watch.watch(byMethodProvider(m_period));
    m_rows = read.hasError() || !read.valueOrNull()
                 ? QList<MethodRow>{}
                 : methodRows(*read.valueOrNull(), Money::baseCurrencyLabel());
    setVisible(!m_rows.isEmpty());
    // Empty rows leave the hidden fold and m_shown as they are, so the same rows coming back show
    // again without a rebuild.
    if (m_rows.isEmpty() || m_shown == m_rows)
        return;
    QList<RankingEntry> entries;
    for (const MethodRow& row : m_rows)
        entries.append({row.label, row.value, row.amount});
    auto* next = new StatsFold(kPayments, QStringLiteral("Ventas por método de pago"),
                               new RankingRows(entries, AppColors::accent2()), false);
    if (m_fold) {
        // replaceWidget() hands over the old layout item, which is deleted here; the old fold
        // itself goes separately.
        delete layout()->replaceWidget(m_fold, next);
        m_fold->hide();
        m_fold->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    m_fold = next;
    m_shown = m_rows;
}

} // namespace verallo
