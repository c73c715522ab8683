/*
 * Shows one product as a card: the picture, name, price and stock are painted on it, while the
 * star, the add button and the stepper are child widgets. The base cell holds the model and the
 * facts; bound() follows a new model by swapping the add button and the stepper and by starting
 * the bump. place() and paintContent() each work out the same inner box and the same strip for the
 * buttons, so a change of margins or heights must suit both, or the text runs under the buttons.
 */
#include "features/sales/ui/product_card.h"

#include "app/theme/painting.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/product_thumb.h"
#include "features/sales/ui/sale_icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace verallo {

namespace {

constexpr qreal kSide = 10;
constexpr qreal kTop = 10;
constexpr qreal kBottom = 6;
constexpr qreal kActionHeight = 48;
constexpr int kStar = 16;

QFont nameFont() {
    return appFont(kInterFamily, 14, 600);
}
QFont priceFont() {
    return appFont(kInterFamily, 18, 800);
}
QFont stockFont() {
    return appFont(kInterFamily, 12, 600);
}

void run(const std::function<void()>& action) {
    // The action may rebind the card; run a copy.
    if (const auto copy = action)
        copy();
}

} // namespace

// --- PopText

PopText::PopText(QWidget* parent) : QWidget(parent), m_pop(new PopIn(this, 0.6, kPopMs)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Binding the same quantity again is no change and plays nothing. Clearing the text does play, but
// bound() has hidden the stepper by then.
void PopText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    m_pop->play();
}

void PopText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    // Has to come before the text is drawn, since it acts on the painter that draws it.
    m_pop->apply(painter, QRectF(rect()));
    const QFont font = appFont(kInterFamily, 17, 800);
    painter.setFont(font);
    painter.setPen(AppColors::label());
    painter.drawText(rect(), Qt::AlignCenter, elidedText(QFontMetricsF(font), m_text, width()));
}

// --- ProductCard

ProductCard::ProductCard(std::shared_ptr<ProductImageCache> cache, QWidget* parent)
    : ProductCell(kFadedOpacity, parent), m_cache(std::move(cache)), m_star(new FavouriteStar(kStar, this)) {
    setObjectName(QStringLiteral("productCard"));
    // Without a cache there are no fades; photo() checks for that and answers with an empty image.
    if (m_cache)
        m_fades = new ThumbFades(this, m_cache);
    m_star->hide();

    // Each button reads model() when it is pressed, not when it is made, so a card bound to
    // another product acts on the new one. This button and the stepper's plus run the same action.
    m_add = new KeyButton({.label = QStringLiteral("Agregar"),
                           .onPressed = [this] { run(model().onAdd); },
                           .icon = VrIcons::add,
                           .variant = KeyVariant::Primary,
                           .expand = true,
                           .compact = true},
                          this);
    m_add->setObjectName(QStringLiteral("add"));
    m_stepper = new QWidget(this);
    m_less = new KeyButton({.label = QStringLiteral("Una menos"),
                            .onPressed = [this] { run(model().onStepDown); },
                            .icon = sale_icons::minus,
                            .variant = KeyVariant::Quiet,
                            .iconOnly = true},
                           m_stepper);
    m_less->setObjectName(QStringLiteral("less"));
    m_quantity = new PopText(m_stepper);
    m_more = new KeyButton({.label = QStringLiteral("Una más"),
                            .onPressed = [this] { run(model().onAdd); },
                            .icon = VrIcons::add,
                            .variant = KeyVariant::Primary,
                            .iconOnly = true},
                           m_stepper);
    m_more->setObjectName(QStringLiteral("more"));

    m_bump.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_bump, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setDrawScale(value.toReal()); });
}

ProductCard::~ProductCard() = default;

// Called after the model has changed, with the quantity from before. No quantity in the cart shows
// the add button, any quantity the stepper.
void ProductCard::bound(const std::optional<Decimal>& previousQty, bool sameProduct) {
    const std::optional<Decimal>& quantity = model().inCartQty;
    m_star->setVisible(model().favourite);
    m_add->setVisible(!quantity);
    m_stepper->setVisible(quantity.has_value());
    if (quantity)
        m_quantity->setText(Money::qty(*quantity));
    else
        m_quantity->setText(QString());
    const Decimal before = previousQty.value_or(Decimal(0));
    // The bump marks a rise of the same product, with none counted as 0: from none to 1 it plays,
    // from 3 to 2 it does not. A card reused for another product stays still, even if that one has
    // 5 in the cart.
    if (sameProduct && quantity.value_or(Decimal(0)) > before && !reduceMotion()) {
        setBumped(true);
        QPointer<ProductCard> self(this);
        // The way back starts by a timer once the rise has had its time. The pointer is weak
        // because the grid may drop the card in between.
        m_unbump = appClock().singleShot(Millis(kBumpMs), [self] {
            if (self)
                self->setBumped(false);
        });
    }
    place();
}

// Moves the drawing scale up or back to 1. A duration of zero sets the scale at once, with no
// animation.
void ProductCard::setBumped(bool bumped) {
    m_bumped = bumped;
    m_bump.stop();
    const qreal target = bumped ? kBumpScale : 1.0;
    const int ms = motionDur(kBumpMs);
    if (ms <= 0) {
        setDrawScale(target);
        return;
    }
    // Starts from the scale drawn right now and not from the resting one, so a bump interrupted
    // halfway turns around without a jump.
    m_bump.setStartValue(drawScale());
    m_bump.setEndValue(target);
    m_bump.setDuration(ms);
    m_bump.start();
}

