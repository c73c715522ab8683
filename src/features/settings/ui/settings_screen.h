#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/grouped_section.h"
#include "app/ui/hub_page.h"
#include "app/ui/settings_row.h"
#include "app/ui/text_block.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace verallo {

class ThemedBody;

// "Configuración" ("/mas/configuracion"): the business the user works in, the six settings sections and
// signing out. The footer under "Cerrar sesión" and its dialog say how many operations wait to be sent.
class SettingsScreen : public HubPage {
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QString businessName() const;
    SettingsRow* signOutRow() const { return m_signOut; }
    GroupedSection* signOutGroup() const { return m_signOutGroup; }
    // The operations of the user and business still waiting to be sent.
    int pendingCount() const { return m_pending; }

    // Asks, then signs out on yes.
    QCoro::Task<> signOut();

private:
    QWidget* build();
    void refresh();

    ProviderWatcher m_watch;
    ThemedBody* m_body;
    QPointer<TextBlock> m_business;
    QPointer<SettingsRow> m_signOut;
    QPointer<GroupedSection> m_signOutGroup;
    int m_pending = 0;
};

// The operations of the current user and business whose status is pending, as the provider holds them now.
int pendingOperations(ProviderWatcher& watch);

} // namespace verallo
