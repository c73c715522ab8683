#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace verallo {

// Lets what lies behind `area` show through it and its viewport (a list on a card).
void makeTransparent(QAbstractScrollArea* area);

// A frameless area that scrolls `content` up and down only, at the area's full width, over what lies behind
// it. Its scroll bar floats over the content's right edge and shows only while there is something to scroll,
// so a column centred in it never moves sideways when the content grows past the area's height. The area
// itself takes no keyboard focus: Tab goes straight to the controls inside, and the one focused is scrolled
// into view.
QScrollArea* verticalScroll(QWidget* content);

// A frameless area that scrolls `content` sideways only, at the area's height, without a scroll bar: the
// wheel (either way) and the focus moving along it scroll it.
QScrollArea* horizontalScroll(QWidget* content);

} // namespace verallo
