#pragma once

#include <QString>

namespace verallo {
class AppDatabase;
} // namespace verallo

namespace verallo::test {

// Records for `userId` what a user who has been through the first run has: the setup flow answered, the
// tutorial of this build shown and the guided tour seen, so that no first-run page or tour covers what a
// test looks at.
void markFirstRunDone(AppDatabase& database, const QString& userId);

} // namespace verallo::test
