#include "app/theme/theme_changes.h"

#include "app/theme/own_font.h"
#include "app/theme/theme.h"

#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

namespace verallo {

namespace {

// The look a widget was given, kept beside it (as its child) and applied again at every change.
class ThemedLook : public QObject {
public:
    static ThemedLook* find(const QWidget* widget) {
        // A class without a meta-object of its own: qobject_cast would take any child for it.
        for (QObject* child : widget->children())
            if (auto* look = dynamic_cast<ThemedLook*>(child))
                return look;
        return nullptr;
    }

    static ThemedLook& of(QWidget* widget) {
        if (ThemedLook* look = find(widget))
            return *look;
        return *new ThemedLook(widget);
    }

    std::optional<ThemeFont> font;
    std::optional<ThemeColor> text;
    std::optional<ThemeColor> fill;

    void apply() {
        applyFont();
        applyColours();
    }

    void applyFont() {
        if (font)
            setOwnFont(m_widget, font->current());
    }

    void applyColours() {
        if (text || fill) {
            QPalette palette = m_widget->palette();
            if (text) {
                const QColor color = text->current();
                palette.setColor(QPalette::WindowText, color);
                palette.setColor(QPalette::Text, color);
                palette.setColor(QPalette::ButtonText, color);
            }
            if (fill)
                palette.setColor(QPalette::Window, fill->current());
            m_widget->setPalette(palette);
        }
        if (fill)
            m_widget->setAutoFillBackground(true);
    }

protected:
    // A style sheet style polishing the widget again (it is moved under another parent, or its style changes)
    // puts back the palette it saw at its first polish, dropping any colour given since: give it again. The
    // font it puts back is the one given last (setOwnFont), with the sheet's rules over it as at the first
    // polish.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange))
            applyColours();
        return false;
    }

public:
    // Every look there is, to give the fonts before a restyle.
    static QSet<ThemedLook*>& all() {
        static QSet<ThemedLook*> looks;
        return looks;
    }

    ~ThemedLook() override { all().remove(this); }

private:
    explicit ThemedLook(QWidget* widget) : QObject(widget), m_widget(widget) {
        // The font was given before the restyle (applyThemeFonts); the colours go over what it put back.
        connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, [this] { applyColours(); });
        widget->installEventFilter(this);
        all().insert(this);
    }

    QWidget* m_widget;
};

} // namespace

ThemeChanges& ThemeChanges::instance() {
    static ThemeChanges changes;
    return changes;
}

void setOwnFont(QWidget* widget, const QFont& font) {
    widget->setFont(font);
    if (widget->property(kSheetKeptFont).isValid())
        widget->setProperty(kSheetKeptFont, QVariant::fromValue(font));
}

void applyThemeFonts() {
    for (ThemedLook* look : ThemedLook::all())
        look->applyFont();
}

void applyThemeColours(QWidget* widget) {
    if (ThemedLook* look = ThemedLook::find(widget))
        look->applyColours();
}

void followTheme(QObject* owner, std::function<void()> apply) {
    QObject::connect(&ThemeChanges::instance(), &ThemeChanges::changed, owner, std::move(apply));
}

void setTextStyle(QWidget* widget, const ThemeFont& font, const ThemeColor& color) {
    ThemedLook& look = ThemedLook::of(widget);
    look.font = font;
    look.text = color;
    look.apply();
}

void setTextStyle(QWidget* widget, const TextStyle& style) {
    setTextStyle(widget, style.font, style.color);
}

void setTextColor(QWidget* widget, const ThemeColor& color) {
    ThemedLook& look = ThemedLook::of(widget);
    look.text = color;
    look.apply();
}

void setFillColor(QWidget* widget, const ThemeColor& color) {
    ThemedLook& look = ThemedLook::of(widget);
    look.fill = color;
    look.apply();
}

} // namespace verallo
