/*
 * Maps a sale's status to a colour and an icon, and paints them with the status label as a badge.
 * The two mappings are free functions, so the sales table draws the same badge without a widget.
 * In the widget, size, text and colours all derive from the one stored status.
 */
#include "features/sales/ui/sale_status_badge.h"

#include "app/ui/vr_page.h"
#include "features/sales/ui/history_icons.h"

#include <QPainter>

namespace verallo {

namespace {

// The same grey in both themes. Like the two below, it hands back the colour for the current theme
// together with a pointer to the function that made it.
ThemeColor cancelledColor() {
    return {QColor(0x8E, 0x8E, 0x93), &cancelledColor};
}

ThemeColor pendingColor() {
    return {themeIsDark() ? QColor(0xFF, 0xAA, 0x72) : QColor(0xB4, 0x47, 0x0B), &pendingColor};
}

ThemeColor collectedColor() {
    return {themeIsDark() ? QColor(0x4A, 0xDE, 0xC8) : QColor(0x0B, 0x7A, 0x6F), &collectedColor};
}

} // namespace

ThemeColor saleStatusColor(SaleStatus status) {
    switch (status) {
    case SaleStatus::Cancelled:
    case SaleStatus::Undone:
        return cancelledColor();
    case SaleStatus::Pending:
        return pendingColor();
    // Collected leaves the switch for the final return, which a value outside the cases would
    // reach too.
    case SaleStatus::Collected:
        break;
    }
    return collectedColor();
}

VrIcon saleStatusIcon(SaleStatus status) {
    return status == SaleStatus::Pending ? history_icons::clock : VrIcon{};
}

SaleStatusBadge::SaleStatusBadge(SaleStatus status, QWidget* parent) : QWidget(parent), m_status(status) {
    setAccessibleName(label());
}

void SaleStatusBadge::setStatus(SaleStatus status) {
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(label());
    // Another label or icon changes the wanted width, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize SaleStatusBadge::sizeHint() const {
    return VrBadge::sizeFor(label(), saleStatusIcon(m_status));
}

// The badge keeps its own height and is centred: 20 px in a 30 px widget starts at y 5. Its width
// is cut to the widget's when there is less room.
void SaleStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize wanted = sizeHint();
    const QRectF box(0, (height() - wanted.height()) / 2.0, std::min(wanted.width(), width()),
                     wanted.height());
    VrBadge::paint(painter, box, label(), saleStatusColor(m_status), saleStatusIcon(m_status));
}

} // namespace verallo
