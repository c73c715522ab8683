/*
 * Builds the page of one hub group from its id and the user's access. The constructor stores the
 * access in m_shown before it creates the ThemedBody, because that runs build() at once.
 * Afterwards the watcher calls refresh(), which rebuilds the body only when the access has
 * changed.
 */
#include "features/more/ui/more_group_screen.h"

#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "features/more/data/hub_icons.h"
#include "features/more/ui/hub_access_watch.h"
#include "features/more/ui/menu_row.h"
#include "features/more/ui/themed_body.h"

#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;

QList<QWidget*> rowsOf(ProviderContainer& container, const QList<MenuEntry>& entries) {
    QList<QWidget*> rows;
    for (const MenuEntry& entry : entries)
        rows << menuItem(container, entry);
    return rows;
}

} // namespace

// The base class is initialised first, so groupTitle(id) still reads the full id before the last
// initialiser moves it into m_id.
MoreGroupScreen::MoreGroupScreen(ProviderContainer& container, QString id, QWidget* parent)
    : HubPage(container, {.title = groupTitle(id).value_or(QStringLiteral("Mi negocio"))}, parent),
      m_watch(container, this, [this] { refresh(); }), m_id(std::move(id)) {
    setObjectName(QStringLiteral("moreGroupScreen"));
    m_shown = watchHubAccess(m_watch);
    m_body = new ThemedBody([this] { return build(); });
    addBody(m_body);
}

QWidget* MoreGroupScreen::body() const {
    return m_body->content();
}

void MoreGroupScreen::refresh() {
    const HubAccess access = watchHubAccess(m_watch);
    if (m_shown == access)
        return;
    // Stored before the rebuild, since build() takes the access from m_shown and would otherwise
    // lay out the old entries.
    m_shown = access;
    m_body->rebuild();
}

QWidget* MoreGroupScreen::build() {
    if (!groupTitle(m_id))
        return new EmptyState(hub_icons::store, QStringLiteral("Esta sección ya no existe."));
    ProviderContainer& container = m_watch.container();
    const GroupEntries entries = groupEntries(m_id, m_shown.value_or(HubAccess{}));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);
    auto* main = new GroupedSection(rowsOf(container, entries.main), true);
    main->setObjectName(QStringLiteral("mainEntries"));
    layout->addWidget(main);
    // Without further entries the whole section is left out, so no heading stands over an empty
    // list.
    if (!entries.further.isEmpty()) {
        auto* further =
            new GroupedSection(rowsOf(container, entries.further), true, QStringLiteral("Más opciones"));
        further->setObjectName(QStringLiteral("furtherEntries"));
        layout->addWidget(further);
    }
    layout->addStretch(1);
    return scrollingColumnOf(column, kColumnWidth);
}

} // namespace verallo
