/*
 * Provides the small parts of a page: a pill to press, a tinted badge, a header whose subtitle
 * shortens to make room, and a column that limits its child's width. Pill, badge and header text
 * are painted by hand, and their size hints add up the same paddings that painting uses, so the
 * two have to change together. Measuring and drawing share the font helpers for the same reason.
 * Key, mouse and accessibility presses on a pill all end in accessibleNodePress. The column places
 * its child and passes wheel events on to the scroll area inside.
 */
#include "app/ui/vr_page.h"

#include "app/theme/focus_ring.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace verallo {

namespace {

// Icons are glyphs of a font, so they are drawn as centred text and take their colour from the
// pen.
void drawIcon(QPainter& painter, const QRectF& box, VrIcon icon, int size, const QColor& color) {
    painter.setFont(VrIcons::font(size));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, icon.text());
}

} // namespace

// --- VrPill

VrPill::VrPill(QString label, bool selected, std::function<void()> onTap, VrIcon icon, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_selected(selected), m_onTap(std::move(onTap)),
      m_icon(icon) {
    installKitAccessibility();
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keyboard users reach it with Tab; a click does not pull the focus from a field being typed in.
    setFocusPolicy(Qt::TabFocus);
}

void VrPill::setLabel(const QString& label) {
    if (label == m_label)
        return;
    m_label = label;
    // The size hint depends on the label and the size policy is fixed, so the layout has to ask
    // again; a repaint alone would leave the old width.
    updateGeometry();
    update();
}

void VrPill::setIcon(VrIcon icon) {
    if (icon == m_icon)
        return;
    m_icon = icon;
    updateGeometry();
    update();
}

void VrPill::setIconColor(std::optional<ThemeColor> color) {
    m_iconColor = std::move(color);
    // The colour does not affect the size, so a repaint is enough. It shows only while the pill is
    // not selected.
    update();
}

void VrPill::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void VrPill::keyPressEvent(QKeyEvent* event) {
    if (isPressKey(*event)) {
        event->accept();
        accessibleNodePress();
        return;
    }
    // Other keys go on to the base class, which lets a parent handle them.
    QWidget::keyPressEvent(event);
}

void VrPill::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is drawn only while the pill has focus, so gaining and losing it both need a
    // repaint.
    update();
}

void VrPill::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QFont VrPill::labelFont() const {
    QFont font = appTextTheme().bodySmall.font;
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize VrPill::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int icon = m_icon.isNull() ? 0 : 15 + 5;
    // With an icon (15 and a gap of 5), a label 40 wide and 16 high gives 12 + 20 + 40 + 12 + 1 =
    // 85 by 7 + 16 + 7 = 30.
    return {12 + icon + metrics.horizontalAdvance(m_label) + 12 + 1, 7 + std::max(metrics.height(), 15) + 7};
}

bool VrPill::accessibleNodePress() {
    if (!m_onTap)
        return false;
    // The callback may replace or delete this pill, so a copy runs and no member is touched
    // afterwards.
    const auto action = m_onTap;
    action();
    return true;
}

void VrPill::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from the parent and brings the matching release here.
    event->accept();
}

void VrPill::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the pill cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        accessibleNodePress();
}

void VrPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline, 1 wide and centred on the path, stays inside
    // the widget and covers whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    const QPainterPath shape = roundedPath(box, {radius, radius, radius, radius});
    const QColor accent = AppColors::accent();
    painter.fillPath(shape, m_selected ? withOpacity(accent, 0.12) : AppColors::card());
    painter.setPen(QPen(m_selected ? withOpacity(accent, 0.5) : AppColors::separator(), 1));
    painter.drawPath(shape);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), {radius, radius, radius, radius});
    const QColor color = m_selected ? accent : AppColors::secondaryLabel();
    qreal x = 12;
    if (!m_icon.isNull()) {
        // A selected pill draws its icon in the accent colour even when it has a colour of its
        // own.
        const QColor iconColor = m_iconColor && !m_selected ? QColor(m_iconColor->current()) : color;
        drawIcon(painter, QRectF(x, (height() - 15) / 2.0, 15, 15), m_icon, 15, iconColor);
        x += 15 + 5;
    }
    painter.setFont(labelFont());
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, width() - x - 12, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

// --- VrBadge

