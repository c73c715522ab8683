/*
 * Lays an icon and a text side by side and paints the tinted, outlined background behind them
 * itself.
 */
#include "features/payments/ui/warning_box.h"

#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace verallo {

namespace {

constexpr VrIcon kWarning{0xE08F};

} // namespace

WarningBox::WarningBox(QString text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kWarning.text());
    setTextStyle(icon, VrIcons::font(20), AppColors::warning());
    // Top alignment keeps the icon level with the start of a text taller than it.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text = new TextBlock(std::move(text), appTextTheme().bodyMedium);
    row->addWidget(m_text, 1);
    // Puts the words on the box itself, so assistive tools can read the warning from the
    // container.
    setAccessibleName(m_text->text());
}

QString WarningBox::text() const {
    return m_text->text();
}

void WarningBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::warning(), 1));
    painter.setBrush(AppColors::softWarning());
    // The 1-pixel pen is centred on the outline, so the half-pixel inset keeps it inside: a box
    // 100 wide is outlined from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace verallo
