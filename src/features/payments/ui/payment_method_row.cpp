/*
 * Builds one row of the payment list and ties its checkbox to a callback. A tap on the checkbox or
 * elsewhere on the row ends in the toggled signal, which calls onToggled. setAccepted() changes
 * the same checkbox with that signal blocked, so state set by the owner is not sent back to it.
 */
#include "features/payments/ui/payment_method_row.h"

#include "app/theme/theme.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace verallo {

PaymentMethodRow::PaymentMethodRow(const PayMethod& method, std::function<void(bool)> onToggled,
                                   QWidget* parent)
    : QWidget(parent), m_code(method.code()) {
    setObjectName(QStringLiteral("method-") + method.code());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(12);
    auto* tile = new TileIcon(VrIcon{method.icon()}, ThemeColor(QColor::fromRgb(method.color())));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(method.label(), appTextTheme().bodyLarge));
    TextStyle subtitle = appTextTheme().bodySmall;
    subtitle.color = AppColors::secondaryLabel();
    words->addWidget(new TextBlock(QStringLiteral("Moneda: ") + method.currency(), subtitle));
    row->addLayout(words, 1);
    m_toggle = new QCheckBox;
    m_toggle->setProperty("switch", true);
    m_toggle->setAccessibleName(method.label());
    // The callback is moved into the connection and lives as long as it does. An empty one is
    // skipped, since calling an empty std::function throws.
    connect(m_toggle, &QCheckBox::toggled, this, [onToggled = std::move(onToggled)](bool on) {
        if (onToggled)
            onToggled(on);
    });
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
}

bool PaymentMethodRow::isAccepted() const {
    return m_toggle->isChecked();
}

void PaymentMethodRow::setAccepted(bool accepted) {
    const QSignalBlocker quiet(m_toggle);
    m_toggle->setChecked(accepted);
}

void PaymentMethodRow::setEditable(bool editable) {
    m_toggle->setEnabled(editable);
}

void PaymentMethodRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row does not count, so a press can be called off by dragging away. The
    // enabled check is needed because toggle() would change even a disabled checkbox.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_toggle->isEnabled())
        m_toggle->toggle();
    QWidget::mouseReleaseEvent(event);
}

} // namespace verallo
