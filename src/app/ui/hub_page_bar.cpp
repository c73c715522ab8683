/*
 * Lays out a fixed-height bar with the back arrow at the left and the title and actions filling
 * the rest. Both constructors end in the one that takes a callback; the router variant merely
 * supplies one that pops the route. Pressing the arrow runs the callback, if there is one.
 */
#include "app/ui/hub_page_bar.h"

#include "app/router/app_routes.h"
#include "app/ui/icon_button.h"
#include "app/ui/vr_page.h"

#include <QHBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kBack{0xE5C4};

} // namespace

HubPageBar::HubPageBar(ProviderContainer& container, QString title, std::vector<QWidget*> actions,
                       QWidget* parent)
    : HubPageBar(
          std::move(title),
          [scope = &container] {
              // The router is read at each press, not when the bar is made; the container is held
              // by address and must outlive the bar.
              if (Router* router = scope->read(routerProvider))
                  router->pop();
          },
          std::move(actions), parent) {}

HubPageBar::HubPageBar(QString title, std::function<void()> onBack, std::vector<QWidget*> actions,
                       QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_back(new IconButton(kBack, 24, QStringLiteral("Atrás"))) {
    setObjectName(QStringLiteral("hubPageBar"));
    // The 48 of the arrow plus the margins of 6 above and below.
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 16, 6);
    row->setSpacing(4);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setFixedSize(48, 48);
    connect(m_back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(m_back);
    row->addWidget(new VrHeader(m_title, {}, std::move(actions)), 1);
}

} // namespace verallo
