#pragma once

#include "app/theme/fonts.h"

#include <QMenu>

#include <functional>

namespace verallo {

// The kit's pop-up menu: entries with an optional leading glyph, entries that carry a check mark, and danger
// entries whose glyph and text are in the danger colour. It is a stock menu, so arrows, Enter and Escape
// work as everywhere.
class VrMenu : public QMenu {
    Q_OBJECT
public:
    explicit VrMenu(QWidget* parent = nullptr);

    QAction* addEntry(const QString& text, std::function<void()> onChosen, VrIcon icon = {});
    QAction* addCheckEntry(const QString& text, bool checked, std::function<void()> onChosen);
    QAction* addDangerEntry(const QString& text, std::function<void()> onChosen, VrIcon icon = {});

    // Whether `action` was added as a danger entry.
    static bool isDanger(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace verallo
