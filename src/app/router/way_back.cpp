#include "app/router/way_back.h"

#include "app/router/router.h"

namespace verallo {

void goBackFrom(QWidget* screen, Router* router) {
    for (QWidget* w = screen ? screen->parentWidget() : nullptr; !router && w; w = w->parentWidget())
        router = qobject_cast<Router*>(w);
    if (!router)
        return;
    if (router->currentScreen() == screen && router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/inicio"));
}

} // namespace verallo
