#include "features/sales/ui/ticket_panel_slot.h"

#include "app/theme/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

TicketPanelSlot::TicketPanelSlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ticketPanelSlot"));
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 0, 0);
    layout->setSpacing(0);
}

void TicketPanelSlot::setPanel(QWidget* panel) {
    delete m_panel.data();
    m_panel = panel;
    if (panel)
        layout()->addWidget(panel);
}

void TicketPanelSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::card());
    painter.fillRect(QRect(0, 0, 1, height()), AppColors::separator());
}

} // namespace verallo
