#include "app/shortcuts/app_shortcuts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <optional>

namespace verallo {

namespace {

std::uint64_t s_saleShortcutsGeneration = 0;

std::optional<int> navItemForLetter(int key) {
    switch (key) {
    case Qt::Key_I:
        return 0; // "Inicio"
    case Qt::Key_V:
        return 1; // "Vender"
    case Qt::Key_P:
        return 2; // "Productos"
    case Qt::Key_H:
        return 3; // "Mis ventas"
    case Qt::Key_N:
        return 4; // "Mi negocio"
    default:
        return std::nullopt;
    }
}

bool runSlot(const ShortcutAction* slot) {
    if (!slot || !*slot)
        return false;
    // The action may close the new-sale screen, which empties the slot it is running from: call a copy.
    const ShortcutAction action = *slot;
    action();
    return true;
}

bool isEditableText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

} // namespace

ShortcutAction& saleSearchShortcut() {
    static ShortcutAction slot;
    return slot;
}

ShortcutAction& saleCheckoutShortcut() {
    static ShortcutAction slot;
    return slot;
}

SaleShortcutsScope::SaleShortcutsScope(ShortcutAction search, ShortcutAction checkout)
    : m_generation(++s_saleShortcutsGeneration) {
    saleSearchShortcut() = std::move(search);
    saleCheckoutShortcut() = std::move(checkout);
}

SaleShortcutsScope::~SaleShortcutsScope() {
    if (m_generation != s_saleShortcutsGeneration)
        return;
    saleSearchShortcut() = nullptr;
    saleCheckoutShortcut() = nullptr;
}

AppKeyResult handleAppKey(const QKeyEvent& event, const AppKeyContext& context) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return AppKeyResult::ignored;
    const auto modifiers = event.modifiers();
    if (modifiers & Qt::AltModifier)
        return AppKeyResult::ignored;
    const int key = event.key();
    const bool keypad = modifiers & Qt::KeypadModifier;

    if (modifiers & Qt::ControlModifier) {
        if (key >= Qt::Key_1 && key <= Qt::Key_5 && !keypad) {
            if (context.selectItem)
                context.selectItem(key - Qt::Key_1);
            return AppKeyResult::handled;
        }
        if (key == Qt::Key_F && runSlot(context.searchShortcut))
            return AppKeyResult::handled;
        // Qt reports the keypad's Enter as Key_Enter; the main one is Key_Return.
        if (key == Qt::Key_Return && !keypad && runSlot(context.checkoutShortcut))
            return AppKeyResult::handled;
        return AppKeyResult::ignored;
    }

    // Help must be reachable from inside a field, where "?" types itself.
    if (key == Qt::Key_F1) {
        if (context.showHelp)
            context.showHelp();
        return AppKeyResult::handled;
    }

    if (context.typingNow ? context.typingNow() : typingNow())
        return AppKeyResult::ignored;

    const bool shift = modifiers & Qt::ShiftModifier;
    // The keypad's "/" is the one of arithmetic: only the main keyboard's takes part.
    const bool slash = key == Qt::Key_Slash && !keypad;
    // "?" sits on different keys across layouts; the produced character finds it on all of them.
    if ((slash && shift) || event.text() == QLatin1String("?")) {
        if (context.showHelp)
            context.showHelp();
        return AppKeyResult::handled;
    }
    if (shift)
        return AppKeyResult::ignored;

    if (slash && runSlot(context.searchShortcut))
        return AppKeyResult::handled;

    if (const auto item = navItemForLetter(key)) {
        if (context.selectItem)
            context.selectItem(*item);
        return AppKeyResult::handled;
    }
    return AppKeyResult::ignored;
}

bool isTypingIn(const QWidget* focus) {
    // Inner parts of a field (a spin box's line edit, a text edit's viewport) count as the field.
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (isEditableText(widget))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

bool typingNow() {
    return isTypingIn(QApplication::focusWidget());
}

const ShortcutsHelp& shortcutsHelp() {
    static const ShortcutsHelp help{
        QStringLiteral("Atajos de teclado"),
        QStringLiteral("Las letras funcionan cuando no estás escribiendo en un campo."),
        QStringLiteral("Entendido"),
        {
            {QStringLiteral("Moverte"),
             {
                 {QStringLiteral("I"), QStringLiteral("Inicio")},
                 {QStringLiteral("V"), QStringLiteral("Vender")},
                 {QStringLiteral("P"), QStringLiteral("Productos")},
                 {QStringLiteral("H"), QStringLiteral("Mis ventas (historial)")},
                 {QStringLiteral("N"), QStringLiteral("Mi negocio")},
                 {QStringLiteral("Ctrl 1 a 5"), QStringLiteral("Lo mismo, por número")},
             }},
            {QStringLiteral("Al vender"),
             {
                 {QStringLiteral("/  o  Ctrl F"), QStringLiteral("Buscar un producto")},
                 {QStringLiteral("Ctrl Enter"), QStringLiteral("Cobrar la venta")},
                 // Listed only: Esc closing a window is the toolkit's own handling.
                 {QStringLiteral("Esc"), QStringLiteral("Cerrar una ventana")},
             }},
            {QStringLiteral("Ayuda"),
             {
                 {QStringLiteral("?  o  F1"), QStringLiteral("Ver estos atajos")},
             }},
        },
    };
    return help;
}

} // namespace verallo
