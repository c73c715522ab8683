#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/fold_header.h"

#include <functional>
#include <optional>

namespace verallo {

class TextBlock;

// A row of the help's lists: the tinted icon square, the title, the line under it and a chevron. A click,
// Enter or Space runs `onTap`; one button for screen readers, named after its title and line.
class HelpRow : public FoldHeader {
    Q_OBJECT
public:
    HelpRow(VrIcon icon, std::optional<ThemeColor> tint, QString title, QString subtitle,
            std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }

    // A row opens something; it does not fold.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

private:
    QString m_title;
    QString m_subtitle;
};

} // namespace verallo
