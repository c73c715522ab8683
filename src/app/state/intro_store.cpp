/*
 * Connects an intro to its stored choice and to the help topics. keepInStore() first installs the
 * writer for later choices, then starts one asynchronous read whose result reaches the intro
 * through setStoredHidden(); bindScreenIntro() does this with the container's database and adds
 * the help connection. Both database tasks catch their own failures and log them, so a failed read
 * still gives the intro an answer.
 */
#include "app/state/intro_store.h"

#include "app/app_keys.h"
#include "app/root/app_registry.h"
#include "app/ui/screen_intro.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <QPointer>

namespace verallo {

namespace {

const QString kHiddenValue = QStringLiteral("1");
const QString kShownValue = QStringLiteral("0");

QCoro::Task<> readChoice(QPointer<ScreenIntro> intro, std::shared_ptr<AppDatabase> database) {
    const QString key = kv::introHidden(intro->id()).name();
    bool hidden = false;
    try {
        hidden = co_await database->getValue(key) == kHiddenValue;
    } catch (...) {
        // Unreadable counts as never dismissed.
        qCWarning(lcDatabase).noquote()
            << "the intro choice could not be read:" << errorLogText(std::current_exception());
    }
    // The intro may have been destroyed while the read was suspended; the QPointer is null then
    // and the result is dropped.
    if (intro)
        intro->setStoredHidden(hidden);
}

// Takes the id by value because the coroutine may outlive the callback whose reference it comes
// from.
QCoro::Task<> writeChoice(std::shared_ptr<AppDatabase> database, QString id, bool hidden) {
    try {
        co_await database->setValue(kv::introHidden(id).name(), hidden ? kHiddenValue : kShownValue);
    } catch (...) {
        qCWarning(lcDatabase).noquote()
            << "the intro choice could not be stored:" << errorLogText(std::current_exception());
    }
}

} // namespace

void keepInStore(ScreenIntro* intro, std::shared_ptr<AppDatabase> database) {
    if (!database) {
        intro->setStoredHidden(false);
        return;
    }
    intro->setOnChoice([database](const QString& id, bool hidden) {
        fireAndForget(writeChoice(database, id, hidden), lcDatabase(),
                      QStringLiteral("storing an intro choice"));
    });
    fireAndForget(readChoice(QPointer<ScreenIntro>(intro), database), lcDatabase(),
                  QStringLiteral("reading an intro choice"));
}

void showHelpTopic(QWidget* context, ProviderContainer& container, const QString& topic) {
    if (const auto& open = appRegistry().hooks.helpTopic)
        open(context, container, topic);
}

// The help connection keeps a bare pointer to the container, so the container must outlive the
// intro; the connection itself ends with the intro.
void bindScreenIntro(ScreenIntro* intro, ProviderContainer& container) {
    keepInStore(intro, container.read(databaseProvider));
    QObject::connect(
        intro, &ScreenIntro::helpTopicRequested, intro,
        [intro, scope = &container](const QString& topic) { showHelpTopic(intro, *scope, topic); });
}

} // namespace verallo
