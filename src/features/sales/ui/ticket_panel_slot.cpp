/*
 * Holds one panel and takes its width from the parent: a new parent moves the event filter over to
 * it, and its resizes then set the width.
 */
#include "features/sales/ui/ticket_panel_slot.h"

#include "app/theme/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

TicketPanelSlot::TicketPanelSlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ticketPanelSlot"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    // Leaves free the left pixel where paintEvent() draws the separator.
    layout->setContentsMargins(1, 0, 0, 0);
    layout->setSpacing(0);
}

void TicketPanelSlot::setPanel(QWidget* panel) {
    // Deleting the old panel also takes it out of the layout; with no panel this does nothing.
    delete m_panel.data();
    m_panel = panel;
    if (panel)
        layout()->addWidget(panel);
}

int TicketPanelSlot::widthFor(int rowWidth) {
    // A row of 900 gives 300, raised to 340; 1200 gives 400; 1500 gives 500, cut to 460.
    return std::clamp(rowWidth / 3, kWidth, kMaxWidth);
}

bool TicketPanelSlot::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        if (m_row)
            m_row->removeEventFilter(this);
        m_row = parentWidget();
        if (m_row) {
            m_row->installEventFilter(this);
            // The filter reports later resizes only, so the present width is applied at once.
            setFixedWidth(widthFor(m_row->width()));
        }
    }
    return QWidget::event(event);
}

bool TicketPanelSlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_row && event->type() == QEvent::Resize)
        setFixedWidth(widthFor(m_row->width()));
    return QWidget::eventFilter(watched, event);
}

void TicketPanelSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::card());
    painter.fillRect(QRect(0, 0, 1, height()), AppColors::separator());
}

} // namespace verallo
