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

// Every widget given a theme font (setTextStyle) takes it at the present text scale. The theme runs this
// before it restyles the widgets, so that each is polished with its new font and the sheet's rules go over it
// as at a first polish; the colours and everything that measures widgets follow after the restyle.
void applyThemeFonts();

// `widget`'s theme colours (setTextColor, setFillColor) given again: a polish puts back the palette the
// widget had before its previous one.
void applyThemeColours(QWidget* widget);

} // namespace verallo
