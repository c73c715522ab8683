/*
 * Draws a product as one compact cell and keeps the drawing in a pixmap, so that a repaint with
 * nothing changed only copies it. paintEvent fills the pixmap through paintSurface when it is null
 * or no longer matches the widget's size or pixel ratio, then lays the focus mark over it. bound,
 * resizeEvent and changeEvent make the pixmap null; anything new that paintContent shows needs the
 * same, or the tile keeps its old look. The favourite star is a child widget, so it is shown and
 * moved here, not painted.
 */
#include "features/sales/ui/product_tile.h"

#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/theme/theme_font.h"
#include "core/money/money.h"
#include "features/products/ui/product_thumb.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace verallo {

namespace {

constexpr qreal kSide = 10;
constexpr qreal kTopBottom = 8;
// Taken from the width of the name's lines while the product is in the cart: a content 140 wide
// leaves them 116.
constexpr qreal kBadgeRoom = 24;
constexpr int kStar = 12;

// The tile's fonts at the text scale of the moment, made once per scale: a screenful of tiles paints with
// them.
struct TileFonts {
    // No real text scale is negative, so the first call of tileFonts fills the fonts.
    double scale = -1;
    QFont name, price, stock, lowStock, badge;
    qreal priceHeight = 0, stockHeight = 0;
};

// Returns one static object, refilled in place when textScale() changes: use the reference within
// a paint and do not keep it. Call it from the GUI thread, where widgets paint.
const TileFonts& tileFonts() {
    static TileFonts fonts;
    if (fonts.scale != textScale()) {
        fonts.scale = textScale();
        fonts.name = appFont(kInterFamily, 13, 600);
        fonts.price = appFont(kInterFamily, 15, 800);
        fonts.stock = appFont(kInterFamily, 12, 400);
        fonts.lowStock = appFont(kInterFamily, 12, 600);
        fonts.badge = appFont(kInterFamily, 12, 700);
        fonts.priceHeight = QFontMetricsF(fonts.price).height();
        fonts.stockHeight = QFontMetricsF(fonts.stock).height();
    }
    return fonts;
}

} // namespace

ProductTile::ProductTile(QWidget* parent)
    : ProductCell(kFadedOpacity, parent), m_star(new FavouriteStar(kStar, this)) {
    setObjectName(QStringLiteral("productTile"));
    m_star->hide();
}

QString ProductTile::badgeText() const {
    return model().inCartQty ? Money::qty(*model().inCartQty) : QString();
}

void ProductTile::bound(const std::optional<Decimal>&, bool) {
    // Every bind that reaches here changed what the tile shows, or the theme did.
    m_picture = QPixmap();
    m_star->setVisible(model().favourite);
    placeStar();
}

void ProductTile::resizeEvent(QResizeEvent* event) {
    ProductCell::resizeEvent(event);
    m_picture = QPixmap();
    placeStar();
}

void ProductTile::changeEvent(QEvent* event) {
    ProductCell::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        m_picture = QPixmap();
}

void ProductTile::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // Device pixels, rounded: a tile of 150 × 90 at a ratio of 1.5 needs a pixmap of 225 × 135.
    // With the ratio set on the pixmap, paintSurface still draws in the widget's own coordinates.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_picture.isNull() || m_picture.size() != pixels || m_picture.devicePixelRatio() != dpr) {
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(dpr);
        // A new pixmap holds undefined pixels until it is filled.
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        picture.setRenderHint(QPainter::Antialiasing);
        paintSurface(picture);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted on the widget and not into the pixmap, so a change of focus needs no new picture.
    paintFocus(painter);
}

void ProductTile::placeStar() {
    const QRectF box = boxRect();
    // 8 px in from the right and bottom edges: a box that ends at x = 160 puts the 12 px star at
    // 140.
    m_star->move(int(box.right() - 8 - kStar), int(box.bottom() - 8 - kStar));
}

void ProductTile::paintContent(QPainter& painter) {
    const QRectF box = boxRect();
    const QRectF content = box.adjusted(kSide, kTopBottom, -kSide, -kTopBottom);
    const ProductCellFacts& shown = facts();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The strip stops 14 px short of each end: 72 px in a box 100 high. A box under 28 px gets a
    // height of 0, not a negative one.
    painter.fillPath(
        roundedPath(QRectF(box.left(), box.top() + 14, 4, std::max(0.0, box.height() - 28)), {0, 4, 0, 4}),
        brandTint(model().product.name()));

    const TileFonts& fonts = tileFonts();
    const QFont& stock = shown.low ? fonts.lowStock : fonts.stock;
    const QFont& price = fonts.price;
    const qreal stockHeight = fonts.stockHeight;
    const qreal priceHeight = fonts.priceHeight;
    // Laid out from the bottom up, the name taking what is left. With a content from 8 to 92, a
    // stock line of 15 starts at 77 and a price of 18 at 59, so the name has 51.
    const QRectF stockRect(content.left(), content.bottom() - stockHeight, content.width(), stockHeight);
    const QRectF priceRect(content.left(), stockRect.top() - priceHeight, content.width(), priceHeight);

    const QFont& name = fonts.name;
    const qreal lineHeight = 1.2 * name.pixelSize();
    const qreal nameWidth = content.width() - (model().inCartQty ? kBadgeRoom : 0);
    // Whole lines that fit above the price, but at least one. For a 13 px name a line is 15.6: a
    // room of 51 fits 3, cut to 2 below; a room of 10 fits 0, raised to 1.
    const int fitting = std::max(1, int((priceRect.top() - content.top()) / lineHeight));
    painter.setFont(name);
    painter.setPen(AppColors::label());
    qreal y = content.top();
    for (const QString& line : nameLines(name, nameWidth, std::min(2, fitting))) {
        painter.drawText(QRectF(content.left(), y, nameWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += lineHeight;
    }

    // The price is never cut: at the largest letters it is drawn a little smaller.
    const QFont priceFont = fontFitting(price, shown.priceText, priceRect.width());
    painter.setFont(priceFont);
    painter.setPen(AppColors::accent());
    painter.drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(priceFont), shown.priceText, priceRect.width()));
    // So is what is left ("Quedan 1,5 kg").
    const QFont stockFont = fontFitting(stock, shown.stockText, stockRect.width());
    painter.setFont(stockFont);
    painter.setPen(shown.low ? AppColors::warning() : AppColors::secondaryLabel());
    painter.drawText(stockRect, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(stockFont), shown.stockText, stockRect.width()));

    if (model().inCartQty) {
        const QFont& badge = fonts.badge;
        const QFontMetricsF metrics(badge);
        const QString text = badgeText();
        const QSizeF size(metrics.horizontalAdvance(text) + 14, metrics.height() + 4);
        const QRectF pill(box.right() - 6 - size.width(), box.top() + 6, size.width(), size.height());
        painter.setBrush(AppColors::accent());
        painter.drawRoundedRect(pill, 10, 10);
        painter.setFont(badge);
        painter.setPen(AppColors::onAccent());
        painter.drawText(pill, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace verallo
