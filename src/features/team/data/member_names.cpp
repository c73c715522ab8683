/*
 * Reads the id and full name of each profile the server returns and builds a map from them for the
 * signed-in user.
 */
#include "features/team/data/member_names.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/json/json.h"
#include "core/providers.h"

namespace verallo {

namespace {

QCoro::Task<std::map<QString, QString>> readMemberNames(Ref& ref) {
    // The query does not use the id; watching it makes the names be read again for another user.
    ref.watch(currentUserIdProvider);
    BackendClient* client = ref.watch(backendProvider);
    ApiQuery query = client->from(QStringLiteral("profiles")).select(QStringLiteral("id, full_name"));
    const std::vector<Json> rows = co_await query;
    std::map<QString, QString> names;
    for (const Json& row : rows) {
        const Json id = row.value("id", Json());
        if (!id.is_string())
            continue;
        const Json name = row.value("full_name", Json());
        // If an id comes twice, the later row wins.
        names[qstr(id.get<std::string>())] = name.is_string() ? qstr(name.get<std::string>()) : QString();
    }
    co_return names;
}

} // namespace

const FutureProvider<std::map<QString, QString>> memberNamesProvider{"team.memberNames", readMemberNames};

} // namespace verallo
