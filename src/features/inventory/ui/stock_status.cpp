/*
 * Draws a stock state as an icon and a word in one small widget, without child widgets. The state
 * is the only thing stored: text, icon, colour and size are worked out from it and the current
 * theme whenever Qt asks for a size or a repaint. A change of state or theme therefore only has to
 * request both.
 */
#include "features/inventory/ui/stock_status.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "features/inventory/ui/stock_icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kIconSize = 16;
constexpr int kGap = 4;

VrIcon iconOf(StockState state) {
    switch (state) {
    case StockState::Out:
        return stock_icons::outOfStock;
    case StockState::Low:
        return stock_icons::lowStock;
    case StockState::Fine:
        break;
    }
    return stock_icons::inStock;
}

QFont labelFont() {
    return withWeight(appTextTheme().bodySmall, 600).font.current();
}

} // namespace

StockStatus::StockStatus(StockState state, QWidget* parent) : QWidget(parent), m_state(state) {
    // Maximum lets a layout make the widget narrower than its hint but not wider.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followTheme(this, [this] {
        updateGeometry();
        update();
    });
}

void StockStatus::setState(StockState state) {
    if (state == m_state)
        return;
    m_state = state;
    // The words differ in length, so a new state needs a new size as well as a repaint.
    updateGeometry();
    update();
}

QString StockStatus::text() const {
    switch (m_state) {
    case StockState::Out:
        return QStringLiteral("Agotado");
    case StockState::Low:
        return QStringLiteral("Inventario bajo");
    case StockState::Fine:
        break;
    }
    return QStringLiteral("Bien");
}

QSize StockStatus::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const qreal icon = VrIcons::font(kIconSize).current().pixelSize();
    // The extra 2 makes up for the fraction that int() cuts off: an icon of 16, the gap of 4 and a
    // text of 40.6 add up to 60.6, cut to 60, and give 62.
    return QSize(int(icon + kGap + metrics.horizontalAdvance(text())) + 2,
                 int(std::max(icon, metrics.height())));
}

void StockStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor color =
        (m_state == StockState::Fine ? AppColors::success() : AppColors::warning()).current();
    painter.setPen(color);
    const QFont iconFont = VrIcons::font(kIconSize).current();
    const qreal icon = iconFont.pixelSize();
    painter.setFont(iconFont);
    painter.drawText(QRectF(0, 0, icon, height()), Qt::AlignCenter, iconOf(m_state).text());
    painter.setFont(labelFont());
    painter.drawText(QRectF(icon + kGap, 0, width() - icon - kGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace verallo
