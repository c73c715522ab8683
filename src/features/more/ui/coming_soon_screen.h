#pragma once

#include "app/ui/hub_page.h"

namespace verallo {

class ThemedBody;

// What stands for a module that is not there yet: "Este módulo aún no está implementado." on an empty
// state; the body of ComingSoonScreen, and of the tabs whose screens are still to come.
QWidget* makeComingSoonBody();

// The page of a module that is not there yet: its title over "Este módulo aún no está implementado.".
class ComingSoonScreen : public HubPage {
    Q_OBJECT
public:
    ComingSoonScreen(ProviderContainer& container, QString title, QWidget* parent = nullptr);

    QWidget* body() const;

private:
    ThemedBody* m_body;
};

} // namespace verallo
