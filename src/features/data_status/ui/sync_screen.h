#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "core/async/alive_token.h"
#include "features/data_status/data/outbox_rows.h"

#include <optional>

class QVBoxLayout;

namespace verallo {

class IconButton;
class SyncScreenFlow;
class VrMenu;

// "Sincronización": every operation of this device not yet on the server with its state, what the user can
// do with each, and a button that syncs at once.
class SyncScreen : public HubPage {
    Q_OBJECT
public:
    explicit SyncScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~SyncScreen() override;

    SyncScreenFlow* flow() const { return m_flow; }
    IconButton* syncNowButton() const { return m_syncNow; }
    // The rows as shown.
    const OutboxRows& shownRows() const { return m_shown; }
    // Whether the empty state shows.
    bool showsEmptyState() const;

    // Opens the menu of the shown row of `opId` under its button; null when no such row shows.
    VrMenu* openMenu(const QString& opId);

private:
    void refresh();
    void rebuildList();
    void choose(OutboxOp op, OutboxAction action);
    QCoro::Task<> run(OutboxOp op, OutboxAction action);
    QCoro::Task<> confirmDiscard(OutboxOp op);
    QCoro::Task<> syncNow();

    ProviderWatcher m_watch;
    SyncScreenFlow* m_flow;
    IconButton* m_syncNow;
    QVBoxLayout* m_listHolder = nullptr;
    QWidget* m_list = nullptr;
    QWidget* m_empty = nullptr;
    std::optional<OutboxRows> m_built;
    OutboxRows m_shown;
    // Ends before the children go: a dialog closed by their deletion resumes its caller at once.
    AliveToken m_alive;
};

} // namespace verallo