// Goes through photo() like the painting does, so both agree; an image counts whatever its
// opacity.
bool ProductCard::showsPhoto() const {
    qreal opacity = 1;
    return !photo(&opacity).isNull();
}

// `opacity` must not be null: it is set to 1 before the early return and may then be changed by
// the fade.
QImage ProductCard::photo(qreal* opacity) const {
    *opacity = 1;
    const std::optional<QString>& address = model().product.row().imageUrl;
    if (!m_fades || !address || address->isEmpty())
        return {};
    return m_fades->photo(*address, kThumbSide, opacity);
}

void ProductCard::resizeEvent(QResizeEvent* event) {
    ProductCell::resizeEvent(event);
    place();
}

QRectF ProductCard::thumbRect() const {
    const QRectF box = boxRect();
    return QRectF(box.left() + kSide, box.top() + kTop, kThumbSide, kThumbSide);
}

void ProductCard::place() {
    const QRectF content = boxRect().adjusted(kSide, kTop, -kSide, -kBottom);
    // toAlignedRect() rounds outwards to whole pixels, so the strip can be slightly taller than
    // kActionHeight; the buttons are limited to 48 and centred in it.
    const QRect actions =
        QRectF(content.left(), content.bottom() - kActionHeight, content.width(), kActionHeight)
            .toAlignedRect();
    m_add->setGeometry(actions);
    m_stepper->setGeometry(actions);
    const int button = std::min(48, actions.height());
    // These positions are inside the stepper, hence the start at 0. In a strip 180 wide the
    // buttons take 0 to 48 and 132 to 180, leaving 84 for the quantity; a strip too narrow for
    // both leaves it 0, not a negative width.
    m_less->setGeometry(0, (actions.height() - button) / 2, button, button);
    m_more->setGeometry(actions.width() - button, (actions.height() - button) / 2, button, button);
    m_quantity->setGeometry(button, 0, std::max(0, actions.width() - 2 * button), actions.height());
    m_star->move(int(content.right() - kStar), int(content.top() + 2));
}

void ProductCard::paintContent(QPainter& painter) {
    const QRectF content = boxRect().adjusted(kSide, kTop, -kSide, -kBottom);
    const ProductCellFacts& shown = facts();
    const LocalProduct& row = model().product.row();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    qreal opacity = 1;
    const QImage picture = photo(&opacity);
    paintThumb(painter, thumbRect(), 12,
               ThumbLetter{productInitial(row.name), AppColors::tintBg(), AppColors::tintFg(), 20}, picture,
               opacity);

    const QFont stock = stockFont();
    const QFont price = priceFont();
    const qreal stockHeight = 1.15 * stock.pixelSize() + 2;
    const qreal priceHeight = QFontMetricsF(price).height();
    const qreal actionsTop = content.bottom() - kActionHeight;
    // The rows are stacked upwards from the buttons. With a 12 px stock font the row is 15.8 high
    // and begins 21.8 above the buttons; the price ends 2 above it.
    const QRectF stockRow(content.left(), actionsTop - 6 - stockHeight, content.width(), stockHeight);
    const QRectF priceRect(content.left(), stockRow.top() - 2 - priceHeight, content.width(), priceHeight);

    const QFont name = nameFont();
    const qreal lineHeight = 1.2 * name.pixelSize();
    const qreal nameLeft = content.left() + kThumbSide + 8;
    // A favourite gives up the star's width and a gap of 2, so the name does not run under it.
    const qreal nameWidth = content.right() - nameLeft - (model().favourite ? kStar + 2 : 0);
    // The name gets the room left above the price. At 14 px a line takes 16.8: 30 px of room fit
    // one line, 34 px fit two, and two is the most. One line is drawn even when there is no room.
    const int fitting = std::max(1, int((priceRect.top() - content.top()) / lineHeight));
    painter.setFont(name);
    painter.setPen(AppColors::label());
    qreal y = content.top();
    for (const QString& line : nameLines(name, nameWidth, std::min(2, fitting))) {
        painter.drawText(QRectF(nameLeft, y, nameWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }

    // The price is never cut: at the largest letters it is drawn a little smaller.
    const QFont priceFont = fontFitting(price, shown.priceText, priceRect.width());
    painter.setFont(priceFont);
    painter.setPen(AppColors::accent());
    painter.drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(priceFont), shown.priceText, priceRect.width()));

    const QColor stockColour = shown.low ? AppColors::warning() : AppColors::success();
    // Out of stock is tested first, so a product that is also low gets that icon. The colour looks
    // at `low` alone.
    const VrIcon icon = shown.outOfStock ? product_icons::outOfStock
                        : shown.low      ? product_icons::lowStock
                                         : VrIcons::checkCircle;
    painter.setPen(stockColour);
    painter.setFont(VrIcons::font(14));
    const qreal iconSide = QFontMetricsF(VrIcons::font(14)).height();
    painter.drawText(QRectF(stockRow.left(), stockRow.top() + 1, iconSide, stockRow.height()),
                     Qt::AlignLeft | Qt::AlignTop, icon.text());
    const QRectF stockText(stockRow.left() + iconSide + 4, stockRow.top(), stockRow.width() - iconSide - 4,
                           stockRow.height());
    // What is left ("Quedan 1,5 kg") is never cut either.
    const QFont stockFont = fontFitting(stock, shown.stockText, stockText.width());
    painter.setFont(stockFont);
    painter.drawText(stockText, Qt::AlignLeft | Qt::AlignVCenter,
                     elidedText(QFontMetricsF(stockFont), shown.stockText, stockText.width()));
    painter.restore();
}

} // namespace verallo
