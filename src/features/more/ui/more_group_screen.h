#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/more/data/hub_menu.h"

#include <optional>

namespace verallo {

class ThemedBody;

// The page of one hub group: its main entries and, under "Más opciones", the further ones, as the role
// allows. An id that is not a group says that the section no longer exists.
class MoreGroupScreen : public HubPage {
    Q_OBJECT
public:
    MoreGroupScreen(ProviderContainer& container, QString id, QWidget* parent = nullptr);

    const QString& groupId() const { return m_id; }
    // The current content: the entry lists, or the empty state of an unknown id.
    QWidget* body() const;

private:
    void refresh();
    QWidget* build();

    ProviderWatcher m_watch;
    QString m_id;
    ThemedBody* m_body = nullptr;
    std::optional<HubAccess> m_shown;
};

} // namespace verallo
