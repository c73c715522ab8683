#pragma once

#include "app/theme/vr_icons.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace verallo {

class HubPageBar;
class IconButton;
class ProviderContainer;
class ScreenIntro;

// A button of a hub page's bar: its glyph, its label (read out and shown as its tip), its object name (none:
// unnamed) and what a press does.
struct HubPageButton {
    VrIcon icon;
    QString label;
    QString name;
    std::function<void()> onPressed;
    // The square it takes.
    int side = 48;
};

// "Actualizar" (named "refresh"), the bar button of a page that reads its data again on request.
HubPageButton refreshBarButton(std::function<void()> onPressed, int side = 48);

// A text button for a hub page's bar ("Guardar"), named `name`; the page connects it.
QPushButton* textBarAction(const QString& label, const QString& name);

// What the bar of a hub page holds, and what the page does besides showing its body.
struct HubPageSpec {
    QString title;
    // The page's own buttons at the end of the bar, in this order.
    std::vector<HubPageButton> buttons;
    // Other controls of the bar (a text button), before the buttons; the page keeps them.
    std::vector<QWidget*> actions;
    // The way back: empty goes back through the router; given, for a page shown over another one.
    std::function<void()> onBack;
    // The desktop's pull to refresh (F5) reads the page again while it shows; nothing without it.
    std::function<void()> onRefresh;
};

// The scaffold of the hub's own pages: the bar with the way back, the title and the page's actions, and the
// body under it. Most bodies are a column that scrolls, at most some width wide and centred on wide windows
// (scrollingColumn); a page that swaps whole bodies (a loader, an error, the content) adds its own (addBody).
class HubPage : public QWidget {
    Q_OBJECT
public:
    HubPage(ProviderContainer& container, HubPageSpec spec, QWidget* parent = nullptr);

    HubPageBar* bar() const { return m_bar; }
    // The bar's buttons, in the order the spec gave them.
    IconButton* barButton(size_t index) const { return m_buttons.at(index); }
    // The bar's other controls, in the order the spec gave them.
    QWidget* barAction(size_t index) const { return m_actions.at(index); }

    // Puts under the bar a column of content at most `maxWidth` wide, kept `margins` from its edges, that
    // scrolls up and down; gives the column's layout, which spaces nothing.
    QVBoxLayout* scrollingColumn(int maxWidth, QMargins margins);
    // Puts `body` under the bar, with the stretch `stretch`.
    void addBody(QWidget* body, int stretch = 1);
    void addBody(QLayout* body, int stretch = 1);
    // Adds the page's intro to `column`, in a box of its own `margins` wide (so that the column gives it the
    // height its width needs), keeping the user's choice and opening its help when asked.
    void addIntro(QVBoxLayout* column, ScreenIntro* intro, QMargins margins);

protected:
    // Esc (or the back key) that no control of the page took goes back, as the bar's arrow does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ProviderContainer& m_container;
    QVBoxLayout* m_layout;
    std::vector<QWidget*> m_actions;
    std::vector<IconButton*> m_buttons;
    HubPageBar* m_bar;
};

// `content` in a frameless area that scrolls it up and down, at most `maxWidth` wide and centred on wide
// windows: the body of a hub page, or one of the bodies it swaps.
QWidget* scrollingColumnOf(QWidget* content, int maxWidth);

} // namespace verallo
