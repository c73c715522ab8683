/*
 * Checks handleAppKey, which turns a key event and a context of callbacks into at most one action,
 * together with the shortcut slots, the test for typing and the help text. Harness supplies
 * callbacks that write to a log, so a table row can state both the returned result and the effect.
 * The slot tests leave the context's slot pointers unset, which makes the handler use the
 * process-wide slots that SaleShortcutsScope fills and releases.
 */
#include "app/shortcuts/app_shortcuts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace verallo;

namespace {

using Result = AppKeyResult;

// The defaults describe a fresh press without modifiers or text, so a row spells out just what
// differs.
struct Key {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
    bool autoRepeat = false;
    QEvent::Type type = QEvent::KeyPress;
};

// Records what the handler triggered, so each case states the one effect it expects.
class Harness {
public:
    // Without filled slots the two actions stay empty, but the context still points at them. The
    // handler therefore has to test the action itself and not only the pointer.
    explicit Harness(bool slotsFilled = true, bool typing = false) : m_typing(typing) {
        if (slotsFilled) {
            // These actions capture this, so a harness has to stay where it was built: a copy
            // would log into the original.
            m_search = [this] { m_log.push_back(QStringLiteral("search")); };
            m_checkout = [this] { m_log.push_back(QStringLiteral("checkout")); };
        }
    }

    // The log isn't cleared between presses, so a test can send several events and check their
    // combined effect.
    Result press(const Key& k) {
        const QKeyEvent event(k.type, k.key, k.modifiers, k.text, k.autoRepeat);
        AppKeyContext context;
        context.selectItem = [this](int item) { m_log.push_back(QStringLiteral("item %1").arg(item)); };
        context.showHelp = [this] { m_log.push_back(QStringLiteral("help")); };
        // Typing is a plain flag here, which keeps the key rules apart from real focus; isTypingIn
        // has its own test below.
        context.typingNow = [this] { return m_typing; };
        // Pointing at the harness's own slots keeps the table cases away from the process-wide
        // ones.
        context.searchShortcut = &m_search;
        context.checkoutShortcut = &m_checkout;
        return handleAppKey(event, context);
    }

    QStringList log() const { return m_log; }

private:
    bool m_typing;
    ShortcutAction m_search;
    ShortcutAction m_checkout;
    QStringList m_log;
};

const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers alt = Qt::AltModifier;
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

// The slot and typing flags set up the harness; the result and the action are what the press must
// lead to.
struct Row {
    const char* name;
    Key key;
    bool slotsFilled;
    bool typing;
    Result result;
    QString action; // empty: nothing ran
};

} // namespace

