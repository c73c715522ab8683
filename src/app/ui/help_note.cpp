/*
 * Shows a one-line prompt with an icon that unfolds in place into a wrapped help text. Mouse,
 * keyboard and screen reader presses end in toggle, which records the state being left and the new
 * one and runs an animation from 0 to 1. Each step asks the parent layout for a new height, which
 * shownHeight blends between the two states. The measuring functions and paintEvent share the same
 * insets, font and line height and have to be changed together.
 */
#include "app/ui/help_note.h"

#include "app/theme/focus_ring.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kInfoIcon{0xE88F};
constexpr int kIconSize = 16;
constexpr int kIconGap = 6;
// Room for the focus ring around the text.
constexpr int kInset = 2;

} // namespace

HelpNote::HelpNote(QString text, QWidget* parent) : QWidget(parent), m_text(std::move(text)) {
    setObjectName(QStringLiteral("helpNote"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(kPrompt);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag layouts would not ask heightForWidth, and the open text would not get the
    // height its wrapping needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        updateGeometry();
        update();
    });
    // The font and colours are read afresh at each use, so a theme change only needs a new
    // measurement and a repaint.
    followTheme(this, [this] {
        updateGeometry();
        update();
    });
}

TextStyle HelpNote::style() const {
    return withSecondaryColor(appTextTheme().bodySmall);
}

qreal HelpNote::lineHeight() const {
    return QFontMetricsF(style().font).height();
}

int HelpNote::foldedHeight() const {
    // The taller of icon and text line counts, rounded up: a line of 18.4 gives 19 + 4 = 23, and
    // one of 14 gives the icon's 16 + 4 = 20.
    return int(std::ceil(std::max<qreal>(kIconSize, lineHeight()))) + 2 * kInset;
}

int HelpNote::openHeight(int width) const {
    // At least 1 is left for wrapping, however narrow the note gets.
    const QStringList lines = wrappedLines(m_text, style().font, std::max(1, width - 2 * kInset));
    return int(std::ceil(lines.size() * lineHeight())) + 2 * kInset;
}

int HelpNote::heightFor(bool open, int width) const {
    return open ? openHeight(width) : foldedHeight();
}

int HelpNote::shownHeight(int width) const {
    const qreal from = heightFor(m_from, width);
    const qreal to = heightFor(m_open, width);
    // Going from 20 folded to 60 open, a progress of 0.25 gives 30; on the way back the same
    // progress gives 50.
    return int(std::round(from + (to - from) * m_progress));
}

int HelpNote::heightForWidth(int width) const {
    return shownHeight(width);
}

QSize HelpNote::sizeHint() const {
    const QFontMetricsF metrics(style().font);
    const int folded = int(std::ceil(kIconSize + kIconGap + metrics.horizontalAdvance(kPrompt))) + 2 * kInset;
    // The height depends on the width the note has now; before it has one, the folded prompt's
    // width stands in. The hinted width stays that of the prompt, so a long help text does not
    // widen the page.
    const int width = std::max(folded, this->width() > 0 ? this->width() : folded);
    return {folded, shownHeight(width)};
}

QSize HelpNote::minimumSizeHint() const {
    return {kIconSize + 2 * kInset, foldedHeight()};
}

void HelpNote::toggle() {
    // The old state must be kept before the flip, since shownHeight measures from it.
    m_from = m_open;
    m_open = !m_open;
    setAccessibleName(accessibleNodeLabel());
    m_animation.stop();
    const int ms = motionDur(kResizeMs);
    if (ms <= 0) {
        // With no duration the animation is not started, so the end state is set by hand and the
        // parent told at once.
        m_progress = 1;
        updateGeometry();
        update();
        return;
    }
    // Reset before the start, so that the height is measured from the state being left.
    m_progress = 0;
    m_animation.setDuration(ms);
    m_animation.start();
    updateGeometry();
}

bool HelpNote::accessibleNodePress() {
    toggle();
    return true;
}

void HelpNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    const TextStyle text = style();
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const qreal line = lineHeight();
    // The content switches as soon as the note is toggled, and only the height moves gradually;
    // lines that do not fit yet are cut off by the clip.
    if (!m_open) {
        // Centres the icon on the text line: a folded height of 23 leaves 19 inside the insets, so
        // the icon sits 1.5 down.
        const QRectF icon(inner.left(), inner.top() + (foldedHeight() - 2 * kInset - kIconSize) / 2.0,
                          kIconSize, kIconSize);
        painter.setPen(text.color);
        painter.setFont(VrIcons::font(kIconSize));
        painter.drawText(icon, Qt::AlignCenter, kInfoIcon.text());
        painter.setFont(text.font);
        painter.drawText(QRectF(icon.right() + kIconGap, inner.top(), inner.width() - kIconSize - kIconGap,
                                foldedHeight() - 2 * kInset),
                         Qt::AlignLeft | Qt::AlignVCenter, kPrompt);
    } else {
        painter.setPen(text.color);
        painter.setFont(text.font);
        qreal y = inner.top();
        // Wraps at the width less both insets, as openHeight does; a different width here could
        // give more lines than were measured.
        for (const QString& each : wrappedLines(m_text, text.font, std::max<qreal>(1, inner.width()))) {
            painter.drawText(QRectF(inner.left(), y, inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                             each);
            y += line;
        }
    }
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), {6, 6, 6, 6});
}

void HelpNote::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the note does not toggle it, so a press can be dragged away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggle();
    QWidget::mouseReleaseEvent(event);
}

void HelpNote::keyPressEvent(QKeyEvent* event) {
    if (isPressKey(*event)) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpNote::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void HelpNote::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace verallo
