#include "features/printing/ui/printer_row.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/press_effects.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "app/ui/verallo_loader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

PrinterRow::PrinterRow(VrIcon icon, QString title, QString subtitle, std::function<void()> onTap,
                       QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(new TileIcon(icon), 0, Qt::AlignVCenter);
    auto* wordsBox = new QWidget;
    auto* words = new QVBoxLayout(wordsBox);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(2);
    m_title = new TextBlock(std::move(title), appTextTheme().bodyLarge);
    m_subtitle = new TextBlock(subtitle, appTextTheme().bodySmall);
    m_subtitle->setVisible(!subtitle.isEmpty());
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addWidget(wordsBox, 1, Qt::AlignVCenter);
    m_check = new QLabel;
    m_check->setTextFormat(Qt::PlainText);
    m_check->setFont(VrIcons::font(22));
    m_check->setText(VrIcons::check.text());
    m_check->hide();
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    m_loader = new VeralloLoader(VeralloSize::Small);
    m_loader->hide();
    row->addWidget(m_loader, 0, Qt::AlignVCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Pressable(content, [this] {
        if (!m_busy && m_onTap)
            m_onTap();
    }));
    restyle();
}

QString PrinterRow::title() const {
    return m_title->text();
}

QString PrinterRow::subtitle() const {
    return m_subtitle->text();
}

void PrinterRow::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void PrinterRow::setChecked(bool checked) {
    m_checked = checked;
    m_check->setVisible(checked && !m_busy);
}

void PrinterRow::setBusy(bool busy) {
    m_busy = busy;
    m_loader->setVisible(busy);
    m_check->setVisible(m_checked && !busy);
}

void PrinterRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// Colours come from the theme in force, so a switch to dark mode while the screen is open restyles it.
void PrinterRow::restyle() {
    const auto text = appTextTheme();
    m_title->setStyle(text.bodyLarge);
    auto secondary = text.bodySmall;
    secondary.color = AppColors::secondaryLabel();
    m_subtitle->setStyle(secondary);
    QPalette accent = m_check->palette();
    accent.setColor(QPalette::WindowText, AppColors::accent());
    m_check->setPalette(accent);
}

} // namespace verallo
