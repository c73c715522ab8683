/*
 * Builds a warning-toned card with the steps for receiving salary reminders and a button that
 * sends a sample notification. The button starts sendTest(), which awaits the notifier taken from
 * the container at construction and then chooses its message by whether the notifier is ready.
 */
#include "features/team/ui/reminder_tips.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "core/async/fire_and_forget.h"
#include "core/notifications/notification_id.h"
#include "core/notifications/system_notifier.h"
#include "features/notices/data/notice_center.h"
#include "features/team/data/salary_data.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// The numbers are part of the texts: a step added or moved needs the others renumbered.
const QStringList& ReminderTips::steps() {
    static const QStringList lines{
        QStringLiteral("1. Permite las notificaciones de Verallo en la configuración del sistema."),
        QStringLiteral(
            "2. Deja Verallo abierto, aunque sea minimizado: los avisos llegan mientras está abierto."),
        QStringLiteral("3. Si tienes activado «No molestar», los avisos no se ven hasta que lo quites."),
    };
    return lines;
}

ReminderTips::ReminderTips(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_notifier(container.read(noticeNotifierProvider)) {
    setObjectName(QStringLiteral("reminderTips"));
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        new TextBlock(QStringLiteral("Para que el aviso llegue a tiempo"), withWeight(text.bodyLarge, 600)));
    // One text block holds all the steps, one per line, in the order of steps().
    m_steps = new TextBlock(steps().join(QLatin1Char('\n')), withSecondaryColor(text.bodyMedium));
    m_steps->setObjectName(QStringLiteral("steps"));
    column->addWidget(m_steps);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_test = new QPushButton(QStringLiteral("Enviar aviso de prueba"));
    m_test->setObjectName(QStringLiteral("testNotification"));
    m_test->setProperty("variant", QStringLiteral("text"));
    row->addWidget(m_test);
    column->addLayout(row);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ToneCard(content, CardTone::Warning));
    // sendTest() is a coroutine and the click handler cannot await it, so it is started detached;
    // the log category and the description go along with the task.
    connect(m_test, &QPushButton::clicked, this, [this] {
        fireAndForget(sendTest(), lcSalaries(), QStringLiteral("sending a test notification"));
    });
}

QCoro::Task<> ReminderTips::sendTest() {
    QPointer<ReminderTips> self(this);
    SystemNotifier* notifier = m_notifier;
    co_await notifier->show(notificationIdFor(QStringLiteral("salary_test")),
                            QStringLiteral("Aviso de prueba"),
                            QStringLiteral("Así te llegará el aviso del día de pago."));
    // The card can be destroyed while the notification is being shown. With it gone there is no
    // widget to attach the message to, and the call to the notifier has already finished.
    if (!self)
        co_return;
    // The notifier takes in any failure of the system; a service it could not start is what failed here.
    showMessage(this, notifier->isReady()
                          ? QStringLiteral("Aviso enviado. Si no te llegó, revisa los pasos de arriba.")
                          : QStringLiteral("No se pudo enviar el aviso. Revisa que Verallo tenga permiso de "
                                           "notificaciones."));
}

} // namespace verallo
