#pragma once

#include "app/ui/fold_header.h"
#include "features/more/data/hub_menu.h"

#include <QWidget>

#include <functional>

namespace verallo {

class ProviderContainer;
class TextBlock;

// A menu row: the tinted icon square, the title, the subtitle under it and a chevron; for the catalogue
// orders a count badge before the chevron. Compact rows are dense and cut the subtitle to one line. A click,
// Enter or Space runs `onTap`; one button for screen readers.
class MenuRow : public FoldHeader {
    Q_OBJECT
public:
    MenuRow(MenuEntry entry, bool compact, std::function<void()> onTap, QWidget* parent = nullptr);

    const MenuEntry& entry() const { return m_entry; }
    bool isCompact() const { return m_compact; }
    // The pending count the badge shows; 0 hides it.
    void setBadge(int count);
    int badge() const { return m_badge; }
    // The badge's text as shown; empty while hidden.
    QString badgeText() const;

    // A row opens a page; it does not fold.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void describe();

    MenuEntry m_entry;
    bool m_compact;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QWidget* m_badgeBox;
    int m_badge = 0;
};

// The row of `entry` as the hub places it: a tap opens its route above the current page; a plain row shrinks
// while pressed; the catalogue-orders row follows the pending count while it is shown; a row with a tour
// step is that step's target.
QWidget* menuItem(ProviderContainer& container, const MenuEntry& entry, bool compact = false);

} // namespace verallo
