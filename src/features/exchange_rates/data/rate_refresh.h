#pragma once

#include <QCoroTask>
#include <QString>

namespace verallo {

class AppDatabase;
class BackendClient;

// Downloads the business's US-dollar rate and replaces the cached rates with it, in one transaction, with
// "rate_stale" beside it.
QCoro::Task<> refreshRate(AppDatabase& db, BackendClient& client, QString businessId);

} // namespace verallo
