/*
 * Reads the team's risk alerts for an administrator and counts them. buildAlerts settles the
 * membership and ends early for other members; readAlerts makes the call and converts the entries.
 * The count watches the list's provider, so it follows each new list without a request of its own.
 */
#include "features/team/data/risk_alerts.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/providers.h"

namespace verallo {

namespace {

constexpr Millis kAlertsLimit{20000};

QString textOf(const Json& alert, const char* key) {
    const Json value = alert.value(key, Json());
    if (value.is_null())
        return {};
    if (value.is_string())
        return qstr(value.get<std::string>());
    // Numbers, booleans and nested values become their JSON text, so 5 reads as "5" and an
    // unexpected type does not fail the alert.
    return qstr(value.dump());
}

QCoro::Task<QList<RiskAlert>> readAlerts(BackendClient* backend, QString businessId) {
    const Json answer =
        co_await backend->rpc(QStringLiteral("risk_alerts"), Json{{"p_business", sstr(businessId)}})
            .timeout(kAlertsLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("risk_alerts did not answer a list"));
    QList<RiskAlert> alerts;
    // Entries that are not objects are skipped, so the count can be lower than the length of the
    // answer.
    for (const Json& alert : answer)
        if (alert.is_object())
            alerts.append(RiskAlert::fromJson(alert));
    co_return alerts;
}

QCoro::Task<QList<RiskAlert>> buildAlerts(Ref& ref) {
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        co_return QList<RiskAlert>{};
    co_return co_await readAlerts(backend, membership->businessId());
}

} // namespace

RiskSeverity RiskAlert::level() const {
    // The comparison is case-sensitive: "HIGH" would come out as Info.
    if (severity == QLatin1String("high"))
        return RiskSeverity::High;
    if (severity == QLatin1String("warn"))
        return RiskSeverity::Warn;
    return RiskSeverity::Info;
}

RiskAlert RiskAlert::fromJson(const Json& alert) {
    // The values are given by position and all have the same type, so swapping two of them, or
    // reordering the struct's fields, would still compile and mix up the texts.
    return RiskAlert{textOf(alert, "kind"), textOf(alert, "severity"), textOf(alert, "name"),
                     textOf(alert, "title"), textOf(alert, "detail")};
}

const FutureProvider<QList<RiskAlert>> riskAlertsProvider{"team.riskAlerts", buildAlerts,
                                                          Lifetime::autoDispose};

const Provider<int> riskAlertsCountProvider{
    "team.riskAlertsCount",
    [](Ref& ref) {
        const AsyncValue<QList<RiskAlert>> alerts = ref.watch(riskAlertsProvider);
        // The error is tested first, so a failed read counts as 0 even if the value still holds an
        // earlier list.
        return alerts.hasError() ? 0 : int(alerts.valueOrNull().value_or(QList<RiskAlert>{}).size());
    },
    Lifetime::autoDispose};

} // namespace verallo
