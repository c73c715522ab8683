/*
 * Keeps a history layout in step with its flow: the flow's signals call the subclass's refresh()
 * while the widget is visible, and each show calls it again. Subclasses call showStateMessage()
 * from there, which holds at most one EmptyState and rebuilds it only when its icon or text
 * changes.
 */
#include "features/sales/ui/history_layout.h"

#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "features/sales/data/history_flow.h"
#include "features/sales/ui/history_icons.h"

#include <QVBoxLayout>

namespace verallo {

// Only connects: refresh() is still pure virtual here, so a subclass has to call it once its own
// widgets exist.
HistoryLayout::HistoryLayout(HistoryFlow* flow, QWidget* parent) : QWidget(parent), m_flow(flow) {
    // The layout out of sight catches up when it is shown again.
    for (auto signal : {&HistoryFlow::queryChanged, &HistoryFlow::dataChanged, &HistoryFlow::contextChanged})
        connect(flow, signal, this, [this] {
            if (isVisible())
                refresh();
        });
}

void HistoryLayout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

bool HistoryLayout::showStateMessage(QVBoxLayout* holder, const QString& retryHint) {
    VrIcon icon = history_icons::receipt;
    QString message;
    if (m_flow && m_flow->content() == HistoryFlow::Content::Empty) {
        message = m_flow->emptyText();
        if (m_flow->savedAt())
            icon = history_icons::offline;
    } else if (m_flow && m_flow->content() == HistoryFlow::Content::Error) {
        message = m_flow->errorText() + retryHint;
        icon = history_icons::offline;
    }
    // The icon is part of the key, so the same text with another icon still gives a new widget; an
    // empty key means no message.
    const QString key =
        message.isEmpty() ? QString() : QString::number(icon.codePoint) + QLatin1Char('\x1f') + message;
    if (key == m_emptyKey)
        return !key.isEmpty();
    m_emptyKey = key;
    delete m_emptyState;
    m_emptyState = nullptr;
    if (key.isEmpty())
        return false;
    m_emptyState = new EmptyState(icon, message);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    m_emptyState->setMinimumHeight(320);
    holder->addWidget(m_emptyState);
    return true;
}

} // namespace verallo