VrBadge::VrBadge(QString label, ThemeColor color, VrIcon icon, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_color(std::move(color)), m_icon(icon) {
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont VrBadge::labelFont() {
    QFont font = appTextTheme().bodySmall.font;
    font.setWeight(QFont::Bold);
    return font;
}

QSize VrBadge::sizeFor(const QString& label, VrIcon icon) {
    const QFontMetrics metrics(labelFont());
    const int iconWidth = icon.isNull() ? 0 : 13 + 4;
    // A label 30 wide needs 8 + 30 + 8 + 1 = 47, or 64 with an icon of 13 and its gap of 4.
    return {8 + iconWidth + metrics.horizontalAdvance(label) + 8 + 1, 3 + metrics.height() + 3};
}

QSize VrBadge::sizeHint() const {
    return sizeFor(m_label, m_icon);
}

// Room for the icon and an ellipsis is the least a layout may give; between this and the size hint
// the label is shortened.
QSize VrBadge::minimumSizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int icon = m_icon.isNull() ? 0 : 13 + 4;
    return {8 + icon + metrics.horizontalAdvance(QStringLiteral("…")) + 8, 3 + metrics.height() + 3};
}

QRectF VrBadge::labelRect(const QRectF& box, VrIcon icon) {
    const qreal left = 8 + (icon.isNull() ? 0 : 13 + 4);
    // The width stops at 0 in a narrow box: 20 wide with an icon would give 20 - 25 - 8 = -13.
    return QRectF(box.left() + left, box.top(), std::max<qreal>(0, box.width() - left - 8), box.height());
}

QString VrBadge::shownLabel() const {
    // Uses the same rectangle and font as paint, so it returns the text as drawn.
    return elidedText(QFontMetrics(labelFont()), m_label, int(labelRect(rect(), m_icon).width()));
}

void VrBadge::paint(QPainter& painter, const QRectF& box, const QString& label, const QColor& color,
                    VrIcon icon) {
    // Callers can draw a badge with a painter of their own, so its state is put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(box, {8, 8, 8, 8}), withOpacity(color, 0.13));
    if (!icon.isNull())
        drawIcon(painter, QRectF(box.left() + 8, box.top() + (box.height() - 13) / 2.0, 13, 13), icon, 13,
                 color);
    const QFont font = labelFont();
    const QRectF text = labelRect(box, icon);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     elidedText(QFontMetrics(font), label, int(text.width())));
    painter.restore();
}

void VrBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_label, m_color.current(), m_icon);
}

// --- VrHeader

namespace {

// Title and subtitle on one baseline; the subtitle gives way first.
class HeaderLead : public QWidget {
public:
    explicit HeaderLead(VrHeader* header) : QWidget(header), m_header(header) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(header->title());
    }

    QSize sizeHint() const override {
        const QFontMetrics title(VrHeader::titleFont());
        // Counts the title only, and the minimum is the same, so a layout keeps room for the title
        // while the subtitle lives on what is left over.
        return {4 + title.horizontalAdvance(m_header->title()) + 1, title.height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QRectF subtitleRect() const {
        // In a lead 300 wide, a title of 100 puts the subtitle at 4 + 100 + 12 = 116 and leaves it
        // 184.
        const qreal left = 4 + QFontMetricsF(VrHeader::titleFont()).horizontalAdvance(m_header->title()) + 12;
        return QRectF(left, 0, std::max<qreal>(0, width() - left), height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetricsF title(VrHeader::titleFont());
        // Drawing at a point places the text's baseline there, so the subtitle's different font
        // still lines up with the title.
        const qreal baseline = (height() - title.height()) / 2 + title.ascent();
        painter.setFont(VrHeader::titleFont());
        painter.setPen(AppColors::label());
        painter.drawText(QPointF(4, baseline), m_header->title());
        if (m_header->subtitle().isEmpty())
            return;
        painter.setFont(VrHeader::subtitleFont());
        painter.setPen(AppColors::secondaryLabel());
        painter.drawText(QPointF(subtitleRect().left(), baseline), m_header->shownSubtitle());
    }

private:
    VrHeader* m_header;
};

} // namespace

VrHeader::VrHeader(QString title, QString subtitle, std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // HeaderLead reads the title in its constructor, so m_title has to be set before this.
    m_lead = new HeaderLead(this);
    // The stretch gives the lead all spare width, while the actions keep their own.
    row->addWidget(m_lead, 1);
    for (QWidget* action : actions)
        row->addWidget(action, 0, Qt::AlignVCenter);
}

void VrHeader::setSubtitle(const QString& subtitle) {
    if (subtitle == m_subtitle)
        return;
    m_subtitle = subtitle;
    // No new layout is needed, because the lead's size hint leaves the subtitle out.
    m_lead->update();
}

QFont VrHeader::titleFont() {
    QFont font = appTextTheme().titleLarge.font;
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    return font;
}

QFont VrHeader::subtitleFont() {
    return appTextTheme().bodySmall.font;
}

QString VrHeader::shownSubtitle() const {
    // The cast holds because the constructor puts a HeaderLead in m_lead.
    const auto* lead = static_cast<const HeaderLead*>(m_lead);
    return elidedText(QFontMetrics(subtitleFont()), m_subtitle, int(lead->subtitleRect().width()));
}

// --- VrColumn

VrColumn::VrColumn(QWidget* child, int maxWidth, QWidget* parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth) {
    // The child must not be null here. It now belongs to the column, and the later null checks
    // cover its being deleted first.
    child->setParent(this);
}

QSize VrColumn::sizeHint() const {
    return m_child ? m_child->sizeHint() : QSize();
}

void VrColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_child)
        return;
    if (width() >= kWideFrom) {
        // From kWideFrom on, the child is centred and capped: a column 1000 wide with a maximum of
        // 720 puts it at x = 140. Narrower columns give it their full width, whatever the maximum.
        const int w = std::min(width(), m_maxWidth);
        m_child->setGeometry((width() - w) / 2, 0, w, height());
    } else {
        m_child->setGeometry(rect());
    }
}

// The margins beside a centred child belong to the column, so without this the wheel would do
// nothing over them. The child itself is tried first, then the first scroll area found inside it.
void VrColumn::wheelEvent(QWheelEvent* event) {
    auto* area = qobject_cast<QAbstractScrollArea*>(m_child.data());
    if (!area && m_child)
        area = m_child->findChild<QAbstractScrollArea*>();
    if (!area) {
        QWidget::wheelEvent(event);
        return;
    }
    // A scroll area handles the wheel through its viewport, so the event is sent there.
    QCoreApplication::sendEvent(area->viewport(), event);
}

} // namespace verallo
