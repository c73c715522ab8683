#pragma once

#include "core/errors.h"
#include "core/json/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace verallo {

class AppDatabase;

// A value read from the server just now (no `savedAt`), or the copy kept from an earlier read and the local
// time it was saved.
template <typename T> struct Cached {
    T value;
    std::optional<QDateTime> savedAt;

    bool isStale() const { return savedAt.has_value(); }
};

namespace detail {

// Keeps {"at": local time now, "data": data} under "cache:"+key. Never raises: a copy that cannot be kept
// must not cost the caller the data it just received.
QCoro::Task<> keepCachedCopy(AppDatabase* db, QString key, Json data);
// What a failed read of `key` falls back to: raises `failure` again when it is a permanent server refusal or
// when there is no copy; FormatException for a copy that cannot be read.
QCoro::Task<Cached<Json>> cachedCopyAfter(AppDatabase* db, QString key, std::exception_ptr failure);

// What `fetch` gave, or the error it raised.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> attempt(std::function<QCoro::Task<T>()> fetch) {
    std::pair<std::optional<T>, std::exception_ptr> outcome;
    try {
        outcome.first.emplace(co_await fetch());
    } catch (...) {
        outcome.second = std::current_exception();
    }
    co_return outcome;
}

} // namespace detail

// Network first: runs `fetch`, keeps a copy of what it gives and returns it; when it fails for any reason but
// a permanent server refusal (a business code or a lasting SQL state), gives the last copy with the time it
// was saved, or raises the fetch's own error when there is none. T must convert to and from Json.
template <typename T>
QCoro::Task<Cached<T>> cachedFetch(AppDatabase& db, QString key, std::function<QCoro::Task<T>()> fetch) {
    AppDatabase* database = &db;
    std::pair<std::optional<T>, std::exception_ptr> outcome = co_await detail::attempt<T>(std::move(fetch));
    if (!outcome.second) {
        co_await detail::keepCachedCopy(database, key, Json(*outcome.first));
        Cached<T> result{std::move(*outcome.first), std::nullopt};
        co_return result;
    }
    Cached<Json> copy = co_await detail::cachedCopyAfter(database, key, outcome.second);
    try {
        Cached<T> result{copy.value.template get<T>(), copy.savedAt};
        co_return result;
    } catch (const Json::exception& e) {
        throw FormatException(QStringLiteral("Unreadable cached copy of \"%1\": %2").arg(key, e.what()));
    }
}

// Network first, like cachedFetch, for answers that must read before they count: a fresh answer is read
// with `parse` first and kept only once it reads, so an answer that does not read (FormatException from
// `parse`) reaches the caller and leaves the last good copy in place for later offline reads. A copy that
// does not read raises FormatException too.
template <typename T>
QCoro::Task<Cached<T>> cachedFetchParsed(AppDatabase& db, QString key,
                                         std::function<QCoro::Task<Json>()> fetch,
                                         std::function<T(const Json&)> parse) {
    AppDatabase* database = &db;
    std::pair<std::optional<Json>, std::exception_ptr> outcome =
        co_await detail::attempt<Json>(std::move(fetch));
    if (!outcome.second) {
        Cached<T> result{parse(*outcome.first), std::nullopt};
        co_await detail::keepCachedCopy(database, key, std::move(*outcome.first));
        co_return result;
    }
    Cached<Json> copy = co_await detail::cachedCopyAfter(database, key, outcome.second);
    Cached<T> result{parse(copy.value), copy.savedAt};
    co_return result;
}

} // namespace verallo
