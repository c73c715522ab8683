/*
 * Makes the small widgets that the product form's sections share: text boxes, titles, switches
 * with a subtitle, link buttons and currency menus. The functions hand back a widget for the
 * caller to place, except switchRow(), which adds to the caller's column itself. The currency
 * button also stays tied to the flow, which supplies its menu and receives the choice.
 */
#include "features/products/ui/product_form_parts.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"
#include "app/ui/vr_menu.h"
#include "features/products/ui/form_field_box.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo::product_form {

// The enum value is the index in m_boxes (Name 0, PackSize 8), so making a field twice leaves only
// the later box registered. `numeric` is a hint to the input method and checks nothing that is
// typed.
FormFieldBox* Fields::make(FormField field, const QString& label, const QString& hint, bool numeric) {
    auto* box = new FormFieldBox(label, hint);
    if (numeric)
        box->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_boxes[size_t(field)] = box;
    return box;
}

QWidget* sectionTitle(const QString& title, const QString& subtitle) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(2);
    const AppTextTheme text = appTextTheme();
    column->addWidget(new TextBlock(title, text.titleMedium));
    if (!subtitle.isEmpty())
        column->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall)));
    return box;
}

// Two widgets go into the column but only the check box is returned, so hiding or disabling that
// one leaves the subtitle as it is.
QCheckBox* switchRow(QVBoxLayout* column, const QString& title, const QString& subtitle) {
    auto* box = new QCheckBox(title);
    box->setAccessibleDescription(subtitle);
    column->addWidget(box);
    // The subtitle lines up with the title, past the box.
    auto* indent = new QWidget;
    auto* row = new QHBoxLayout(indent);
    // With an indicator 16 pixels wide, the subtitle starts at 16 + 8 = 24.
    row->setContentsMargins(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8, 0, 0, 4);
    row->addWidget(new TextBlock(subtitle, withSecondaryColor(appTextTheme().bodySmall)));
    column->addWidget(indent);
    return box;
}

QPushButton* outlinedLink(const QString& label) {
    auto* button = new QPushButton(label);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Meant for Price or Cost: any field but Price gets the cost button's object name. No text is set
// here, so the button is blank until the caller sets one.
QToolButton* currencyButton(ProductFormFlow* flow, FormField field) {
    auto* button = new QToolButton;
    button->setObjectName(field == FormField::Price ? QStringLiteral("priceCurrency")
                                                    : QStringLiteral("costCurrency"));
    button->setToolTip(QStringLiteral("Moneda"));
    button->setAccessibleName(QStringLiteral("Moneda"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    // The code carries its own arrow.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setTextStyle(button, withWeight(appTextTheme().bodyLarge, 600).font, AppColors::label());
    auto* menu = new VrMenu(button);
    // Filled afresh at each opening, so the entries match the flow at that moment; without clear()
    // they would pile up.
    QObject::connect(menu, &QMenu::aboutToShow, flow, [flow, menu, field] {
        menu->clear();
        for (const CurrencyChoice& choice : flow->currencyChoices(field)) {
            // An entry is picked after this list is gone, so the lambda holds its own copy of the
            // code.
            const QString code = choice.code;
            QAction* action = menu->addCheckEntry(choice.label, choice.current,
                                                  [flow, field, code] { flow->chooseCurrency(field, code); });
            action->setEnabled(choice.enabled);
        }
    });
    button->setMenu(menu);
    return button;
}

} // namespace verallo::product_form
