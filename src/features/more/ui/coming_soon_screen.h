#pragma once

#include "app/ui/hub_page.h"

namespace verallo {

class ThemedBody;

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
