#pragma once

class QLayout;
class QWidget;

namespace verallo {

// Takes `widget` out of view now and deletes it on the next turn of the event loop. A list made again from
// inside a handler of one of its own rows (a quantity typed and confirmed, a step button pressed) must not
// delete that row while the handler still runs. Its name is cleared, so a search by name finds only the
// rows that replaced it; it stays a child of its parent until then, which deletes it if it goes first.
void retireWidget(QWidget* widget);

// Takes every item of `layout` but the last `keep` out of it, retiring their widgets (see retireWidget).
void retireLayoutItems(QLayout* layout, int keep = 0);

} // namespace verallo
