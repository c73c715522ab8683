#include "features/inventory/ui/inventory_metric.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"

#include <QVBoxLayout>

namespace verallo {

InventoryMetric::InventoryMetric(const QString& caption, QWidget* parent) : QWidget(parent) {
    TextStyle captionStyle = withWeight(appTextTheme().bodySmall, 600);
    captionStyle.color = AppColors::secondaryLabel();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
    // Five figures share a row: on a narrow window or in large text a caption goes on to a second line
    // rather than losing its end ("Inventario ba…").
    m_caption = new TextBlock(caption, captionStyle, 2);
    m_column->addWidget(m_caption);
    makeValue(false);
}

KeyCard* InventoryMetric::onCard(InventoryMetric* metric) {
    return new KeyCard(metric, {}, QMargins(14, 12, 14, 12), QMargins());
}

void InventoryMetric::set(const QString& value, bool warning) {
    if (warning != m_warning)
        makeValue(warning);
    m_value->setText(value);
}

void InventoryMetric::makeValue(bool warning) {
    TextStyle style = soraStyle(appTextTheme().titleLarge, 22, 0);
    style.color = warning ? AppColors::warning() : AppColors::label();
    auto* value = new AnimatedValueText(m_value ? m_value->text() : QString(), style);
    value->setScaleDownToFit(true);
    if (m_value) {
        // The layout item that held the old figure is the caller's to delete.
        delete m_column->replaceWidget(m_value, value);
        delete m_value;
    } else {
        m_column->addWidget(value);
    }
    m_value = value;
    m_warning = warning;
}

} // namespace verallo
