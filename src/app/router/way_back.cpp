#include "app/router/way_back.h"

#include "app/router/router.h"

namespace verallo {

void goBackFrom(QWidget* screen, Router* router) {
    if (!router)
        router = Router::showing(screen);
    if (!router)
        return;
    if (router->currentScreen() == screen && router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/inicio"));
}

} // namespace verallo
