/*
 * Shows products as painted cards: one delegate measures and draws the rows, with no widget per
 * product. It reads products from the flow by row number, not from the model's data, so the
 * model's rows must follow the flow's visible order. partsFor() holds the geometry that both
 * sizeHint() and paint() use, and what paintTexts() draws must be counted there. The view supplies
 * the entrance clock and the button rectangles for the row actions, and asks for a new layout when
 * its width, font or palette changes.
 */
#include "features/products/ui/product_card_list.h"

#include "app/ui/text_block.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "features/products/data/product_labels.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/product_list_model.h"
#include "features/products/ui/product_row_actions.h"
#include "features/products/ui/product_row_texts.h"
#include "features/products/ui/product_thumb.h"
#include "features/products/ui/products_list_flow.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

constexpr qreal kPadX = 14;
constexpr qreal kPadY = 12;
constexpr qreal kThumbGap = 12;
constexpr qreal kStockHeight = 24;
constexpr qreal kRise = 14;
constexpr qreal kThumbRadius = 12;

// Line heights sit beside their fonts so that measuring a card builds no font metrics for them;
// both must be renewed together.
struct CardFonts {
    QFont name;
    QFont price;
    QFont small;
    QFont pill;
    qreal nameLine = 0;
    qreal priceLine = 0;
    qreal smallLine = 0;
};

CardFonts cardFonts() {
    const AppTextTheme text = appTextTheme();
    CardFonts fonts;
    fonts.name = withWeight(text.bodyLarge, 600).font;
    fonts.price = withWeight(text.bodyMedium, 700).font;
    fonts.small = text.bodySmall.font;
    fonts.pill = withWeight(text.bodySmall, 600).font;
    fonts.nameLine = QFontMetricsF(fonts.name).height();
    fonts.priceLine = QFontMetricsF(fonts.price).height();
    fonts.smallLine = QFontMetricsF(fonts.small).height();
    return fonts;
}

// The parts of one card, in the card's coordinates.
struct CardParts {
    QRectF thumb;
    QRectF text;
    // Null for anyone but an admin; paint() tests this to decide whether to draw the button.
    QRectF actions;
    int nameLines = 1;
    // Height of the card alone; sizeHint() adds the gap to the next one.
    qreal height = 0;
};

class ProductCardDelegate : public QStyledItemDelegate {
public:
    ProductCardDelegate(ProductCardList* view, ProductsListFlow* flow, ThumbFades* fades)
        : QStyledItemDelegate(view), m_view(view), m_flow(flow), m_fades(fades), m_fonts(cardFonts()) {}

    // Fonts and shadows follow the theme; everything measured with the old ones goes.
    void restyle() {
        m_fonts = cardFonts();
        m_advances.clear();
        m_shadows.clear();
    }

