#include "core/time/business_time.h"

#include "core/time/clock.h"

#include <QTimeZone>
#include <QtNumeric>

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace verallo {

namespace {

constexpr qint64 kInstantLimitMs = 8'640'000'000'000'000;
constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kDayMs = 86'400'000;

struct State {
    QList<TzRule> rules = defaultTzRules();
    QString zone = defaultBusinessZone();
    // The database entry of `zone`, looked up again whenever the zone name moves away from it.
    QString resolvedName;
    QTimeZone resolved;
};

std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

State& state() {
    static State instance;
    return instance;
}

// The name comes from the server and the database backend turns it into a file path: only IANA's own
// characters, no empty or dotted segments.
bool isPlainZoneName(const QString& name) {
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/') || name.contains(QStringLiteral("//")))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        u == u'_' || u == u'-' || u == u'+' || u == u'/';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QTimeZone> lookUpZone(const QString& name) {
    if (!isPlainZoneName(name))
        return std::nullopt;
    QTimeZone zone(name.toUtf8());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

// A failed lookup is not cached, so a database that appears later is picked up on the next call.
std::optional<QTimeZone> resolveZone(State& s) {
    if (s.resolvedName != s.zone || !s.resolved.isValid()) {
        auto zone = lookUpZone(s.zone);
        if (!zone)
            return std::nullopt;
        s.resolved = *zone;
        s.resolvedName = s.zone;
    }
    return s.resolved;
}

QDateTime wallFields(const QDateTime& dateTime) {
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

// The business clock as a function of the instant: the first rule of the current zone that covers it, else
// the database entry (or the device's zone), else the device's local time. Both conversions go through it, so
// businessUtc inverts exactly what toBusinessWall shows.
class BusinessClock {
public:
    BusinessClock(const State& s, std::optional<QTimeZone> zone) : m_zone(std::move(zone)) {
        for (const TzRule& rule : s.rules) {
            if (rule.zone == s.zone)
                m_rules.push_back({rule.start.toMSecsSinceEpoch(), rule.end.toMSecsSinceEpoch(),
                                   rule.offsetMinutes * kMinuteMs});
        }
    }

    qint64 offsetMsAt(qint64 utcMs) const {
        for (const Span& rule : m_rules) {
            if (rule.start <= utcMs && utcMs < rule.end)
                return rule.offsetMs;
        }
        return baseOffsetMsAt(utcMs);
    }

    QDateTime wallAt(qint64 utcMs) const {
        qint64 wallMs = 0;
        if (qAddOverflow(utcMs, offsetMsAt(utcMs), &wallMs))
            return {};
        return QDateTime::fromMSecsSinceEpoch(wallMs, Qt::UTC);
    }

    // `wallMs` is bounded by the caller, so none of the sums below can overflow.
    qint64 utcOf(qint64 wallMs) const {
        // Database offsets stay well within a day of UTC, so its candidates and jumps lie in this window;
        // the rules bring their own.
        const qint64 window = 2 * kDayMs;
        std::vector<qint64> offsets{baseOffsetMsAt(wallMs - window), baseOffsetMsAt(wallMs),
                                    baseOffsetMsAt(wallMs + window)};
        std::vector<qint64> changes;
        for (const Span& rule : m_rules) {
            offsets.push_back(rule.offsetMs);
            changes.push_back(rule.start);
            changes.push_back(rule.end);
        }
        if (m_zone && m_zone->hasTransitions()) {
            const auto transitions =
                m_zone->transitions(QDateTime::fromMSecsSinceEpoch(wallMs - window, Qt::UTC),
                                    QDateTime::fromMSecsSinceEpoch(wallMs + window, Qt::UTC));
            for (const QTimeZone::OffsetData& transition : transitions) {
                offsets.push_back(transition.offsetFromUtc * 1000LL);
                changes.push_back(transition.atUtc.toMSecsSinceEpoch());
            }
        }

        // Every instant that shows the reading has one of these offsets; of two (a backward jump), the
        // earlier.
        std::optional<qint64> found;
        for (const qint64 offset : offsets) {
            const qint64 candidate = wallMs - offset;
            if (offsetMsAt(candidate) == offset && (!found || candidate < *found))
                found = candidate;
        }
        if (found)
            return *found;

        // No instant shows it: the clock jumps over it at one of the change points, and that jump is the
        // first instant after the gap.
        for (const qint64 at : changes) {
            if (at + offsetMsAt(at - 1) <= wallMs && wallMs < at + offsetMsAt(at) && (!found || at < *found))
                found = at;
        }
        if (found)
            return *found;
        // Only device time without a zone entry (no transitions known) gets here.
        return wallMs - baseOffsetMsAt(wallMs);
    }

private:
    struct Span {
        qint64 start;
        qint64 end;
        qint64 offsetMs;
    };

    qint64 baseOffsetMsAt(qint64 utcMs) const {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
        if (m_zone)
            return m_zone->offsetFromUtc(instant) * 1000LL;
        return instant.toLocalTime().offsetFromUtc() * 1000LL;
    }

    std::vector<Span> m_rules;
    std::optional<QTimeZone> m_zone;
};

// Snapshot of the clock in force; the conversions then run without the lock.
BusinessClock currentClock() {
    std::lock_guard lock(stateMutex());
    State& s = state();
    std::optional<QTimeZone> zone = resolveZone(s);
    if (!zone) {
        QTimeZone device = QTimeZone::systemTimeZone();
        if (device.isValid())
            zone = std::move(device);
    }
    return BusinessClock(s, std::move(zone));
}

std::optional<qint64> wholeNumber(const Json& value, qint64 limit) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(limit))
            return std::nullopt;
        return static_cast<qint64>(n);
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < -limit || n > limit)
            return std::nullopt;
        return n;
    }
    if (value.is_number_float()) {
        const double n = std::trunc(value.get<double>());
        if (!std::isfinite(n) || n < -static_cast<double>(limit) || n > static_cast<double>(limit))
            return std::nullopt;
        return static_cast<qint64>(n);
    }
    return std::nullopt;
}

