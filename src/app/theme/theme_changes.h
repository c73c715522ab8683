#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/theme_font.h"

#include <QObject>

#include <functional>

class QWidget;

namespace verallo {

struct TextStyle;

// Tells that the theme (brightness, contrast) or the text scale changed; applyTheme announces every change
// after installing it.
class ThemeChanges : public QObject {
    Q_OBJECT
public:
    static ThemeChanges& instance();
    void announce() { emit changed(); }

signals:
    void changed();
};

// Runs `apply` after every change of theme or text scale, for as long as `owner` lives: for widgets that
// keep colours or fonts they were given when built.
void followTheme(QObject* owner, std::function<void()> apply);

// The text of `widget` (a label, a tool button) in `font` and `color`, taken again from the theme at every
// change of it. A later call replaces what an earlier one set.
void setTextStyle(QWidget* widget, const ThemeFont& font, const ThemeColor& color);
void setTextStyle(QWidget* widget, const TextStyle& style);
// Only the colour of `widget`'s text.
void setTextColor(QWidget* widget, const ThemeColor& color);
// `widget`'s background filled with `color`, taken again at every change of theme.
void setFillColor(QWidget* widget, const ThemeColor& color);

} // namespace verallo
