#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace verallo {

class SystemNotifier;
class TextBlock;

// "Para que el aviso llegue a tiempo": what the administrator checks on this computer so that the salary
// reminders show, and a test notification. The reminders are this program's own: they arrive while it runs
// (also minimised), so the steps speak of the desktop, not of a phone's battery settings.
class ReminderTips : public QWidget {
    Q_OBJECT
public:
    static const QStringList& steps();

    explicit ReminderTips(ProviderContainer& container, QWidget* parent = nullptr);

    TextBlock* stepsText() const { return m_steps; }
    QPushButton* testButton() const { return m_test; }

    // Shows the test notification, then says whether it could be shown.
    QCoro::Task<> sendTest();

private:
    SystemNotifier* m_notifier;
    TextBlock* m_steps;
    QPushButton* m_test;
};

} // namespace verallo
