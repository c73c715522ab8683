/*
 * Builds a card that stacks an optional icon, a label, a figure and a caption, and a row that sets
 * such cards side by side. The constructor hands KeyCard an empty widget and then fills it through
 * child(). Setting the value or the caption updates its widget first and then rebuilds the spoken
 * label from what the widgets hold, so that order matters.
 */
#include "app/ui/stat_card.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/accessible_node.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace verallo {

namespace {

class SmallIcon : public QWidget {
public:
    SmallIcon(VrIcon icon, ThemeColor color) : m_icon(icon), m_color(color) {
        setObjectName(QStringLiteral("icon"));
        fitIcon();
        // The icon grows with the text: a box kept at its first size would cut it.
        followTheme(this, [this] { fitIcon(); });
        // The card's semantic label already says what the figure is, so the icon has nothing to
        // add for a screen reader.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Asked for at each paint rather than kept, so a repaint after a theme change picks up the
        // new colour.
        painter.setPen(m_color.current());
        painter.setFont(VrIcons::font(kSize));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
    }

private:
    static constexpr int kSize = 16;

    void fitIcon() {
        setFixedSize(VrIcons::side(kSize), VrIcons::side(kSize));
    }


    VrIcon m_icon;
    ThemeColor m_color;
};

} // namespace

StatCard::StatCard(QString label, QString value, std::optional<QString> caption,
                   std::optional<ThemeColor> color, std::optional<VrIcon> icon, std::function<void()> onTap,
                   QWidget* parent)
    : KeyCard(new QWidget, std::move(onTap), QMargins(16, 14, 16, 14), QMargins(), QString(),
              KeyCardKind::List, parent),
      m_label(label) {
    const auto text = appTextTheme();
    auto* column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one at the end share any spare height, which keeps the contents centred
    // when the card is taller than they need.
    column->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    if (icon) {
        // With no colour given, the icon falls back to the secondary label colour, while the
        // figure below falls back to the label colour.
        top->addWidget(new SmallIcon(*icon, color.value_or(AppColors::secondaryLabel())), 0, Qt::AlignTop);
        top->addSpacing(6);
    }
    top->addWidget(new TextBlock(label, text.labelMedium, 2), 1);
    column->addLayout(top);
    column->addSpacing(6);
    auto style = withWeight(text.titleLarge, 700);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    style.color = color.value_or(AppColors::label());
    m_value = new AnimatedValueText(value, style, Qt::AlignLeft);
    m_value->setScaleDownToFit(true);
    column->addWidget(m_value);
    // Built even when there is no caption and then kept hidden, so setCaption can bring it in
    // without touching the layout.
    m_caption = new TextBlock(caption.value_or(QString()), text.bodySmall, 3);
    m_caption->setContentsMargins(0, 2, 0, 0);
    m_caption->setVisible(caption.has_value());
    column->addWidget(m_caption);
    column->addStretch();
    // The parameter hides the method of the same name, hence the explicit this. The call comes
    // last because it reads both m_value and m_caption.
    this->label();
}

// A label "Pasos", a value "120" and a caption "hoy" give "Pasos: 120, hoy"; without a caption it
// ends at "Pasos: 120". isHidden() is asked rather than isVisible() because the latter is false
// until the card itself is on screen.
void StatCard::label() {
    setSemanticLabel(m_label + QStringLiteral(": ") + m_value->text() +
                     (m_caption->isHidden() ? QString() : QStringLiteral(", ") + m_caption->text()));
}

void StatCard::setValue(const QString& value) {
    m_value->setText(value);
    label();
}

void StatCard::setCaption(const std::optional<QString>& caption) {
    m_caption->setText(caption.value_or(QString()));
    m_caption->setVisible(caption.has_value());
    label();
}

// setStyle takes a whole style, so the weight and letter spacing of the constructor are repeated
// here. The two must agree, or a change of colour would also change the shape of the figure.
void StatCard::setValueColor(const std::optional<ThemeColor>& color) {
    TextStyle style = withWeight(appTextTheme().titleLarge, 700);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    style.color = color.value_or(AppColors::label());
    m_value->setStyle(style);
}

TextBlock* StatCard::captionText() const {
    return m_caption->isHidden() ? nullptr : m_caption;
}

StatRow::StatRow(QList<QWidget*> children, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QWidget* child : children) {
        // Only the vertical policy changes, so each card fills the row's height while its width
        // still follows its own policy. The list must hold no null pointers.
        child->setSizePolicy(child->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        row->addWidget(child, 0);
    }
}

} // namespace verallo
