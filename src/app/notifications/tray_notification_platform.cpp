/*
 * Shows notifications as messages of a tray icon and passes a click on one to the tap handler.
 * initialize creates the icon, so show does nothing before it has succeeded or where there is no
 * tray. Qt's click signal does not say which message was clicked, so the id and payload of the
 * latest one are kept for it.
 */
#include "app/notifications/tray_notification_platform.h"

#include "app/notifications/reveal_share_sheet.h"
#include "core/notifications/share_file.h"
#include "core/notifications/system_notifier.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace verallo {

TrayNotificationPlatform::TrayNotificationPlatform() = default;

// Defined here, where QSystemTrayIcon is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TrayNotificationPlatform::~TrayNotificationPlatform() = default;

QCoro::Task<bool> TrayNotificationPlatform::initialize(NotificationChannel, TapHandler onTap) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        co_return false;
    m_onTap = std::move(onTap);
    m_tray = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    m_tray->setToolTip(QStringLiteral("Verallo"));
    // The icon is the connection's context and belongs to this object, so the captured `this` is
    // not called after destruction.
    QObject::connect(m_tray.get(), &QSystemTrayIcon::messageClicked, m_tray.get(), [this] {
        if (m_shownPayload && m_onTap)
            m_onTap(*m_shownPayload);
    });
    m_tray->show();
    co_return true;
}

void TrayNotificationPlatform::show(const Notification& notification) {
    if (!m_tray)
        return;
    QString body = notification.body;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Freedesktop notification servers read the body as markup; these texts are plain.
    body = body.toHtmlEscaped();
#endif
    // Replaces what the previous message left: after showing 1 and then 2, a click reports the
    // payload of 2, cancel(1) changes nothing and cancel(2) makes the click do nothing.
    m_shownId = notification.id;
    m_shownPayload = notification.payload;
    m_tray->showMessage(notification.title, body, QSystemTrayIcon::Information);
}

void TrayNotificationPlatform::cancel(int id) {
    if (id == m_shownId)
        m_shownPayload.reset();
}

QCoro::Task<std::optional<bool>> TrayNotificationPlatform::notificationsAllowed() {
    // A tray can exist without support for messages, so both are asked.
    co_return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

// Desktops ask nobody for permission.
QCoro::Task<std::optional<bool>> TrayNotificationPlatform::requestPermission() {
    co_return std::nullopt;
}

void installDesktopNotificationServices() {
    SystemNotifier::installPlatform(std::make_shared<TrayNotificationPlatform>());
    installShareSheet(std::make_shared<RevealShareSheet>());
}

} // namespace verallo