TEST(AppShortcuts, KeyEventsToActions) {
    const auto H = Result::handled;
    const auto I = Result::ignored;
    // Some rows pin which rule wins. Shift+"/" carries the text "/" but opens the help, not the
    // search. Key_Apostrophe with the text "?" opens it too, so the text counts and not just the
    // key. N is tried with empty slots because letters don't depend on them.
    const std::vector<Row> rows{
        // Ctrl and the main-row digits, also while typing.
        {"Ctrl+1", {Qt::Key_1, ctrl, "1"}, true, false, H, "item 0"},
        {"Ctrl+5", {Qt::Key_5, ctrl, "5"}, true, false, H, "item 4"},
        {"Ctrl+3 while typing", {Qt::Key_3, ctrl, "3"}, true, true, H, "item 2"},
        {"Ctrl+6", {Qt::Key_6, ctrl, "6"}, true, false, I, ""},
        {"Ctrl+0", {Qt::Key_0, ctrl, "0"}, true, false, I, ""},
        {"Ctrl+keypad 3", {Qt::Key_3, ctrl | keypad, "3"}, true, false, I, ""},
        // Ctrl+F and Ctrl+Enter run the slots only while they are filled.
        {"Ctrl+F", {Qt::Key_F, ctrl}, true, false, H, "search"},
        {"Ctrl+F while typing", {Qt::Key_F, ctrl}, true, true, H, "search"},
        {"Ctrl+Shift+F", {Qt::Key_F, ctrl | shift}, true, false, H, "search"},
        {"Ctrl+F, slots empty", {Qt::Key_F, ctrl}, false, false, I, ""},
        {"Ctrl+Enter", {Qt::Key_Return, ctrl}, true, false, H, "checkout"},
        {"Ctrl+Enter, slots empty", {Qt::Key_Return, ctrl}, false, false, I, ""},
        {"Ctrl+keypad Enter", {Qt::Key_Enter, ctrl | keypad}, true, false, I, ""},
        {"Ctrl+letter", {Qt::Key_V, ctrl}, true, false, I, ""},
        {"Ctrl+/", {Qt::Key_Slash, ctrl, "/"}, true, false, I, ""},
        // Only fresh key-downs without Alt count.
        {"release", {Qt::Key_V, {}, "v", false, QEvent::KeyRelease}, true, false, I, ""},
        {"auto-repeat", {Qt::Key_V, {}, "v", true}, true, false, I, ""},
        {"auto-repeat Ctrl+1", {Qt::Key_1, ctrl, "1", true}, true, false, I, ""},
        {"Alt+V", {Qt::Key_V, alt, "v"}, true, false, I, ""},
        {"Alt+Ctrl+1", {Qt::Key_1, alt | ctrl, "1"}, true, false, I, ""},
        {"Alt+F1", {Qt::Key_F1, alt}, true, false, I, ""},
        // F1 opens the help everywhere.
        {"F1", {Qt::Key_F1}, true, false, H, "help"},
        {"F1 while typing", {Qt::Key_F1}, true, true, H, "help"},
        {"Shift+F1", {Qt::Key_F1, shift}, true, false, H, "help"},
        // "?" and Shift+"/" open the help, but type into a field.
        {"?", {Qt::Key_Question, shift, "?"}, true, false, H, "help"},
        {"? from another key", {Qt::Key_Apostrophe, shift, "?"}, true, false, H, "help"},
        {"? without Shift", {Qt::Key_Question, {}, "?"}, true, false, H, "help"},
        {"Shift+/", {Qt::Key_Slash, shift, "/"}, true, false, H, "help"},
        {"? while typing", {Qt::Key_Question, shift, "?"}, true, true, I, ""},
        {"Shift+/ while typing", {Qt::Key_Slash, shift, "/"}, true, true, I, ""},
        // Shift with anything else does nothing.
        {"Shift+V", {Qt::Key_V, shift, "V"}, true, false, I, ""},
        {"Shift+1", {Qt::Key_Exclam, shift, "!"}, true, false, I, ""},
        // "/" runs the search slot.
        {"/", {Qt::Key_Slash, {}, "/"}, true, false, H, "search"},
        {"/, slots empty", {Qt::Key_Slash, {}, "/"}, false, false, I, ""},
        {"keypad /", {Qt::Key_Slash, keypad, "/"}, true, false, I, ""},
        {"Shift+keypad /", {Qt::Key_Slash, shift | keypad, "/"}, true, false, I, ""},
        {"/ while typing", {Qt::Key_Slash, {}, "/"}, true, true, I, ""},
        // Letters switch destinations, only outside fields.
        {"I", {Qt::Key_I, {}, "i"}, true, false, H, "item 0"},
        {"V", {Qt::Key_V, {}, "v"}, true, false, H, "item 1"},
        {"P", {Qt::Key_P, {}, "p"}, true, false, H, "item 2"},
        {"H", {Qt::Key_H, {}, "h"}, true, false, H, "item 3"},
        {"N", {Qt::Key_N, {}, "n"}, false, false, H, "item 4"},
        {"P while typing", {Qt::Key_P, {}, "p"}, true, true, I, ""},
        {"other letter", {Qt::Key_A, {}, "a"}, true, false, I, ""},
        // Digits without Ctrl, the keypad and Esc are left alone.
        {"1", {Qt::Key_1, {}, "1"}, true, false, I, ""},
        {"keypad 1", {Qt::Key_1, keypad, "1"}, true, false, I, ""},
        {"keypad Enter", {Qt::Key_Enter, keypad}, true, false, I, ""},
        {"Esc", {Qt::Key_Escape}, true, false, I, ""},
    };
    for (const auto& row : rows) {
        Harness harness(row.slotsFilled, row.typing);
        // Result and log are checked separately: a key reported as ignored could still have run
        // something, and a handled one could have run it twice.
        EXPECT_EQ(harness.press(row.key), row.result) << row.name;
        // An empty action means an empty log, not a log holding one empty string.
        const QStringList expected = row.action.isEmpty() ? QStringList() : QStringList{row.action};
        EXPECT_EQ(harness.log(), expected) << row.name;
    }
}

