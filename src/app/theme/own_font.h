#pragma once

class QFont;
class QWidget;

namespace verallo {

// Where the style sheet style keeps the font a widget had at its first polish, to put it back at the next.
inline constexpr char kSheetKeptFont[] = "_q_styleSheetWidgetFont";

// `font` as `widget`'s own font from now on. Under the application style sheet a widget's font is put back,
// at every polish, to the one it had at its first polish: a font given later is kept as that one, so that a
// widget polished again (a text-size change, a move) keeps it.
void setOwnFont(QWidget* widget, const QFont& font);

} // namespace verallo
