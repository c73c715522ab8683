/*
 * Asks the backend which business an invitation code names, and reads the name from either an
 * object or a bare string.
 */
#include "features/auth/data/invite_lookup.h"

#include "core/backend/backend_client.h"
#include "features/team/ui/invite_code_dialog.h"

namespace verallo {

namespace {

constexpr Millis kInviteInfoLimit{15000};

} // namespace

QCoro::Task<std::optional<QString>> inviteName(BackendClient& client, QString code) {
    const Json answer =
        co_await client.rpc(QStringLiteral("invite_info"), Json{{"p_code", sstr(normalizeInviteCode(code))}})
            .timeout(kInviteInfoLimit);
    const Json* name = &answer;
    if (answer.is_object()) {
        // The first key present wins: a "business_name" that is null or empty gives none, without
        // a look at "name".
        auto it = answer.find("business_name");
        if (it == answer.end())
            it = answer.find("name");
        if (it == answer.end())
            co_return std::nullopt;
        name = &*it;
    }
    if (!name->is_string() || name->get<std::string>().empty())
        co_return std::nullopt;
    co_return qstr(name->get<std::string>());
}

} // namespace verallo
