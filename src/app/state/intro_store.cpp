#include "app/state/intro_store.h"

#include "app/ui/screen_intro.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"

#include <QLoggingCategory>
#include <QPointer>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(introLog, "verallo.database")

const QString kHiddenValue = QStringLiteral("1");
const QString kShownValue = QStringLiteral("0");

QCoro::Task<> readChoice(QPointer<ScreenIntro> intro, std::shared_ptr<AppDatabase> database) {
    const QString key = kv::introHidden(intro->id());
    bool hidden = false;
    try {
        hidden = co_await database->getValue(key) == kHiddenValue;
    } catch (...) {
        // Unreadable counts as never dismissed.
        qCWarning(introLog, "the intro choice could not be read: %s",
                  qUtf8Printable(errorText(std::current_exception())));
    }
    if (intro)
        intro->setStoredHidden(hidden);
}

QCoro::Task<> writeChoice(std::shared_ptr<AppDatabase> database, QString id, bool hidden) {
    try {
        co_await database->setValue(kv::introHidden(id), hidden ? kHiddenValue : kShownValue);
    } catch (...) {
        qCWarning(introLog, "the intro choice could not be stored: %s",
                  qUtf8Printable(errorText(std::current_exception())));
    }
}

} // namespace

void keepInStore(ScreenIntro* intro, std::shared_ptr<AppDatabase> database) {
    if (!database) {
        intro->setStoredHidden(false);
        return;
    }
    intro->setOnChoice([database](const QString& id, bool hidden) {
        SharedFuture<void>::start(writeChoice(database, id, hidden));
    });
    SharedFuture<void>::start(readChoice(QPointer<ScreenIntro>(intro), database));
}

} // namespace verallo
