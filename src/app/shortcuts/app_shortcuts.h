#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace verallo {

using ShortcutAction = std::function<void()>;

// Process-wide slots, used on the UI thread only. The new-sale screen fills them while it is open (move the
// focus to its product search; open the checkout when the cart holds something); while empty, the keys that
// use them do nothing.
ShortcutAction& saleSearchShortcut();
ShortcutAction& saleCheckoutShortcut();

// Fills both slots for its lifetime. When screens overlap (a new one starts before the old one is gone),
// the last one started owns the slots, and an older one leaving does not empty them.
class SaleShortcutsScope {
public:
    SaleShortcutsScope(ShortcutAction search, ShortcutAction checkout);
    ~SaleShortcutsScope();
    SaleShortcutsScope(const SaleShortcutsScope&) = delete;
    SaleShortcutsScope& operator=(const SaleShortcutsScope&) = delete;

private:
    std::uint64_t m_generation;
};

enum class AppKeyResult {
    handled, // the event stops here
    ignored, // the toolkit handles it further (Esc closing a dialog, a letter typed into a field)
};

struct AppKeyContext {
    // Switches to a main destination, 0 ("Inicio") to 4 ("Mi negocio").
    std::function<void(int item)> selectItem;
    // Opens the shortcuts help.
    std::function<void()> showHelp;
    // Whether the user is typing in a field; when empty, typingNow() asks the focused widget.
    std::function<bool()> typingNow;
    // The slots the keys run; the process-wide ones unless a caller supplies its own.
    const ShortcutAction* searchShortcut = &saleSearchShortcut();
    const ShortcutAction* checkoutShortcut = &saleCheckoutShortcut();
};

// The shell's handling of a key event that no focused control consumed: destination switching, the new-sale
// search and checkout, and the help.
AppKeyResult handleAppKey(const QKeyEvent& event, const AppKeyContext& context);

// Whether `focus` is an editable text control or lies inside one.
bool isTypingIn(const QWidget* focus);
// isTypingIn for the widget that holds the application's keyboard focus.
bool typingNow();

// What the shortcuts help lists.
struct ShortcutRow {
    QString keys;
    QString description;
};

struct ShortcutSection {
    QString title;
    std::vector<ShortcutRow> rows;
};

struct ShortcutsHelp {
    QString title;
    QString note;
    QString closeLabel;
    std::vector<ShortcutSection> sections;
};

const ShortcutsHelp& shortcutsHelp();

} // namespace verallo
