/*
 * Paints a dimmed layer with one tip card and reports the wish to go on, by tap or by Escape,
 * through a single callback. The layer never moves to the next tip itself: its owner answers the
 * callback by calling setStep(). The step drives everything else, from visibility and text to the
 * card's height on screen and whether Escape is caught. Keys arrive through an event filter on
 * another widget, because the layer takes no focus.
 */
#include "features/sales/ui/sale_tips_overlay.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/text_block.h"
#include "features/sales/data/sale_tips.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace verallo {

namespace {

constexpr qreal kSide = 32;
constexpr qreal kPadding = 16;
constexpr qreal kHintGap = 6;

QFont tipFont() {
    return appFont(kInterFamily, 17, 700);
}
QFont hintFont() {
    return appFont(kInterFamily, 13, 400);
}

} // namespace

SaleTipsOverlay::SaleTipsOverlay(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("saleTips"));
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the layer away when the parent is shown, until setStep() asks for it.
    hide();
}

// Installs this layer as a filter on `source`, which must not be null. Its keys then pass through
// eventFilter() first.
void SaleTipsOverlay::setKeySource(QWidget* source) {
    source->installEventFilter(this);
}

void SaleTipsOverlay::setStep(int step) {
    // Taken before m_step is overwritten. Setting the same step twice refreshes the layer but does
    // not announce the tip again.
    const bool changed = step != m_step;
    m_step = step;
    setVisible(step >= 0);
    if (step >= 0) {
        raise();
        // Set before the alert below, so that a screen reader that asks for the name gets the new
        // tip.
        setAccessibleName(SaleTipsFlow::text(step) + QStringLiteral(". ") + SaleTipsFlow::hint(step));
        if (changed) {
            QAccessibleEvent shown(this, QAccessible::Alert);
            QAccessible::updateAccessibility(&shown);
        }
    }
    update();
}

QStringList SaleTipsOverlay::textLines(qreal width) const {
    return wrappedLines(SaleTipsFlow::text(m_step), tipFont(), width);
}

// The height follows from the wrapped text, so a narrower window gives a taller card. In a layer
// 360 px wide the card is 296 and its text 264. The lower limits keep the widths from going
// negative in a very small window.
QRectF SaleTipsOverlay::cardRect() const {
    const qreal width = std::max<qreal>(0, this->width() - 2 * kSide);
    const qreal inner = std::max<qreal>(1, width - 2 * kPadding);
    // The font must be sized in pixels, as pixelSize() gives -1 for one sized in points.
    const qreal tipLine = 1.25 * tipFont().pixelSize();
    const qreal height =
        2 * kPadding + textLines(inner).size() * tipLine + kHintGap + QFontMetricsF(hintFont()).height();
    // As an alignment: -1 puts the card against the top, 1 against the bottom.
    const qreal y = (this->height() - height) * (1 + SaleTipsFlow::position(m_step)) / 2;
    return QRectF(kSide, y, width, height);
}

void SaleTipsOverlay::paintEvent(QPaintEvent*) {
    if (m_step < 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
    const QRectF card = cardRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::card());
    painter.drawRoundedRect(card, 16, 16);

    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont tip = tipFont();
    const qreal tipLine = 1.25 * tip.pixelSize();
    painter.setFont(tip);
    painter.setPen(AppColors::label());
    qreal y = inner.top();
    // The lines are wrapped and spaced as in cardRect(); a change to one must be made in the other
    // or the text leaves the card.
    for (const QString& line : textLines(inner.width())) {
        painter.drawText(QRectF(inner.left(), y, inner.width(), tipLine), Qt::AlignCenter, line);
        y += tipLine;
    }
    painter.setFont(hintFont());
    painter.setPen(AppColors::secondaryLabel());
    painter.drawText(QRectF(inner.left(), y + kHintGap, inner.width(), QFontMetricsF(hintFont()).height()),
                     Qt::AlignCenter, SaleTipsFlow::hint(m_step));
}

// Accepting the press keeps it from the widgets below and brings the matching release here.
void SaleTipsOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SaleTipsOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A finger or pointer that slides off the layer before letting go does not count as a tap.
    if (m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
}

// Catches Escape only while a tip shows, and returns true so the watched control does not act on
// it too. All other keys go on to that control.
bool SaleTipsOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (m_step >= 0 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (m_onTap)
            m_onTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo
