/*
 * Shows a product and its cart state as a clickable card, and sorts mouse and keyboard input into
 * adding, toggling the favourite and asking a quantity. bind goes through apply only when the
 * product or its state differs; apply works out the facts, sets look and tap, then hands over to
 * the subclass through bound. The gesture handlers share m_longPressDone with both: while it is
 * set the surface has no tap action, so the release after a long press adds nothing.
 */
#include "features/sales/ui/product_cell.h"

#include "app/theme/theme_changes.h"
#include "app/ui/accessible_node.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "core/money/money.h"
#include "features/sales/ui/sale_icons.h"

#include <QPainter>

#include <QKeyEvent>
#include <QMouseEvent>

namespace verallo {

namespace {

constexpr qreal kRadius = 18;

} // namespace

// The star ignores the mouse, so a press on it reaches the cell beneath and counts there.
FavouriteStar::FavouriteStar(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Favorito"));
    setAccessibleRole(this, QAccessible::Graphic);
    setFixedSize(sizeHint());
}

QSize FavouriteStar::sizeHint() const {
    return {m_size, m_size};
}

void FavouriteStar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(VrIcons::font(m_size).atBaseSize());
    painter.setPen(AppColors::accent());
    painter.drawText(rect(), Qt::AlignCenter, sale_icons::star.text());
}

// Stock at or below zero counts as out: with -1 available the text is "Agotado" and low is true
// whatever isLow() answers.
ProductCellFacts ProductCellFacts::of(const Product& product) {
    ProductCellFacts facts;
    facts.available = product.availableStock();
    facts.outOfStock = facts.available <= Decimal(0);
    facts.low = facts.outOfStock || product.isLow();
    const QString& unit = product.row().unit;
    const QString suffix = unit == QLatin1String("unidad") ? QString() : QLatin1Char(' ') + unit;
    facts.stockText = facts.outOfStock ? QStringLiteral("Agotado")
                                       : QStringLiteral("Quedan ") + Money::qty(facts.available) + suffix;
    facts.priceText = Money::cup(product.row().priceCup);
    facts.accessibleLabel =
        product.name() + QStringLiteral(", ") + facts.priceText + QStringLiteral(", ") + facts.stockText;
    return facts;
}

ProductCell::ProductCell(qreal fadedOpacity, QWidget* parent)
    : Surface(parent), m_fadedOpacity(fadedOpacity),
      m_model{Product(LocalProduct(), Decimal(0), {}), std::nullopt, false, false, {}, {}, {}, {}} {
    setIsButton(true);
    setCursor(Qt::PointingHandCursor);
    // Applies the held model again under the new theme. A bound cell counts as the same product,
    // so bound gets the current quantity as the previous one and sees no growth.
    followTheme(this, [this] { apply(m_model, !m_model.product.id().isEmpty()); });
}

ProductCell::~ProductCell() = default;

void ProductCell::bind(ProductCellModel model) {
    const bool sameProduct = !m_model.product.id().isEmpty() && m_model.product.id() == model.product.id();
    // The grid binds every cell on screen at each keystroke and cart change; a cell whose product and state
    // are as they were only takes the new gestures: nothing to work out, lay out or paint again.
    if (sameProduct && m_model.product == model.product && m_model.inCartQty == model.inCartQty &&
        m_model.atLimit == model.atLimit && m_model.favourite == model.favourite) {
        // Functions cannot be compared, so they are taken over on each bind. The tap is set again
        // too, since the surface was given the earlier onAdd.
        m_model.onAdd = std::move(model.onAdd);
        m_model.onToggleFavourite = std::move(model.onToggleFavourite);
        m_model.onAskQuantity = std::move(model.onAskQuantity);
        m_model.onStepDown = std::move(model.onStepDown);
        setTapAction(m_longPressDone ? std::function<void()>() : tapAction());
        return;
    }
    apply(std::move(model), sameProduct);
}

