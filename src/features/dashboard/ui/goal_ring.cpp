/*
 * Draws the day goal's ring, animates its fill and builds the dialog that explains it. The widget
 * keeps two numbers apart: the percentage it was given, printed in the centre, and the fill drawn
 * now, which the animation moves towards the clamped target. The first show starts the fill, and
 * later changes of the percentage restart it from the drawn value. Mouse, keyboard and
 * accessibility presses all end in the same callback; without one the ring is plain text to
 * assistive tools.
 */
#include "features/dashboard/ui/goal_ring.h"

#include "app/theme/focus_ring.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

// Half of the stroke: a pen paints centred on its path, so 4 px of the 8 px lie outside the arc's
// box and would be cut off without this inset.
constexpr qreal kInset = 4;
constexpr qreal kStroke = 8;
// Round ends add half a stroke beyond each end of an arc, so a tiny share would look like a
// sizeable dot.
constexpr qreal kEmpty = 0.005;
constexpr int kDialogWidth = 340;

} // namespace

void paintGoalRing(QPainter& painter, const QSizeF& size, qreal progress, const QColor& fill,
                   const QColor& track) {
    const QRectF box = QRectF(QPointF(0, 0), size).adjusted(kInset, kInset, -kInset, -kInset);
    QPen pen(track, kStroke, Qt::SolidLine, Qt::RoundCap);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawArc(box, 0, 360 * 16);
    // Also catches values below zero, which the overshoot gives when the fill shrinks to 0.
    if (progress <= kEmpty)
        return;
    // The sweep is negative to run clockwise: 0.25 gives -1440, a quarter turn from the top. The
    // clamp keeps an overshoot such as 1.05 at one full turn.
    pen.setColor(fill);
    painter.setPen(pen);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(box, 90 * 16, -int(std::round(std::clamp<qreal>(progress, 0, 1) * 360 * 16)));
}

GoalRing::GoalRing(int percent, int size, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_percent(percent), m_size(size), m_onTap(std::move(onTap)) {
    setFixedSize(size, size);
    setAccessibleName(accessibleNodeLabel());
    if (m_onTap) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // The accessible name of a tappable ring is the question it answers, so the figure has to
        // be read from the description.
        setAccessibleDescription(QStringLiteral("Meta del día: ") + QString::number(m_percent) +
                                 QStringLiteral(" %"));
    }
    // This curve passes its end value before settling, so m_progress can leave 0..1 for a moment;
    // paintGoalRing clamps it.
    m_animation.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    followTheme(this, [this] { update(); });
}

qreal GoalRing::target() const {
    // Dividing by 100.0 keeps the fraction: 45 gives 0.45, while 150 gives 1.
    return std::clamp<qreal>(m_percent / 100.0, 0, 1);
}

// Before the first show this just stores the figure, and showEvent fills to it later. Afterwards
// the number in the centre changes at once while the arc moves to its new place.
void GoalRing::setPercent(int percent) {
    if (percent == m_percent)
        return;
    m_percent = percent;
    setAccessibleName(accessibleNodeLabel());
    if (m_onTap)
        setAccessibleDescription(QStringLiteral("Meta del día: ") + QString::number(m_percent) +
                                 QStringLiteral(" %"));
    if (m_shown)
        fill();
    update();
}

// Starts from m_progress, not from the old target, so a change during a running fill goes on
// without a jump. With no motion wanted the target is set directly.
void GoalRing::fill() {
    m_animation.stop();
    const int ms = motionDur(kFillMs);
    if (ms <= 0) {
        m_progress = target();
        update();
        return;
    }
    m_animation.setDuration(ms);
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target());
    m_animation.start();
}

QAccessible::Role GoalRing::accessibleNodeRole() const {
    return m_onTap ? QAccessible::Button : QAccessible::StaticText;
}

QString GoalRing::accessibleNodeLabel() const {
    if (m_onTap)
        return QStringLiteral("Qué es la meta del día");
    return QStringLiteral("Meta del día: ") + QString::number(m_percent) + QStringLiteral(" %");
}

bool GoalRing::accessibleNodePress() {
    if (!m_onTap)
        return false;
    m_onTap();
    return true;
}

void GoalRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGoalRing(painter, QSizeF(size()), m_progress, AppColors::accent2(), AppColors::track());
    TextStyle style = withWeight(appTextTheme().titleLarge, 600);
    QFont font = style.font;
    font.setPixelSize(std::max(12, int(std::round(m_size * 0.24))));
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    painter.setFont(font);
    painter.setPen(AppColors::label());
    // Prints the given percentage, not the animated fill, so 150 reads "150%" inside a full ring.
    // At a size of 92 the font is 22 px (92 * 0.24, rounded).
    painter.drawText(QRectF(rect()), Qt::AlignCenter, QString::number(m_percent) + QStringLiteral("%"));
    if (hasFocus())
        paintFocusCircle(painter, QRectF(rect()));
}

void GoalRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the ring again after it was hidden keeps its fill instead of playing it from empty.
    if (m_shown)
        return;
    m_shown = true;
    fill();
}

void GoalRing::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so sliding off before letting go cancels the tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GoalRing::keyPressEvent(QKeyEvent* event) {
    if (m_onTap && isPressKey(*event)) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GoalRing::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void GoalRing::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QCoro::Task<> showGoalExplanation(QWidget* context, QString weekday) {
    // The builder keeps its own copy of `weekday`, and the coroutine stays suspended here until
    // the dialog closes.
    co_await showSoftDialog(context, [weekday](SoftDialog& dialog) -> QWidget* {
        const AppTextTheme text = appTextTheme();
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kDialogWidth, column);
        QLabel* title = plainLabel(QStringLiteral("¿Qué es la meta del día?"), text.titleLarge);
        title->setAccessibleName(title->text());
        column->addWidget(title);
        column->addWidget(
            plainLabel(QStringLiteral("Compara lo que llevas vendido hoy con lo que vendes un ") + weekday +
                           QStringLiteral(" normal (el promedio de las últimas 8 semanas). Al "
                                          "llegar al 100 % ya igualaste un día normal."),
                       withSecondaryColor(text.bodyMedium)));
        column->addSpacing(8);
        // The button's callback holds a guarded pointer, which turns null once the dialog is
        // destroyed, so a late press does nothing.
        QPointer<SoftDialog> self(&dialog);
        auto* close = new KeyButton({.label = QStringLiteral("Entendido"), .onPressed = [self] {
                                         if (self)
                                             self->pop();
                                     }});
        close->setObjectName(QStringLiteral("understood"));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(close);
        column->addLayout(row);
        return card;
    });
}

} // namespace verallo
