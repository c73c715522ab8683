#pragma once

#include "app/theme/fonts.h"

#include "app/theme/app_colors.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace verallo {

// A small icon on a softly tinted rounded square. The given colour only chooses the tint: the danger colour
// for a reddish one, the accent otherwise.
class TileIcon : public QWidget {
    Q_OBJECT
public:
    TileIcon(VrIcon icon, std::optional<ThemeColor> color = std::nullopt, QWidget* parent = nullptr);

    // Red above 0.8, green below 0.4 and blue below 0.5.
    static bool isReddish(const QColor& color);
    static QColor tintFor(const std::optional<QColor>& color);
    QColor tint() const {
        return tintFor(m_color ? std::optional<QColor>(m_color->current()) : std::nullopt);
    }
    void setIcon(VrIcon icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VrIcon m_icon;
    std::optional<ThemeColor> m_color;
};

} // namespace verallo
