#pragma once

#include "app/theme/theme.h"

#include <QMargins>
#include <QString>

class QWidget;

namespace verallo {

class TextBlock;

// One row of the figure lists: an optional picture in front, the title with an optional smaller line under
// it, and the amount at the end.
struct FigureRowSpec {
    QWidget* leading = nullptr;
    QString title;
    TextStyle titleStyle;
    int titleLines = 1;
    // The secondary line under the title; none when empty.
    QString detail;
    QString amount;
    TextStyle amountStyle;
    QMargins margins{14, 10, 14, 10};
};

// Lays `spec` out in `row` (which has no layout yet); gives the amount's text.
TextBlock* fillFigureRow(QWidget* row, const FigureRowSpec& spec);

} // namespace verallo
