/*
 * Composes a centred placeholder over a dotted background. The constructor stacks the emblem, the
 * message and an optional button in one column, and wraps that column in a FadeSlideIn so that
 * they enter together. The grid is a plain child outside the layout, so resizeEvent has to size
 * it.
 */
#include "app/ui/empty_state.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"
#include "app/ui/dot_grid.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"

#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The 120 px emblem: a soft disc, the raised icon square and two accent dots.
class Emblem : public QWidget {
public:
    explicit Emblem(VrIcon icon) : m_icon(icon) {
        setFixedSize(120, 120);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::accent(), 0.09));
        painter.drawEllipse(QRectF(0, 0, 120, 120));
        // Centred in the disc: 22 + 76 leaves 22 of the 120 on the far side.
        const QRectF square(22, 22, 76, 76);
        const CornerRadii radii{26, 26, 26, 26};
        const QPainterPath shape = roundedPath(square, radii);
        // The shadow comes before the fill so that the square lies on top of it.
        paintShadows(painter, square, radii,
                     {BoxShadow{withOpacity(AppColors::accent(), 0.28), QPointF(0, 8), 18, 0}});
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0, AppColors::accentTop());
        gradient.setColorAt(1, AppColors::accent());
        painter.fillPath(shape, gradient);
        painter.setPen(Qt::white);
        painter.setFont(VrIcons::font(38));
        painter.drawText(square, Qt::AlignCenter, m_icon.text());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::accent2());
        // The right edge of this dot is 16 in from the widget's: it starts at 120 - 16 - 12 = 92
        // and ends at 104.
        painter.drawEllipse(QRectF(120 - 16 - 12, 14, 12, 12));
        painter.setBrush(withOpacity(AppColors::accent(), 0.45));
        // Measured from the bottom in the same way: it starts at 94 and ends at 102, 18 above the
        // edge.
        painter.drawEllipse(QRectF(12, 120 - 18 - 8, 8, 8));
    }

private:
    VrIcon m_icon;
};

} // namespace

EmptyState::EmptyState(VrIcon icon, QString message, std::optional<QString> actionLabel,
                       std::function<void()> onAction, QWidget* parent)
    : QWidget(parent), m_message(std::move(message)), m_grid(new DotGrid(14, 0.07, true, this)) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Emblem(icon), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto style = appTextTheme().bodyMedium;
    style.color = AppColors::secondaryLabel();
    style.height = 1.35;
    m_text = new TextBlock(m_message, style, 0, Qt::AlignHCenter);
    layout->addWidget(m_text);
    // The action decides whether there is a button. A label passed without one is ignored, and
    // m_button stays null.
    if (onAction) {
        layout->addSpacing(16);
        m_button = new KeyButton({.label = actionLabel.value_or(QStringLiteral("Empezar")),
                                  .onPressed = std::move(onAction),
                                  .variant = KeyVariant::Primary});
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->addStretch();
    // Index 0 enters without a delay. The equal stretches before and after keep the column in the
    // middle of whatever height is left.
    outer->addWidget(new FadeSlideIn(column, 0));
    outer->addStretch();
    // Puts the grid beneath the column in the stacking order, so the dots do not cover the text or
    // the button.
    m_grid->lower();
}

KeyButton* EmptyState::actionButton() const {
    return m_button;
}

void EmptyState::setMessage(const QString& message) {
    // Both copies change together, so message() keeps matching what is on screen.
    m_message = message;
    m_text->setText(message);
}

void EmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_grid->setGeometry(rect());
}

} // namespace verallo
