/*
 * Draws a selectable row with an icon on the left, texts in the middle and a check mark or chevron
 * on the right. The texts are child widgets placed by a layout, while the icon and the end mark
 * are painted by hand in margins that the layout keeps free. The setters store state and ask for a
 * repaint; restyle recomputes fill and border whenever the selection or the theme changes.
 */
#include "features/onboarding/ui/choice_tile.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kIconBox = 40;
constexpr int kCheckBox = 24;
constexpr qreal kRadius = 16;
constexpr char32_t kChevron = 0xE01A;

TextStyle labelStyle() {
    return withWeight(appTextTheme().bodyLarge, 600);
}

TextStyle descriptionStyle() {
    TextStyle style = appTextTheme().bodySmall;
    style.color = AppColors::secondaryLabel();
    return style;
}

} // namespace

ChoiceTile::ChoiceTile(VrIcon icon, QColor color, QString label, QString description, QWidget* parent)
    : Surface(parent), m_icon(icon), m_color(std::move(color)) {
    auto* row = new QHBoxLayout(this);
    // The margins reserve room for what paintContent draws: 16 + 40 + 12 = 68 px on the left and
    // 16 + 24 + 8 = 48 px on the right. They must change together with the rectangles there, or
    // text and icons overlap.
    row->setContentsMargins(16 + kIconBox + 12, 14, 16 + kCheckBox + 8, 14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addStretch(1);
    m_label = new TextBlock(label, labelStyle());
    // Lets presses on the text fall through to the tile; otherwise the label would be the widget
    // that receives them.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_label);
    if (!description.isEmpty()) {
        m_description = new TextBlock(description, descriptionStyle());
        m_description->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_description);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setMinimumHeight(64);
    // The tile is announced as one button with label and description joined, so the child texts
    // are excluded to keep them from being read a second time.
    setSemanticLabel(description.isEmpty() ? label : label + QStringLiteral(". ") + description);
    setExcludeChildSemantics(true);
    setIsButton(true);
    // The tinted fill is worked out from the theme's card colour.
    followTheme(this, [this] { restyle(); });
    restyle();
}

void ChoiceTile::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

void ChoiceTile::setLabel(const QString& label) {
    m_label->setText(label);
    setSemanticLabel(label);
}

QString ChoiceTile::label() const {
    return m_label->text();
}

void ChoiceTile::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    // An empty function takes the action away and brings back the arrow cursor.
    setTapAction(m_onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ChoiceTile::setChevron(bool chevron) {
    m_chevron = chevron;
    update();
}

void ChoiceTile::restyle() {
    SurfaceDecoration decoration;
    // The tint lies over the card colour, so the label keeps its contrast in both themes.
    QColor fill = AppColors::card();
    if (m_selected) {
        QColor tint = m_color;
        const qreal a = themeIsDark() ? 0.14 : 0.12;
        // Mixes each channel by hand so that the fill stays opaque. With a = 0.12, a card channel
        // of 1.0 and a tint channel of 0.2 give 0.88 + 0.024 = 0.904.
        fill = QColor::fromRgbF(fill.redF() * (1 - a) + tint.redF() * a,
                                fill.greenF() * (1 - a) + tint.greenF() * a,
                                fill.blueF() * (1 - a) + tint.blueF() * a);
    }
    decoration.fill = fill;
    decoration.border = m_selected ? BorderSide{m_color, 1.5} : BorderSide{AppColors::separator(), 1};
    decoration.radii = CornerRadii{kRadius, kRadius, kRadius, kRadius};
    setDecoration(decoration);
    update();
}

void ChoiceTile::paintContent(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // In a box 64 px high the icon square runs from 12 to 52, centred at 32.
    const QRectF icon(box.left() + 16, box.center().y() - kIconBox / 2.0, kIconBox, kIconBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_color, themeIsDark() ? 0.24 : 0.14));
    painter.drawRoundedRect(icon, 12, 12);
    painter.setPen(m_color);
    painter.setFont(VrIcons::font(22));
    painter.drawText(icon, Qt::AlignCenter, m_icon.text());
    const QRectF end(box.right() - 16 - kCheckBox, box.center().y() - kCheckBox / 2.0, kCheckBox, kCheckBox);
    // Chevron and check mark share the same end square, so a selected tile shows the check mark
    // alone.
    if (m_chevron && !m_selected) {
        painter.setPen(AppColors::secondaryLabel());
        painter.setFont(VrIcons::font(22));
        painter.drawText(end, Qt::AlignCenter, vrIconText(kChevron));
    }
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(end);
        painter.setPen(Qt::white);
        painter.setFont(VrIcons::font(16));
        painter.drawText(end, Qt::AlignCenter, VrIcons::check.text());
    }
}

} // namespace verallo