std::optional<TzRule> readRule(const Json& element) {
    if (!element.is_object())
        return std::nullopt;
    const auto tz = element.find("tz");
    const auto fromMs = element.find("from_ms");
    const auto untilMs = element.find("until_ms");
    const auto offsetMin = element.find("offset_min");
    if (tz == element.end() || fromMs == element.end() || untilMs == element.end() ||
        offsetMin == element.end() || !tz->is_string())
        return std::nullopt;
    const auto from = wholeNumber(*fromMs, kInstantLimitMs);
    const auto until = wholeNumber(*untilMs, kInstantLimitMs);
    const auto offset = wholeNumber(*offsetMin, std::numeric_limits<int>::max());
    if (!from || !until || !offset)
        return std::nullopt;
    return TzRule{qstr(tz->get<std::string>()), QDateTime::fromMSecsSinceEpoch(*from, Qt::UTC),
                  QDateTime::fromMSecsSinceEpoch(*until, Qt::UTC), static_cast<int>(*offset)};
}

} // namespace

QList<TzRule> defaultTzRules() {
    return {TzRule{defaultBusinessZone(), QDateTime(QDate(2026, 11, 1), QTime(5, 0), Qt::UTC),
                   QDateTime(QDate(2027, 11, 7), QTime(5, 0), Qt::UTC), -240}};
}

QList<TzRule> businessTzRules() {
    std::lock_guard lock(stateMutex());
    return state().rules;
}

QString businessZone() {
    std::lock_guard lock(stateMutex());
    return state().zone;
}

QDateTime toBusinessWall(const QDateTime& instant) {
    if (!instant.isValid())
        return {};
    return currentClock().wallAt(instant.toMSecsSinceEpoch());
}

QDateTime businessNow() {
    return toBusinessWall(appClock().now());
}

QDateTime businessUtc(const QDateTime& wall) {
    const QDateTime fields = wallFields(wall);
    if (!wall.isValid() || !fields.isValid())
        return {};
    const qint64 wallMs = fields.toMSecsSinceEpoch();
    // No rule (instants within the bound, offsets within int minutes) nor zone can show a reading this far
    // out.
    if (wallMs < -2 * kInstantLimitMs || wallMs > 2 * kInstantLimitMs)
        return {};
    return QDateTime::fromMSecsSinceEpoch(currentClock().utcOf(wallMs), Qt::UTC);
}

void applyBusinessTimeZone(const Json& rules, const std::optional<QString>& zone) {
    std::optional<QList<TzRule>> received;
    if (rules.is_array()) {
        QList<TzRule> read;
        read.reserve(static_cast<qsizetype>(rules.size()));
        for (const Json& element : rules) {
            const auto rule = readRule(element);
            if (!rule) {
                read = defaultTzRules();
                break;
            }
            read.push_back(*rule);
        }
        received = std::move(read);
    }

    std::lock_guard lock(stateMutex());
    State& s = state();
    if (received)
        s.rules = std::move(*received);
    if (zone && !zone->isEmpty() && *zone != s.zone) {
        if (const auto found = lookUpZone(*zone)) {
            s.zone = *zone;
            s.resolved = *found;
            s.resolvedName = *zone;
        }
    }
}

void resetBusinessTime() {
    std::lock_guard lock(stateMutex());
    state() = State{};
}

} // namespace verallo
