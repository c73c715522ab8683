#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace verallo {

// Lets what lies behind `area` show through it and its viewport (a list on a card).
void makeTransparent(QAbstractScrollArea* area);

// A frameless area that scrolls `content` up and down only, at the area's width, over what lies behind it.
QScrollArea* verticalScroll(QWidget* content);

// A frameless area that scrolls `content` sideways only, at the area's height, without a scroll bar: the
// wheel (either way) and the focus moving along it scroll it.
QScrollArea* horizontalScroll(QWidget* content);

} // namespace verallo
