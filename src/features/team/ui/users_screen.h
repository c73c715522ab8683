#pragma once

#include "app/ui/hub_page.h"
#include "core/async/alive_token.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QCheckBox;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class KeyButton;
class ProviderContainer;
class ScreenIntro;
class SellersReceiveSwitch;
class Skeleton;
class SoftDialog;
class UsersFlow;

// "Usuarios e invitaciones": the members of the business, each with a switch that pauses or resumes their
// access (not the user's own) and a tap that names them; the switch that lets sellers receive goods; and
// the floating "Invitar vendedor". The server accepts or refuses each change.
class UsersScreen : public HubPage {
    Q_OBJECT
public:
    explicit UsersScreen(ProviderContainer& container, QWidget* parent = nullptr);

    UsersFlow* flow() const { return m_flow; }
    Skeleton* skeleton() const { return m_skeleton; }
    EmptyState* errorState() const { return m_error; }
    ScreenIntro* intro() const { return m_intro; }
    SellersReceiveSwitch* receiveSwitch() const { return m_receive; }
    KeyButton* inviteButton() const { return m_invite; }
    // The member rows in order, and the switch of each.
    const QList<QWidget*>& rows() const { return m_rows; }
    const QList<QCheckBox*>& switches() const { return m_switches; }

    // The rename dialog of member `index`, over this screen; null for an index out of range.
    SoftDialog* openRename(int index);
    // The invitation: its dialog, then its sheet.
    QCoro::Task<> invite();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildRows();
    void placeInvite();
    QCoro::Task<> switchMember(QString userId, bool active);
    QCoro::Task<> rename(int index);

    UsersFlow* m_flow;
    Skeleton* m_skeleton = nullptr;
    EmptyState* m_error = nullptr;
    QWidget* m_list = nullptr;
    ScreenIntro* m_intro = nullptr;
    SellersReceiveSwitch* m_receive = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_rowsCard = nullptr;
    KeyButton* m_invite = nullptr;
    QWidget* m_refresh = nullptr;
    QList<QWidget*> m_rows;
    QList<QCheckBox*> m_switches;
    std::optional<QList<QString>> m_shownRows;
    bool m_inviting = false;
    // The dialogs it waits for close when it is destroyed, and their waits resume then: by that time this
    // token has expired.
    AliveToken m_alive;
};

} // namespace verallo
