/*
 * Lays out a picker row once in the constructor and fills it afterwards through set(), which can
 * be called again to reuse the row. The constructor leaves the texts empty and the check unhidden,
 * so set() has to run before the row is shown. Taps are handled by the FoldHeader base, which
 * receives the action.
 */
#include "features/parties/ui/picker_row.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

QLabel* glyph(VrIcon icon, const ThemeColor& color) {
    auto* label = new QLabel(icon.text());
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(28);
    label->setAlignment(Qt::AlignCenter);
    setTextStyle(label, VrIcons::font(22), color);
    return label;
}

} // namespace

PickerRow::PickerRow(std::function<void()> onTap, QWidget* parent)
    : FoldHeader(12, std::move(onTap), parent) {
    setObjectName(QStringLiteral("pickerRow"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_icon = glyph({}, AppColors::accent());
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new TextBlock(QString(), text.bodyLarge, 1);
    TextStyle small = text.bodySmall;
    small.color = AppColors::warning();
    m_subtitle = new TextBlock(QString(), small, 1);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addLayout(words, 1);
    m_check = glyph(VrIcons::check, AppColors::accent());
    m_check->setObjectName(QStringLiteral("current"));
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // The parts let mouse events through, so a click on the text or a glyph lands on the row
    // itself. This has to come after addLayout(), which is what makes the two text blocks children
    // of the row.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
}

// Empty parts are hidden, so they take no room in the layout. The spoken label joins what is
// shown: "Ana", "Debe" and a check give "Ana, Debe, elegido".
void PickerRow::set(VrIcon icon, const QString& title, const QString& subtitle, bool checked) {
    m_icon->setText(icon.text());
    m_icon->setVisible(!icon.isNull());
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_checked = checked;
    m_check->setVisible(checked);
    QString label = title;
    if (!subtitle.isEmpty())
        label += QStringLiteral(", ") + subtitle;
    if (checked)
        label += QStringLiteral(", elegido");
    setAccessibleLabel(label);
}

QString PickerRow::title() const {
    return m_title->text();
}

QString PickerRow::subtitle() const {
    return m_subtitle->text();
}

} // namespace verallo
