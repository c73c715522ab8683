#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"

#include <QString>

class QLayout;
class QWidget;

namespace verallo {

// What a row of the stock lists shows: an icon, a title over a subtitle, and two figures on the right.
struct StockRowSpec {
    VrIcon icon;
    ThemeColor iconColor;
    QString title;
    QString subtitle;
    QString figure;
    TextStyle figureStyle;
    QString caption;
    int minHeight = 56;
    const char* name = "stockRow";
};

// A row of a product's movements or of the waste report.
QWidget* stockRow(const StockRowSpec& spec);
// The hairline between rows.
QWidget* stockDivider();
// `body` scrolling above `footer`, which stays in view under it.
QWidget* scrollAboveFooter(QWidget* body, QWidget* footer);
// Removes every item of `layout`; its widgets go at the next turn of the event loop.
void clearStockLayout(QLayout* layout);

} // namespace verallo
