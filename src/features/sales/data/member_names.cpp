/*
 * Reads the id and full name of the rows in profiles into a map from id to name, and offers that
 * map through a provider tied to the backend.
 */
#include "features/sales/data/member_names.h"

#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/json/json_fields.h"
#include "core/providers.h"

namespace verallo {

namespace {

QCoro::Task<std::map<QString, QString>> readMemberNames(BackendClient* backend) {
    const std::vector<Json> rows =
        co_await backend->from(QStringLiteral("profiles")).select(QStringLiteral("id, full_name"));
    std::map<QString, QString> names;
    for (const Json& row : rows) {
        const Json id = row.value("id", Json());
        // The id is the map key, so a row without a text id has nothing to be filed under.
        if (!id.is_string())
            continue;
        const Json name = row.value("full_name", Json());
        // A missing or null name is kept as an empty string, so a known id without a name still
        // differs from an unknown one.
        names[qstr(id.get<std::string>())] = name.is_string() ? qstr(name.get<std::string>()) : QString();
    }
    co_return names;
}

} // namespace

const FutureProvider<std::map<QString, QString>> memberNamesProvider{"memberNames", [](Ref& ref) {
                                                                         // The value goes unused; watching it ties the names
                                                                         // to the signed-in user.
                                                                         ref.watch(currentUserIdProvider);
                                                                         return readMemberNames(
                                                                             ref.watch(backendProvider));
                                                                     }};

} // namespace verallo
