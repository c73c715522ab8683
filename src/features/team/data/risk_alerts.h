#pragma once

#include "core/json/json.h"
#include "core/state/state.h"

#include <QList>
#include <QString>

namespace verallo {

// How urgent the server finds an alert: "high", "warn", anything else informative.
enum class RiskSeverity { High, Warn, Info };

// One team risk alert as the server sends it. Every value is kept as its text; a missing one is empty.
struct RiskAlert {
    QString kind;
    QString severity;
    QString name;
    QString title;
    QString detail;

    RiskSeverity level() const;
    static RiskAlert fromJson(const Json& alert);
    bool operator==(const RiskAlert&) const = default;
};

// The alerts of the current business ("risk_alerts", 20 s), in the server's order, for an administrator;
// an empty list without asking the server for anybody else. Errors propagate; nothing is kept offline.
extern const FutureProvider<QList<RiskAlert>> riskAlertsProvider;

// How many alerts there are: 0 while they load and when they cannot be read.
extern const Provider<int> riskAlertsCountProvider;

} // namespace verallo