TEST(AppShortcuts, HoldingALetterSwitchesOnce) {
    Harness harness;
    // Seven events in all, one press, five repeats and one release, must leave a single entry.
    harness.press({Qt::Key_V, {}, "v"});
    for (int i = 0; i < 5; ++i)
        harness.press({Qt::Key_V, {}, "v", true});
    harness.press({Qt::Key_V, {}, "v", false, QEvent::KeyRelease});
    EXPECT_EQ(harness.log(), QStringList{QStringLiteral("item 1")});
}

TEST(AppShortcuts, ProcessWideSlotsFollowTheLastSaleScreen) {
    // The slots are shared by the whole process, so the test can start only if nothing has left
    // them filled.
    ASSERT_FALSE(saleSearchShortcut());
    QStringList log;
    AppKeyContext context;
    // The item and help callbacks stay unset, since "/" and Ctrl+Enter need neither of them.
    context.typingNow = [] { return false; };
    const QKeyEvent slash(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, QStringLiteral("/"));

    EXPECT_EQ(handleAppKey(slash, context), AppKeyResult::ignored);
    {
        // Held by pointer so it can end before the second scope, the reverse of the usual order of
        // destruction.
        auto first = std::make_unique<SaleShortcutsScope>([&] { log << "first search"; }, [] {});
        // Takes over both slots, so the first scope's search must not appear in the log from here
        // on.
        SaleShortcutsScope second([&] { log << "second search"; }, [&] { log << "second checkout"; });
        // The older screen going away leaves the newer one's actions in place.
        first.reset();
        EXPECT_EQ(handleAppKey(slash, context), AppKeyResult::handled);
        const QKeyEvent checkout(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(handleAppKey(checkout, context), AppKeyResult::handled);
    }
    EXPECT_FALSE(saleSearchShortcut());
    EXPECT_FALSE(saleCheckoutShortcut());
    EXPECT_EQ(handleAppKey(slash, context), AppKeyResult::ignored);
    // Three presses of "/" and one of Ctrl+Enter leave two entries, because the first and last "/"
    // found an empty slot.
    EXPECT_EQ(log, (QStringList{"second search", "second checkout"}));
}

TEST(AppShortcuts, AnActionMayEmptyItsOwnSlot) {
    int runs = 0;
    std::unique_ptr<SaleShortcutsScope> scope;
    const QString screen = QStringLiteral("venta");
    // The action holds its own copy of screen and reads it after the reset has emptied the slot.
    // The handler must therefore run a callable that outlives the slot; called in place, it would
    // lose its captures halfway through.
    scope = std::make_unique<SaleShortcutsScope>(ShortcutAction(), [&, screen] {
        // Opening the checkout can close the sale screen, which releases the slots mid-call.
        scope.reset();
        runs += screen.size();
    });
    AppKeyContext context;
    const QKeyEvent checkout(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(handleAppKey(checkout, context), AppKeyResult::handled);
    // "venta" has five characters, so 5 means that the action ran once, to its end, with its
    // captured text intact.
    EXPECT_EQ(runs, 5);
    EXPECT_FALSE(saleCheckoutShortcut());
}

TEST(AppShortcuts, TypingMeansFocusInAnEditableText) {
    // None of these widgets is shown or focused: the answer depends on the kind of widget passed
    // in and whether it is read-only.
    QLineEdit line;
    QLineEdit readOnlyLine;
    readOnlyLine.setReadOnly(true);
    QTextEdit text;
    QPlainTextEdit readOnlyPlain;
    readOnlyPlain.setReadOnly(true);
    QSpinBox spin;
    QComboBox fixedCombo;
    QComboBox editableCombo;
    // The combo box has an inner line edit only once it is editable, so this has to come before
    // lineEdit() is used below.
    editableCombo.setEditable(true);
    QPushButton button;
    QWidget form;
    // Owned by the form. Focus on the form itself doesn't count as typing, so the check must not
    // search downwards for fields.
    auto* fieldInForm = new QLineEdit(&form);

    struct FocusRow {
        const char* name;
        const QWidget* focus;
        bool typing;
    };
    // The text edits are passed as their viewports, the inner widgets of a scroll area, so the
    // check has to find the editor around them and its read-only state.
    const std::vector<FocusRow> rows{
        {"line edit", &line, true},
        {"read-only line edit", &readOnlyLine, false},
        {"text edit's viewport", text.viewport(), true},
        {"read-only plain text", readOnlyPlain.viewport(), false},
        {"spin box's inner field", spin.findChild<QLineEdit*>(), true},
        {"fixed combo box", &fixedCombo, false},
        {"editable combo box's field", editableCombo.lineEdit(), true},
        {"button", &button, false},
        {"form holding a field", &form, false},
        {"field inside a form", fieldInForm, true},
        {"no focus", nullptr, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isTypingIn(row.focus), row.typing) << row.name;
}

TEST(AppShortcuts, HelpListsWhatTheKeysDo) {
    const auto& help = shortcutsHelp();
    EXPECT_EQ(help.title, QStringLiteral("Atajos de teclado"));
    EXPECT_EQ(help.note, QStringLiteral("Las letras funcionan cuando no estás escribiendo en un campo."));
    EXPECT_EQ(help.closeLabel, QStringLiteral("Entendido"));
    // Stops the test here if a section is missing, as the lines below index into the list.
    ASSERT_EQ(help.sections.size(), 3u);
    EXPECT_EQ(help.sections[0].title, QStringLiteral("Moverte"));
    EXPECT_EQ(help.sections[1].title, QStringLiteral("Al vender"));
    EXPECT_EQ(help.sections[2].title, QStringLiteral("Ayuda"));
    EXPECT_EQ(help.sections[1].rows[0].keys, QStringLiteral("/  o  Ctrl F"));
    EXPECT_EQ(help.sections[2].rows[0].keys, QStringLiteral("?  o  F1"));

    // The listed letters, in order, lead to destinations 0 to 4.
    const auto& moves = help.sections[0].rows;
    // Five letters and a last row for Ctrl with the digits; the loop covers the letters.
    ASSERT_EQ(moves.size(), 6u);
    for (int item = 0; item < 5; ++item) {
        const QString letter = moves[item].keys;
        Harness harness;
        // Qt's letter keys are numbered consecutively from Key_A, so "V", 21 places after "A",
        // gives Key_V. This needs the listed letters to be capitals; the event's text is lower
        // case, as typed without Shift.
        harness.press({Qt::Key_A + (letter.at(0).unicode() - 'A'), {}, letter.toLower()});
        EXPECT_EQ(harness.log(), QStringList{QStringLiteral("item %1").arg(item)}) << letter.toStdString();
    }
}
