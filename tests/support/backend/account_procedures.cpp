/*
 * Answers which business an invitation code belongs to, by looking the code up in the invitation
 * table and then the business id in the business table. Both the given and the stored code are
 * normalized before they are compared, so dashes, spaces and letter case make no difference.
 */
#include "support/backend/account_procedures.h"

#include "support/backend/test_backend.h"

#include <QDateTime>

namespace verallo {

namespace {

QString textAt(const Json& row, const char* key) {
    auto it = row.find(key);
    return it != row.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// Letters and digits only, in capitals: the form the apps send and the table keeps.
QString normalized(const QString& code) {
    QString out;
    for (const QChar c : code)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

} // namespace

void installAccountProcedures(TestBackend& backend) {
    backend.registerProcedure(
        QStringLiteral("invite_info"), ProcedureParams{{"p_code"}},
        [](const Json& params, const RequestContext& context) -> Json {
            const QString code = normalized(params.is_object() ? textAt(params, "p_code") : QString());
            // Length is judged after normalizing, so "abcd-efgh-2345" passes with its 12
            // characters. Params that are not an object become an empty code and fail here as
            // well.
            if (code.size() != 12)
                throw RpcError::business(QStringLiteral("INVALID_CODE"));
            const QDateTime now = context.backend.clock().now();
            for (const Json& invite : context.backend.table(QStringLiteral("business_invites"))) {
                // A used invitation is skipped instead of ending the search, so a later unused row
                // with the same code can still match.
                if (normalized(textAt(invite, "code")) != code || !textAt(invite, "used_by").isEmpty())
                    continue;
                const QString expires = textAt(invite, "expires_at");
                // An invitation expiring exactly now is already refused; one without an expiry
                // text stays open.
                if (!expires.isEmpty() && QDateTime::fromString(expires, Qt::ISODateWithMs) <= now)
                    return nullptr;
                const QString business = textAt(invite, "business_id");
                for (const Json& row : context.backend.table(QStringLiteral("businesses")))
                    if (textAt(row, "id") == business)
                        return row.value("name", Json(nullptr));
            }
            return nullptr;
        },
        /*requiresAuth=*/false);
}

} // namespace verallo
