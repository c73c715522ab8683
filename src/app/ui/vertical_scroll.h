#pragma once

class QScrollArea;
class QWidget;

namespace verallo {

// A frameless area that scrolls `content` up and down only, at the area's width, over what lies behind it.
QScrollArea* verticalScroll(QWidget* content);

} // namespace verallo