void ProductCell::apply(ProductCellModel model, bool sameProduct) {
    // Read before m_model is replaced. A product going from 3 to 5 reports 3; a cell passing from
    // one product to another reports none, so the two quantities are not compared.
    const std::optional<Decimal> previousQty = sameProduct ? m_model.inCartQty : std::nullopt;
    m_model = std::move(model);
    m_facts = ProductCellFacts::of(m_model.product);

    SurfaceDecoration decoration = KeyCard::decorationFor(KeyCardKind::List);
    // A screenful of cells stands close together: flat cards with their edge, which paint directly.
    decoration.shadows.clear();
    decoration.radii = {kRadius, kRadius, kRadius, kRadius};
    // Presence decides, not the amount: a quantity of 0 still gets the accent border.
    if (m_model.inCartQty)
        decoration.border = BorderSide{AppColors::accent(), inCartBorderWidth()};
    setDecoration(decoration);
    // A long press in progress keeps the tap away until the button is released.
    setTapAction(m_longPressDone ? std::function<void()>() : tapAction());
    setSemanticLabel(m_facts.accessibleLabel);
    setDrawOpacity(isFaded() ? m_fadedOpacity : 1.0);
    bound(previousQty, sameProduct);
    update();
}

const QStringList& ProductCell::nameLines(const QFont& font, qreal width, int maxLines) const {
    // The inputs joined into one string, such as "14|500|132|2|Arroz". On a match the kept lines
    // are returned; a call with other inputs overwrites them, and with them what an earlier
    // returned reference shows.
    const QString key =
        QStringLiteral("%1|%2|%3|%4|").arg(font.pixelSize()).arg(font.weight()).arg(width).arg(maxLines) +
        m_model.product.name();
    if (key != m_linesKey) {
        m_linesKey = key;
        m_lines = wrappedLines(m_model.product.name(), font, width, maxLines);
    }
    return m_lines;
}

std::function<void()> ProductCell::tapAction() const {
    return m_model.atLimit ? std::function<void()>() : m_model.onAdd;
}

void ProductCell::mousePressEvent(QMouseEvent* event) {
    const bool inside = boxRect().contains(event->position());
    if (event->button() == Qt::RightButton && inside) {
        m_rightPressed = true;
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && inside) {
        // While this is set, moving off the card cancels the timer; coming back does not start it
        // again before the next press.
        m_holding = true;
        m_longPressDone = false;
        m_longPress = appClock().singleShot(kLongPress, [this] { longPressed(); });
        Surface::mousePressEvent(event);
        // Taken also when the cell takes no tap (at the limit), so that the long press still works.
        event->accept();
        return;
    }
    Surface::mousePressEvent(event);
}

void ProductCell::mouseMoveEvent(QMouseEvent* event) {
    if (m_holding && !boxRect().contains(event->position()))
        cancelLongPress();
    Surface::mouseMoveEvent(event);
}

void ProductCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const bool ask = m_rightPressed && boxRect().contains(event->position());
        m_rightPressed = false;
        event->accept();
        if (ask && m_model.onAskQuantity) {
            // The action may rebind this cell; run a copy.
            const auto action = m_model.onAskQuantity;
            action();
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A release before kLongPress stops the timer and goes on to the surface as an ordinary
        // tap. After a long press it ends here instead, and the tap comes back from the model held
        // by then.
        cancelLongPress();
        if (m_longPressDone) {
            m_longPressDone = false;
            setTapAction(tapAction());
            event->accept();
            return;
        }
    }
    Surface::mouseReleaseEvent(event);
    event->accept();
}

void ProductCell::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && m_model.onAskQuantity) {
        event->accept();
        const auto action = m_model.onAskQuantity;
        action();
        return;
    }
    Surface::keyPressEvent(event);
}

void ProductCell::longPressed() {
    m_holding = false;
    // Set before the action runs: toggling the favourite may bind this cell again, and bind and
    // apply read the flag to keep the tap off.
    m_longPressDone = true;
    // Drops the pressed look, and with it the tap the release would give.
    setTapAction({});
    if (m_model.onToggleFavourite) {
        const auto action = m_model.onToggleFavourite;
        action();
    }
}

void ProductCell::cancelLongPress() {
    m_holding = false;
    m_longPress.cancel();
}

} // namespace verallo
