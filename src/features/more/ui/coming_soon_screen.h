#pragma once

#include <QWidget>

namespace verallo {

class HubPageBar;
class ProviderContainer;
class ThemedBody;

// What stands for a module that is not there yet: "Este módulo aún no está implementado." on an empty
// state; the body of ComingSoonScreen, and of the tabs whose screens are still to come.
QWidget* makeComingSoonBody();

// The page of a module that is not there yet: its title over "Este módulo aún no está implementado.".
class ComingSoonScreen : public QWidget {
    Q_OBJECT
public:
    ComingSoonScreen(ProviderContainer& container, QString title, QWidget* parent = nullptr);

    HubPageBar* bar() const { return m_bar; }
    QWidget* body() const;

private:
    HubPageBar* m_bar;
    ThemedBody* m_body;
};

} // namespace verallo
