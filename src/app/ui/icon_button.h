#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"

#include <QToolButton>

#include <optional>

class QPainter;

namespace verallo {

// What every round icon-only button draws under its glyph: a soft circle while hovered or pressed, and the
// focus ring while it has the keys.
void paintIconButtonChrome(QPainter& painter, const QToolButton& button);

// A round icon-only button in the secondary label colour, with its tooltip as its accessible name.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(VrIcon icon, int iconSize, const QString& tooltip, QWidget* parent = nullptr);

    VrIcon icon() const { return m_icon; }
    void setIcon(VrIcon icon);
    // Draws the glyph in `color` instead of the secondary label colour (a button on a coloured card).
    void setColor(const ThemeColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VrIcon m_icon;
    int m_iconSize;
    std::optional<ThemeColor> m_color;
};

} // namespace verallo
