/*
 * Builds the heading of a hub screen and the gear that leads to the settings. The gear holds no
 * router; it looks for one among its ancestors at the moment of the click.
 */
#include "app/ui/large_title.h"

#include "app/router/router.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"

#include <QVBoxLayout>

namespace verallo {

LargeTitle::LargeTitle(QString title, QWidget* parent)
    : QWidget(parent), m_text(new TextBlock(std::move(title), appTextTheme().displaySmall, 2)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 16);
    layout->addWidget(m_text);
    // Read back from the block, because `title` has been moved from by now.
    setAccessibleName(m_text->text());
}

SettingsGear::SettingsGear(QWidget* parent)
    : IconButton(VrIcons::settings, 24, QStringLiteral("Configuración"), parent) {
    setFixedSize(48, 48);
    connect(this, &QToolButton::clicked, this, &SettingsGear::open);
}

void SettingsGear::open() {
    // The nearest enclosing router wins; with none above, the click does nothing.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* router = qobject_cast<Router*>(w)) {
            // Nobody waits for what the settings return.
            router->push(kSettingsLocation);
            return;
        }
}

} // namespace verallo
