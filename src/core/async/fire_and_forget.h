#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <memory>

namespace verallo {

// Starts `task` and lets it run to its end with nobody waiting for it. Whatever escapes it would otherwise be
// lost: it is logged under `category` with `what` ("staging the update"). `keepAlive` lives until the task
// ends (the object a coroutine lambda captured, for instance).
void fireAndForget(QCoro::Task<> task, const QLoggingCategory& category, QString what,
                   std::shared_ptr<void> keepAlive = {});

} // namespace verallo
