#pragma once

#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

namespace verallo {

// Runs `task` to its end with nobody waiting; a failure is logged under the printing category as a failure
// of `what`.
inline void startLogged(QCoro::Task<> task, QString what) {
    fireAndForget(std::move(task), lcPrinting(), std::move(what));
}

} // namespace verallo