    // Adds up the text block from the parts this product has, then centres thumbnail and text
    // separately in the resulting height. With line heights of 20 for the name, 18 for the price
    // and 16 for small text, a one-line name gives 20 + 2 + 18 + 4 + 24 = 68. A pack line and a
    // meta line add 18 each, making 104, and the padding brings the card to 128, provided the
    // thumbnail is no taller than the text. The flow must be alive: callers check it first.
    CardParts partsFor(const Product& product, qreal width) const {
        CardParts parts;
        const bool admin = m_flow->isAdmin();
        const qreal right = admin ? ProductCardList::kActionsWidth + 4 : kPadX;
        const qreal textLeft = kPadX + ProductCardList::kThumbSide + kThumbGap;
        // The floor of 40 keeps the text width positive when the view is very narrow, as it can be
        // before its first real layout.
        const qreal textWidth = std::max<qreal>(40, width - textLeft - right);
        // A name wider than one line reserves two and no more; whatever still does not fit is cut.
        parts.nameLines = nameAdvance(product.name()) > textWidth ? 2 : 1;
        qreal content = parts.nameLines * m_fonts.nameLine + 2 + m_fonts.priceLine + 4 + kStockHeight;
        if (product.packSize())
            content += 2 + m_fonts.smallLine;
        // This must agree with metaLine(): paintTexts() draws that line whenever its text is not
        // empty, and one that was not counted here would run below the content area.
        if (!product.row().isActive || m_flow->categoryName(product.row().categoryId))
            content += 2 + m_fonts.smallLine;
        // Rounded up because sizeHint() converts the height to int, which would otherwise cut off
        // the fraction.
        parts.height = std::ceil(kPadY + std::max<qreal>(ProductCardList::kThumbSide, content) + kPadY);
        parts.thumb = QRectF(kPadX, (parts.height - ProductCardList::kThumbSide) / 2,
                             ProductCardList::kThumbSide, ProductCardList::kThumbSide);
        parts.text = QRectF(textLeft, (parts.height - content) / 2, textWidth, content);
        parts.actions = admin ? QRectF(width - ProductCardList::kActionsWidth - 4,
                                       (parts.height - ProductCardList::kActionsWidth) / 2,
                                       ProductCardList::kActionsWidth, ProductCardList::kActionsWidth)
                              : QRectF();
        return parts;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // The flow may be destroyed before the view, and a row may lie beyond the products the
        // flow now shows; both yield an empty size instead of a read out of range.
        if (!m_flow || index.row() >= m_flow->visibleCount())
            return {};
        // paint() measures again with the width of the item's rectangle, so the two widths must
        // match, or a name could wrap to two lines in a card sized for one.
        const int width = m_view->viewport()->width();
        const CardParts parts = partsFor(m_flow->visibleProduct(index.row()), width);
        return {width, int(parts.height) + ProductCardList::kGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!m_flow || index.row() >= m_flow->visibleCount())
            return;
        const Product& product = m_flow->visibleProduct(index.row());
        // The item's rectangle includes the gap under the card, which is taken off here so that
        // nothing is painted in it.
        const QRectF card(option.rect.left(), option.rect.top(), option.rect.width(),
                          option.rect.height() - ProductCardList::kGap);
        const CardParts parts = partsFor(product, card.width());
        const qreal entrance = m_view->entranceValue(index.row());
        if (entrance <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(std::clamp(entrance, 0.0, 1.0));
        // From here on, drawing uses the card's own coordinates. The card starts 14 below its
        // place and rises as it fades in: at an entrance of 0.25 it is still 0.75 * 14 = 10.5 too
        // low.
        painter->translate(card.left(), card.top() + (1 - entrance) * kRise);
        const QRectF box(0, 0, card.width(), parts.height);
        paintSurface(*painter, box, option, index);

        const bool active = product.row().isActive;
        qreal photoOpacity = 1;
        const QImage photo = m_fades->photo(product.row().imageUrl.value_or(QString()),
                                            ProductCardList::kThumbSide, &photoOpacity);
        // The inner save and restore limit the dimming to the thumbnail; without them the texts of
        // an inactive product would fade too. The factor multiplies the entrance opacity, so at
        // 0.6 the thumbnail is drawn at 0.3.
        painter->save();
        if (!active)
            painter->setOpacity(painter->opacity() * 0.5);
        paintProductThumb(*painter, parts.thumb, kThumbRadius, product.name(), photo, photoOpacity);
        painter->restore();

        paintTexts(*painter, product, parts);
        if (!parts.actions.isNull()) {
            painter->setFont(VrIcons::font(20));
            painter->setPen(AppColors::secondaryLabel());
            painter->drawText(parts.actions, Qt::AlignCenter, product_icons::more.text());
        }
        painter->restore();
    }

private:
    // Widths are cached by name alone, which holds only for the current name font; restyle() must
    // therefore empty the cache. It spares measuring the name again at each layout and repaint.
    qreal nameAdvance(const QString& name) const {
        auto it = m_advances.constFind(name);
        if (it != m_advances.constEnd())
            return *it;
        const qreal advance = QFontMetricsF(m_fonts.name).horizontalAdvance(name);
        m_advances.insert(name, advance);
        return advance;
    }

    // Paints from the bottom up: shadow, fill, hover tint, border and, last, the keyboard focus
    // ring, so that the tint cannot cover the outlines.
    void paintSurface(QPainter& painter, const QRectF& box, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const {
        const SurfaceDecoration look = KeyCard::decorationFor(KeyCardKind::List);
        const QPainterPath shape = roundedPath(box, look.radii);
        if (!look.shadows.isEmpty()) {
            const QImage& shadow = shadowFor(box.size(), look, painter.device()->devicePixelRatioF());
            const QMarginsF reach = shadowExtent(look.shadows);
            // The image includes the shadow's reach around the card, so it starts at a negative
            // offset: with a reach of 8 left and 4 above, drawing at (-8, -4) puts the card's
            // corner at (0, 0).
            painter.drawImage(QPointF(-reach.left(), -reach.top()), shadow);
        }
        if (look.fill)
            painter.fillPath(shape, *look.fill);
        if (option.state & QStyle::State_MouseOver)
            painter.fillPath(shape, withOpacity(AppColors::label(), 0.04));
        // A stroke is centred on its path, so the path moves in by half the pen's width: 0.5 suits
        // a border of 1, and the focus ring of 2 below moves in by 1. Both then stay inside the
        // card.
        if (look.border)
            painter.strokePath(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), look.radii),
                               QPen(look.border->color, look.border->width));
        if (m_view->rowActions() && m_view->rowActions()->showsKeyboardFocus() &&
            m_view->currentIndex() == index)
            painter.strokePath(roundedPath(box.adjusted(1, 1, -1, -1), look.radii),
                               QPen(AppColors::accent(), 2));
    }

