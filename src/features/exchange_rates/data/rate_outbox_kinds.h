#pragma once

#include <QString>

namespace verallo {

class OutboxKindRegistry;

// The rate refresh among the sync's refreshes.
inline const QString kRateRefresh = QStringLiteral("rate");

// Registers "set_manual_rate" and the rate refresh, which waits while a manual rate of the business is still
// unsent (the download would show the old rate over the one the user just set).
void registerRateOutboxKinds(OutboxKindRegistry& registry);

} // namespace verallo
