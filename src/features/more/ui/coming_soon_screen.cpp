/*
 * Builds the placeholder page for a module, with the caller's title above a themed empty state.
 */
#include "features/more/ui/coming_soon_screen.h"

#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "features/more/data/hub_icons.h"
#include "features/more/ui/themed_body.h"

namespace verallo {

QWidget* makeComingSoonBody() {
    return new EmptyState(hub_icons::bolt, QStringLiteral("Este módulo aún no está implementado."));
}

ComingSoonScreen::ComingSoonScreen(ProviderContainer& container, QString title, QWidget* parent)
    : HubPage(container, {.title = std::move(title)}, parent) {
    setObjectName(QStringLiteral("comingSoonScreen"));
    // Passes the function itself, not a finished widget, so ThemedBody does the building. body()
    // therefore asks it for the content instead of keeping a pointer.
    m_body = new ThemedBody(makeComingSoonBody);
    addBody(m_body);
}

QWidget* ComingSoonScreen::body() const {
    return m_body->content();
}

} // namespace verallo
