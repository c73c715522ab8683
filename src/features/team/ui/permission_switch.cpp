/*
 * Builds the row for one team permission and turns clicks on its switch into requests to the flow
 * it creates. A click goes through change() to the flow's set(); the flow's changed signal comes
 * back to refresh(), which copies visibility, position and enabled state from it. The widget
 * stores no position of its own, so what it shows can be recomputed at any moment.
 */
#include "features/team/ui/permission_switch.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/team/ui/permission_switch_flow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

PermissionSwitch::PermissionSwitch(ProviderContainer& container, TeamPermission permission,
                                   const QString& title, const QString& subtitle, int subtitleLines,
                                   QWidget* parent)
    : QWidget(parent), m_flow(new PermissionSwitchFlow(container, permission, this)),
      m_title(new TextBlock(title, withWeight(appTextTheme().bodyLarge, 600))),
      m_subtitle(new TextBlock(subtitle, withSecondaryColor(appTextTheme().bodySmall), subtitleLines)),
      m_toggle(new QCheckBox) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_toggle->setAccessibleName(title);
    m_toggle->setAccessibleDescription(subtitle);
    // Drawn by the theme as a switch, not a tick box: it turns a setting of the shop on and off.
    m_toggle->setProperty("switch", true);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    // clicked fires for a click but not for setChecked(), so neither the revert here nor refresh()
    // can send a change. From off, a click arrives with on = true, the box goes back to off, and
    // true is sent.
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool on) {
        // The switch shows the setting read back: it moves once the server took the change.
        m_toggle->setChecked(!on);
        fireAndForget(change(on), lcApp(), QStringLiteral("switching a team permission"));
    });
    connect(m_flow, &PermissionSwitchFlow::changed, this, [this] { refresh(); });
    refresh();
}

QString PermissionSwitch::title() const {
    return m_title->text();
}

QString PermissionSwitch::subtitle() const {
    return m_subtitle->text();
}

void PermissionSwitch::refresh() {
    setVisible(m_flow->isShown());
    m_toggle->setChecked(m_flow->isOn());
    m_toggle->setEnabled(!m_flow->isBusy());
}

QCoro::Task<> PermissionSwitch::change(bool on) {
    QPointer<PermissionSwitch> self(this);
    const std::optional<PermissionSwitchFlow::Outcome> outcome = co_await m_flow->set(on);
    // The row may have been destroyed during the wait, so self is tested before any member. An
    // empty outcome means that nothing was sent or the flow is gone; a row hidden meanwhile stays
    // silent too.
    if (self && outcome && m_flow->isShown())
        showMessage(this, outcome->message, outcome->error);
}

} // namespace verallo
