#pragma once

#include "features/team/data/team_repository.h"

#include <QCoroTask>
#include <QWidget>

class QCheckBox;

namespace verallo {

class PermissionSwitchFlow;
class TextBlock;

// A row of a list with a title, a subtitle and a switch for one team permission, shown to administrators
// only (it takes no space otherwise). The switch stands where the payment configuration has the setting and
// is disabled while a change is being sent; the outcome shows in a message bar.
class PermissionSwitch : public QWidget {
    Q_OBJECT
public:
    QCheckBox* toggle() const { return m_toggle; }
    PermissionSwitchFlow* flow() const { return m_flow; }
    QString title() const;
    QString subtitle() const;

protected:
    PermissionSwitch(ProviderContainer& container, TeamPermission permission, const QString& title,
                     const QString& subtitle, int subtitleLines, QWidget* parent);

private:
    void refresh();
    QCoro::Task<> change(bool on);

    PermissionSwitchFlow* m_flow;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QCheckBox* m_toggle;
};

} // namespace verallo
