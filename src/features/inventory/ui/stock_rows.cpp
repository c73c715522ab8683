/*
 * Builds the plain Qt widgets that the stock screens stack into lists: a row of icon, texts and
 * figures, the line between rows, and a scrolling body over a fixed footer. Each builder returns a
 * widget without a parent, so the caller must put it in a layout or otherwise own it. The last
 * function empties such a list so that it can be filled again.
 */
#include "features/inventory/ui/stock_rows.h"

#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "app/ui/vertical_scroll.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;

} // namespace

QWidget* stockRow(const StockRowSpec& spec) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    row->setObjectName(QLatin1String(spec.name));
    row->setMinimumHeight(spec.minHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kSide, 8, kSide, 8);
    layout->setSpacing(12);
    auto* icon = new TextLine(spec.icon.text(), VrIcons::font(22), spec.iconColor);
    icon->setFixedWidth(28);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new TextBlock(spec.title, withWeight(text.bodyLarge, 600), 1));
    TextStyle subtitleStyle = text.bodySmall;
    subtitleStyle.color = AppColors::secondaryLabel();
    column->addWidget(new TextBlock(spec.subtitle, subtitleStyle, 2));
    // The stretch of 1 gives the text column the spare width and keeps the figures at the right
    // edge.
    layout->addLayout(column, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    figures->addWidget(new TextBlock(spec.figure, spec.figureStyle, 1, Qt::AlignRight));
    figures->addWidget(new TextBlock(spec.caption, subtitleStyle, 1, Qt::AlignRight));
    layout->addLayout(figures);
    return row;
}

QWidget* stockDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QWidget* scrollAboveFooter(QWidget* body, QWidget* footer) {
    auto* both = new QWidget;
    auto* column = new QVBoxLayout(both);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(verticalScroll(body), 1);
    column->addWidget(footer);
    return both;
}

void clearStockLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A taken item belongs to the caller, but deleting it leaves its widget alive, so both are
        // released. A nested layout has no widget here and its own widgets would stay, so wrap
        // such content in a widget before adding it.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace verallo
