/*
 * Keeps a row limit that starts at one batch and grows as the scroll bar nears its end, then calls
 * back for more rows. The list must ask limitFor for its count, since that also tells follow() how
 * many rows match.
 */
#include "app/ui/rows_as_reached.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace verallo {

RowsAsReached::RowsAsReached(QAbstractScrollArea* scroll, qsizetype batch, int nearEnd,
                             std::function<void()> grown)
    : QObject(scroll), m_scroll(scroll), m_batch(batch), m_nearEnd(nearEnd), m_grown(std::move(grown)),
      m_limit(batch) {
    QScrollBar* bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { follow(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { follow(); });
}

qsizetype RowsAsReached::limitFor(const QString& filter, qsizetype matching) {
    if (filter != m_filter) {
        m_filter = filter;
        m_limit = m_batch;
    }
    m_matching = matching;
    return std::min(m_limit, matching);
}

void RowsAsReached::follow() {
    if (m_matching <= m_limit)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // With a maximum of 1000 and nearEnd 200, growth starts at 800.
    if (bar->value() < bar->maximum() - m_nearEnd)
        return;
    // Raised before the callback, whose new rows can change the range and bring control back here.
    m_limit += m_batch;
    if (m_grown)
        m_grown();
}

} // namespace verallo
