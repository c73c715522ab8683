#pragma once

#include <QCoroTask>
#include <QString>

namespace verallo {

class AppDatabase;
class BackendClient;

// Rows per page of the product download; a full page asks for the next one.
inline constexpr int kProductPageSize = 1000;

// The product columns the mirror and the tiers need.
extern const QString kProductColumns;

// Downloads the business's products into the local mirror and their price tiers into "tiers:v1": in full once
// a day (and when the keys are missing or the clock went back), else only the rows changed since the last
// one. Pages go by id (keyset), so rows that change while paging are neither skipped nor read twice. Every
// page is read before anything is written; a failed page or a bad row writes nothing. A full refresh also
// removes the business's local products the server no longer has, except those an unsent "create_product"
// still names. Beside the rows it records when it started and which operations were already answered when
// it asked, so that the pending quantities count every operation in its stock or as pending, never both.
QCoro::Task<> refreshProducts(AppDatabase& db, BackendClient& client, QString businessId);

} // namespace verallo
