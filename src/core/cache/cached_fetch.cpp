#include "core/cache/cached_fetch.h"

#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/logging/log.h"
#include "core/sync/outbox_policy.h"
#include "core/time/clock.h"

namespace verallo::detail {

namespace {

// Local time with its offset: it reads back as the same instant on any machine.
QString localNowText() {
    const QDateTime local = appClock().now().toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

QCoro::Task<> keepCachedCopy(AppDatabase* db, QString key, Json data) {
    try {
        const Json entry{{"at", sstr(localNowText())}, {"data", std::move(data)}};
        // A copy for offline reads: a power cut may take it back, the next read brings it again.
        co_await db->setValue(kv::cache(key).name(), qstr(entry.dump()), Durability::Light);
    } catch (...) {
        // The fresh answer stands; only a later offline read misses this copy.
        qCWarning(lcDatabase).noquote()
            << "offline copy not stored:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<Cached<Json>> cachedCopyAfter(AppDatabase* db, QString key, std::exception_ptr failure) {
    if (isPermanentServerError(failure))
        std::rethrow_exception(failure);
    std::optional<QString> stored;
    try {
        stored = co_await db->getValue(kv::cache(key).name());
    } catch (...) {
        // The copy is out of reach as well: the read's own error says more.
        qCWarning(lcDatabase).noquote()
            << "offline copy unreadable:" << errorLogText(std::current_exception());
    }
    if (!stored)
        std::rethrow_exception(failure);

    Json entry;
    try {
        entry = Json::parse(sstr(*stored));
    } catch (const Json::exception&) {
        throw FormatException(QStringLiteral("The cached copy of \"%1\" is not JSON").arg(key));
    }
    const Json at = entry.is_object() ? entry.value("at", Json(nullptr)) : Json(nullptr);
    const QDateTime savedAt =
        at.is_string() ? QDateTime::fromString(qstr(at.get<std::string>()), Qt::ISODateWithMs) : QDateTime();
    if (!savedAt.isValid())
        throw FormatException(QStringLiteral("The cached copy of \"%1\" has no readable time").arg(key));
    Cached<Json> copy{entry.value("data", Json(nullptr)), savedAt.toLocalTime()};
    co_return copy;
}

} // namespace verallo::detail
