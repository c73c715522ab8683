#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/fold_header.h"

#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;

namespace verallo {

class TextBlock;

// A row of the catalogue screen's groups: its icon (on an accent tile, or a bare glyph in a colour that says
// something), a title and a subtitle, and a chevron when it leads somewhere. A row without an action only
// informs: Tab passes it by.
class CatalogRow : public FoldHeader {
    Q_OBJECT
public:
    CatalogRow(VrIcon icon, QString title, QString subtitle, std::function<void()> onTap = {},
               QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // The bare glyph in `color` in place of the tile (a warning while something is missing).
    void setGlyphColor(const ThemeColor& color);
    std::optional<ThemeColor> glyphColor() const { return m_glyphColor; }

private:
    void describe();

    VrIcon m_icon;
    QBoxLayout* m_row;
    QWidget* m_mark;
    std::optional<ThemeColor> m_glyphColor;
    TextBlock* m_title;
    TextBlock* m_subtitle;
};

} // namespace verallo
