#include "features/more/ui/coming_soon_screen.h"

#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "features/more/data/hub_icons.h"
#include "features/more/ui/hub_page_bar.h"
#include "features/more/ui/themed_body.h"

#include <QVBoxLayout>

namespace verallo {

QWidget* makeComingSoonBody() {
    return new EmptyState(hub_icons::bolt, QStringLiteral("Este módulo aún no está implementado."));
}

ComingSoonScreen::ComingSoonScreen(ProviderContainer& container, QString title, QWidget* parent)
    : QWidget(parent), m_bar(new HubPageBar(container, std::move(title))) {
    setObjectName(QStringLiteral("comingSoonScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_body = new ThemedBody(makeComingSoonBody);
    layout->addWidget(m_body, 1);
}

QWidget* ComingSoonScreen::body() const {
    return m_body->content();
}

} // namespace verallo
