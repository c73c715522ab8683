/*
 * Draws a button that shows a spinner, a lone icon, or a label with an icon or picture before it.
 * The spec holds the wanted state; the setters change it or the picture, and refresh() derives the
 * decoration, tap action, spoken label, children and size from both. Sizing and painting share the
 * cached label metrics, and rowLayout() serves both the painter and the placing of the picture.
 * Spinner and picture are child widgets that draw themselves, so layoutChildren() has to run
 * whenever the content or the size changes.
 */
#include "app/ui/key_button.h"

#include "app/theme/painting.h"
#include "app/theme/theme_changes.h"

#include "app/theme/theme.h"
#include "app/ui/verallo_loader.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace verallo {

namespace {

// Measuring, placing and painting all use these, so the room reserved in the hints matches what is
// drawn.
constexpr int kIconSize = 22;
constexpr int kIconOnlySize = 24;
constexpr int kIconGap = 8;
constexpr int kLeadingGap = 10;

} // namespace

KeyButton::KeyButton(KeyButtonSpec spec, QWidget* parent) : Surface(parent), m_spec(std::move(spec)) {
    setIsButton(true);
    setExcludeChildSemantics(true);
    refresh();
    followTheme(this, [this] {
        // The cached font belongs to the old theme. It must go before refresh(), which measures
        // the label again through sizeHint().
        m_metrics.reset();
        refresh();
        updateGeometry();
    });
}

// Replaces the whole state except the leading picture, which is kept apart from the spec and
// stays.
void KeyButton::setSpec(KeyButtonSpec spec) {
    m_spec = std::move(spec);
    refresh();
}

void KeyButton::setLabel(const QString& label) {
    if (label == m_spec.label)
        return;
    m_spec.label = label;
    refresh();
}

void KeyButton::setOnPressed(std::function<void()> onPressed) {
    m_spec.onPressed = std::move(onPressed);
    refresh();
}

void KeyButton::setLoading(bool loading) {
    m_spec.loading = loading;
    refresh();
}

void KeyButton::setVariant(KeyVariant variant) {
    m_spec.variant = variant;
    refresh();
}

