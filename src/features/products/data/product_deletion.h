#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

namespace verallo {

// Deletes a product the way the shop keeps its history: the server marks it inactive and out of the
// catalogue, then the local mirror is refreshed (a failed refresh is only logged: the next sync catches up).
// Raises without a membership (StateError "NO_MEMBERSHIP") or when the server refuses or does not answer in
// time.
QCoro::Task<> deactivateProduct(ProviderContainer& container, QString productId);

} // namespace verallo