    // Renders a shadow once per card size and pixel ratio and reuses it for cards of the same
    // size. The look is not part of the key, so a theme change has to clear the cache through
    // restyle(). The returned reference points into the hash: use it before the next call, which
    // may insert or clear.
    const QImage& shadowFor(const QSizeF& size, const SurfaceDecoration& look, qreal dpr) const {
        const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
        auto it = m_shadows.find(key);
        if (it != m_shadows.end())
            return *it;
        const QMarginsF reach = shadowExtent(look.shadows);
        const QSizeF area = size + QSizeF(reach.left() + reach.right(), reach.top() + reach.bottom());
        // toSize() rounds to the nearest pixel and may round down, so one is added: an area 116.3
        // wide at ratio 1 becomes 116, then 117, and the shadow's edge is not cut.
        QImage image((area * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(reach.left(), reach.top());
        paintShadows(p, QRectF(QPointF(), size), look.radii, look.shadows);
        p.end();
        // Dragging the window's edge produces a new size at each step, so the cache is dropped
        // whole once it exceeds 32 entries. This comes before the insert, so the image being
        // returned survives.
        if (m_shadows.size() > 32)
            m_shadows.clear();
        return *m_shadows.insert(key, image);
    }

    // Walks down the text block with the same steps partsFor() added up: 2 after the name, 4 after
    // the price, the stock height, then 2 before each small line. Changing a step here means
    // changing it there.
    void paintTexts(QPainter& painter, const Product& product, const CardParts& parts) const {
        const bool active = product.row().isActive;
        qreal y = parts.text.top();
        const qreal left = parts.text.left();
        const qreal width = parts.text.width();

        painter.setFont(m_fonts.name);
        painter.setPen(active ? AppColors::label() : AppColors::secondaryLabel());
        for (const QString& line : nameLines(product.name(), width, parts.nameLines)) {
            painter.drawText(QRectF(left, y, width, m_fonts.nameLine), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += m_fonts.nameLine;
        }
        y += 2;

        painter.setFont(m_fonts.price);
        painter.setPen(AppColors::accent());
        const QString price = priceLine(product, m_flow->foreignPriceLabel(product.id()));
        painter.drawText(QRectF(left, y, width, m_fonts.priceLine), Qt::AlignLeft | Qt::AlignVCenter,
                         elidedText(QFontMetricsF(m_fonts.price), price, width));
        y += m_fonts.priceLine + 4;

        paintStock(painter, stockLine(product), QRectF(left, y, width, kStockHeight));
        y += kStockHeight;

        painter.setFont(m_fonts.small);
        painter.setPen(AppColors::secondaryLabel());
        const QFontMetricsF small(m_fonts.small);
        if (const auto pack = product.packSize()) {
            y += 2;
            painter.drawText(QRectF(left, y, width, m_fonts.smallLine), Qt::AlignLeft | Qt::AlignVCenter,
                             elidedText(small, packLabel(product.row().unit, *pack), width));
            y += m_fonts.smallLine;
        }
        const QString meta = metaLine(product, m_flow->categoryName(product.row().categoryId));
        if (!meta.isEmpty()) {
            y += 2;
            painter.drawText(QRectF(left, y, width, m_fonts.smallLine), Qt::AlignLeft | Qt::AlignVCenter,
                             elidedText(small, meta, width));
        }
    }

    void paintStock(QPainter& painter, const StockLine& stock, const QRectF& area) const {
        if (stock.look == StockLine::Look::Plain) {
            painter.setFont(m_fonts.small);
            painter.setPen(AppColors::secondaryLabel());
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                             elidedText(QFontMetricsF(m_fonts.small), stock.text, area.width()));
            return;
        }
        const QFontMetricsF metrics(m_fonts.pill);
        // The pill is padding 10, icon 14, gap 4, text and padding 10: a text 60 wide makes it 98.
        // If the area is only 80 wide, the pill stops at 80 and the text gets 80 - 38 = 42, cut
        // with an ellipsis.
        const qreal pillWidth =
            std::min(area.width(), 10 + 14 + 4 + metrics.horizontalAdvance(stock.text) + 10);
        const QRectF pill(area.left(), area.top(), pillWidth, area.height());
        // A radius of 12 is half of the stock line's height of 24, which makes the ends fully
        // round.
        painter.fillPath(roundedPath(pill, {12, 12, 12, 12}), AppColors::softWarning());
        const QColor warning = AppColors::warning();
        painter.setPen(warning);
        painter.setFont(VrIcons::font(14));
        const VrIcon icon =
            stock.look == StockLine::Look::Out ? product_icons::outOfStock : product_icons::lowStock;
        painter.drawText(QRectF(pill.left() + 10, pill.top(), 14, pill.height()), Qt::AlignCenter,
                         icon.text());
        painter.setFont(m_fonts.pill);
        const QRectF text(pill.left() + 10 + 14 + 4, pill.top(), pill.width() - 10 - 14 - 4 - 10,
                          pill.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         elidedText(metrics, stock.text, text.width()));
    }

    // The name in at most `count` lines, the last one cut with an ellipsis when more is left.
    QStringList nameLines(const QString& name, qreal width, int count) const {
        return wrappedLines(name, m_fonts.name, width, std::max(1, count));
    }

    ProductCardList* m_view;
    // Becomes null when the flow is destroyed, which sizeHint() and paint() check before they use
    // it.
    QPointer<ProductsListFlow> m_flow;
    ThumbFades* m_fades;
    CardFonts m_fonts;
    // Both caches are filled from sizeHint() and paint(), which Qt declares const, hence mutable.
    mutable QHash<QString, qreal> m_advances;
    mutable QHash<QString, QImage> m_shadows;
};

} // namespace

ProductCardList::ProductCardList(ProductsListFlow* flow, ProductListModel* model,
                                 std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : QListView(parent), m_flow(flow) {
    setObjectName(QStringLiteral("productCards"));
    setAccessibleName(QStringLiteral("Productos"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Card heights depend on the name, the pack line and the meta line, so the view may not
    // measure one row and reuse the result.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // Long lists are laid out a batch at a time between events, so typing never waits for them.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The cards lie on the page: the list paints no background of its own.
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    m_fades = new ThumbFades(viewport(), std::move(cache));
    // The view does not take ownership through setItemDelegate(); the delegate is freed because
    // its constructor passes the view on as parent. It needs the fades, so they are created first.
    setItemDelegate(new ProductCardDelegate(this, flow, m_fades));
    setModel(model);
    m_actions =
        new ProductRowActions(this, flow, [this](const QModelIndex& index) { return actionsRect(index); });
    m_entrance.setStartValue(0.0);
    m_entrance.setEndValue(1.0);
    // One clock serves the whole list and runs for as long as the row numbered 8 takes; each card
    // works out its own progress from the elapsed time.
    m_entrance.setDuration(FadeSlideIn::durationFor(8));
    // The animated value itself is ignored: each tick only asks for a repaint, in which the cards
    // read the clock through entranceValue().
    connect(&m_entrance, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
}

ProductCardList::~ProductCardList() = default;

QRect ProductCardList::cardRect(const QModelIndex& index) const {
    const QRect item = visualRect(index);
    return item.adjusted(0, 0, 0, -kGap);
}

// Gives in viewport coordinates the same button area that partsFor() gives in card coordinates;
// the two must change together, or the spot that responds would drift from the painted icon.
QRect ProductCardList::actionsRect(const QModelIndex& index) const {
    if (!m_flow || !m_flow->isAdmin() || !index.isValid())
        return {};
    const QRect card = cardRect(index);
    // QRect::right() is one less than left plus width: for a card 360 wide at 0 it is 359, and the
    // added 1 restores the 360 that partsFor() counts from.
    return QRect(card.right() + 1 - kActionsWidth - 4, card.top() + (card.height() - kActionsWidth) / 2,
                 kActionsWidth, kActionsWidth);
}

void ProductCardList::playEntrance() {
    // start() does nothing on a running animation, so it must be stopped first to play again from
    // the beginning. When motion is reduced to nothing it stays stopped, and the cards show at
    // once.
    m_entrance.stop();
    if (motionDur(FadeSlideIn::durationFor(8)) <= 0)
        return;
    m_entrance.start();
}

// While the clock is stopped a card counts as fully shown. Otherwise its progress is the elapsed
// time over the row's own duration, capped at 1: 100 ms into 400 gives 0.25, which valueAt() turns
// into the entrance value.
qreal ProductCardList::entranceValue(int row) const {
    if (m_entrance.state() != QAbstractAnimation::Running)
        return 1;
    const qreal t = std::min(1.0, qreal(m_entrance.currentTime()) / FadeSlideIn::durationFor(row));
    return FadeSlideIn::valueAt(row, t);
}

void ProductCardList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Names wrap by width, so card heights are recomputed only when that changes; a change in
    // height alone keeps the layout.
    if (viewport()->width() != m_lastWidth) {
        m_lastWidth = viewport()->width();
        scheduleDelayedItemsLayout();
    }
}

void ProductCardList::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) {
        // The cast relies on the constructor's delegate still being the one installed. Restyling
        // comes before the new layout because sizeHint() measures with the delegate's fonts.
        static_cast<ProductCardDelegate*>(itemDelegate())->restyle();
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
}

void ProductCardList::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Keyboard users land on the first card rather than on nothing.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

} // namespace verallo