// Takes over `leading` as a child; null removes the picture. The one it replaces is deleted later,
// from the event loop, and passing the same widget again keeps it.
void KeyButton::setLeading(QWidget* leading) {
    if (m_leading && m_leading != leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (m_leading) {
        // setParent() hides a widget; refresh() below shows it again if the row is what the button
        // displays. Ignoring the mouse lets a press on the picture reach the button.
        m_leading->setParent(this);
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    refresh();
}

// Loading wins over the rest. A spec that asks for only an icon but has none falls back to the
// row, so its label still shows.
KeyButton::Content KeyButton::content() const {
    if (m_spec.loading)
        return Content::Loader;
    if (m_spec.iconOnly && !m_spec.icon.isNull())
        return Content::IconOnly;
    return Content::Row;
}

// In a row the leading picture takes the place of the icon, so the two are not drawn together.
bool KeyButton::showsIcon() const {
    const auto c = content();
    return c == Content::IconOnly || (c == Content::Row && !m_leading && !m_spec.icon.isNull());
}

QColor KeyButton::foregroundColor() const {
    if (isInert())
        return AppColors::secondaryLabel();
    switch (m_spec.variant) {
    case KeyVariant::Primary:
        return AppColors::onAccent();
    case KeyVariant::Danger:
        // The dark theme's red is light: white on it would not read.
        return themeIsDark() ? AppColors::background() : AppColors::onAccent();
    case KeyVariant::Success:
        return AppColors::onAccent2();
    case KeyVariant::Secondary:
    case KeyVariant::Quiet:
        return AppColors::label();
    }
    return AppColors::label();
}

// Derives everything visible from the current state and keeps nothing of the previous look, so it
// can be repeated after any change. An inert button loses its variant's colours altogether.
void KeyButton::refresh() {
    SurfaceDecoration d;
    d.radii = kSoftCorners;
    if (isInert()) {
        d.fill = AppColors::fill();
        d.border = BorderSide{AppColors::separator(), 1};
    } else {
        switch (m_spec.variant) {
        case KeyVariant::Primary:
            d.gradient =
                SurfaceGradient{AppColors::accentTop(),
                                themeIsDark() ? QColor(0x3B, 0x82, 0xFF) : QColor(0x0B, 0x4F, 0xD6), false};
            d.shadows = AppShadow::glow();
            break;
        case KeyVariant::Success:
            d.fill = AppColors::success();
            break;
        case KeyVariant::Secondary:
            d.fill = AppColors::card();
            if (!m_spec.loading)
                d.border = BorderSide{AppColors::separator(), 1};
            break;
        case KeyVariant::Quiet:
            d.fill = AppColors::fill();
            break;
        case KeyVariant::Danger:
            d.fill = AppColors::danger();
            break;
        }
    }
    setDecoration(d);
    // Hands over a copy: the spec keeps its action, so a later refresh can restore it once the
    // button is enabled again.
    setTapAction(isEnabledButton() ? m_spec.onPressed : nullptr);
    setSurfaceEnabled(isEnabledButton());
    setSemanticLabel(m_spec.loading ? m_spec.label + QStringLiteral(", cargando") : m_spec.label);

    if (m_spec.loading) {
        // The spinner exists only while loading. A child made under a parent already on screen
        // stays hidden until shown; under a hidden parent it appears along with it.
        if (!m_loader) {
            m_loader = new VeralloLoader(VeralloSize::Small, foregroundColor(), this);
            if (isVisible())
                m_loader->show();
        }
        // Set on every pass, since the variant or the theme may have changed while the spinner was
        // running.
        m_loader->setColor(foregroundColor());
    } else if (m_loader) {
        delete m_loader;
    }
    if (m_leading)
        m_leading->setVisible(content() == Content::Row);

    // Maximum lets the button shrink below its hint, down to minimumSizeHint(), but not grow past
    // it.
    setSizePolicy(m_spec.expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(isEnabledButton() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only a change of size lays the screen out again: the spinner of a busy button, a new action or a new
    // colour repaint the button alone.
    const QSize hint = sizeHint(), minimum = minimumSizeHint();
    if (hint != m_toldHint || minimum != m_toldMinimum) {
        m_toldHint = hint;
        m_toldMinimum = minimum;
        updateGeometry();
    }
    // Needed even when the size stays the same: no resizeEvent comes then, yet a new label or
    // picture moves the parts of the row.
    layoutChildren();
    update();
}

// For a picture fixed at 32 by 32 whose hint is the invalid (-1, -1), this gives 32 by 32. Null
// gives an invalid size, so callers check for a picture first.
QSize KeyButton::leadingSize() const {
    // A picture with only a fixed size gives no size hint.
    return m_leading ? m_leading->sizeHint().expandedTo(m_leading->minimumSize()) : QSize();
}

// Measures only when the label changed or the theme dropped the cache. A new label alone reuses
// the cached font. The reference is valid until the next measuring or reset.
const KeyButton::LabelMetrics& KeyButton::labelMetrics() const {
    if (!m_metrics || m_metrics->label != m_spec.label) {
        LabelMetrics metrics;
        metrics.font = m_metrics ? m_metrics->font : withWeight(appTextTheme().labelLarge, 700).font;
        metrics.label = m_spec.label;
        const QFontMetricsF measure(metrics.font);
        metrics.width = measure.horizontalAdvance(m_spec.label);
        metrics.height = measure.height();
        metrics.ellipsis = measure.horizontalAdvance(QStringLiteral("…"));
        m_metrics = std::move(metrics);
    }
    return *m_metrics;
}

int KeyButton::horizontalPadding() const {
    return (m_spec.compact || m_spec.iconOnly) ? 8 : 20;
}

QSize KeyButton::sizeHint() const {
    const bool small = m_spec.compact || m_spec.iconOnly;
    const int minSide = small ? 48 : 52;
    const int vertical = small ? 0 : 12;
    qreal contentWidth = 0, contentHeight = 0;
    // Measured on what the button shows when it is not busy: the spinner takes the label's place at the
    // label's size, so starting or stopping it moves nothing around the button.
    if (m_spec.iconOnly && !m_spec.icon.isNull()) {
        contentWidth = contentHeight = kIconOnlySize;
    } else {
        const LabelMetrics& metrics = labelMetrics();
        contentWidth = metrics.width;
        contentHeight = metrics.height;
        if (m_leading) {
            const QSize lead = leadingSize();
            contentWidth += lead.width() + kLeadingGap;
            contentHeight = std::max<qreal>(contentHeight, lead.height());
        } else if (!m_spec.icon.isNull()) {
            contentWidth += kIconSize + kIconGap;
            contentHeight = std::max<qreal>(contentHeight, kIconSize);
        }
    }
    // Room for the spinner whether it shows or not, for the same reason.
    contentWidth = std::max<qreal>(contentWidth, veralloSizePx(VeralloSize::Small));
    contentHeight = std::max<qreal>(contentHeight, veralloSizePx(VeralloSize::Small));
    const int width = int(std::ceil(contentWidth)) + 2 * horizontalPadding();
    const int height = int(std::ceil(contentHeight)) + 2 * vertical;
    return {std::max(minSide, width), std::max(minSide, height)};
}

QSize KeyButton::minimumSizeHint() const {
    // The label may shrink to an ellipsis; the icon or picture before it keeps its size.
    QSize hint = sizeHint();
    if (m_spec.iconOnly && !m_spec.icon.isNull())
        return hint;
    // Only the width shrinks; the height stays that of sizeHint(). With an ellipsis 12 wide and an
    // icon, a normal button needs 12 + 30 + 40 = 82.
    qreal fixed = labelMetrics().ellipsis;
    if (m_leading)
        fixed += leadingSize().width() + kLeadingGap;
    else if (!m_spec.icon.isNull())
        fixed += kIconSize + kIconGap;
    const bool small = m_spec.compact || m_spec.iconOnly;
    hint.setWidth(std::max(small ? 48 : 52, int(std::ceil(fixed)) + 2 * horizontalPadding()));
    return hint;
}

// Centres icon or picture and label as one group. In a button 200 wide with an icon and a label of
// 70, the inner width is 160 and the group 100, so the icon starts at 20 + 30 = 50 and the label
// at 80.
KeyButton::RowLayout KeyButton::rowLayout() const {
    RowLayout row;
    const QRectF inner = QRectF(rect()).adjusted(horizontalPadding(), 0, -horizontalPadding(), 0);
    const LabelMetrics& metrics = labelMetrics();
    qreal before = 0;
    QSizeF leadSize;
    if (m_leading) {
        leadSize = leadingSize();
        before = leadSize.width() + kLeadingGap;
    } else if (!m_spec.icon.isNull()) {
        before = kIconSize + kIconGap;
    }
    const qreal room = std::max(0.0, inner.width() - before);
    // A label that fits is not measured again; one that does not is cut (and told) at every paint.
    const bool fits = metrics.width <= room;
    row.text = fits ? m_spec.label : elidedText(QFontMetricsF(metrics.font), m_spec.label, room);
    const qreal textWidth = fits ? metrics.width : QFontMetricsF(metrics.font).horizontalAdvance(row.text);
    const qreal total = before + textWidth;
    // When the group is wider than the inner area the offset is held at 0, so it starts at the
    // left padding instead of before it.
    qreal x = inner.left() + std::max(0.0, (inner.width() - total) / 2);
    const qreal cy = inner.center().y();
    if (m_leading) {
        row.leading = QRectF(x, cy - leadSize.height() / 2, leadSize.width(), leadSize.height());
        x += before;
    } else if (!m_spec.icon.isNull()) {
        row.icon = QRectF(x, cy - kIconSize / 2.0, kIconSize, kIconSize);
        x += before;
    }
    // The spare pixel gives the text rectangle some slack on the right; the text is drawn from the
    // left, so it does not move.
    row.label = QRectF(x, cy - metrics.height / 2, textWidth + 1, metrics.height);
    return row;
}

// Gives the text as cut for the present width, ellipsis included, and an empty string while a
// spinner or a lone icon is shown.
QString KeyButton::shownLabel() const {
    return content() == Content::Row ? rowLayout().text : QString();
}

void KeyButton::resizeEvent(QResizeEvent* event) {
    Surface::resizeEvent(event);
    layoutChildren();
}

void KeyButton::layoutChildren() {
    if (m_loader) {
        const int px = veralloSizePx(VeralloSize::Small);
        m_loader->setGeometry((width() - px) / 2, (height() - px) / 2, px, px);
    }
    if (m_leading && content() == Content::Row)
        m_leading->setGeometry(rowLayout().leading.toAlignedRect());
}

void KeyButton::paintContent(QPainter& painter) {
    const QColor color = foregroundColor();
    painter.setPen(color);
    switch (content()) {
    case Content::Loader:
        // The spinner is a child and paints itself; the label is left out beneath it.
        return;
    case Content::IconOnly:
        painter.setFont(VrIcons::font(kIconOnlySize));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_spec.icon.text());
        return;
    case Content::Row: {
        const auto row = rowLayout();
        if (!m_leading && !m_spec.icon.isNull()) {
            painter.setFont(VrIcons::font(kIconSize));
            painter.drawText(row.icon, Qt::AlignCenter, m_spec.icon.text());
        }
        // Must be the font the row was measured with, or the centring and the cut would not match
        // the drawn text.
        painter.setFont(labelMetrics().font);
        painter.drawText(row.label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.text);
        return;
    }
    }
}

} // namespace verallo
