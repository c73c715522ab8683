/*
 * Wraps a procedure body so that the parameter names are checked before it runs; a mismatch throws
 * the 404 error and the body is never entered.
 */
#include "support/backend/declared_procedure.h"

#include <QString>

#include <algorithm>

namespace verallo {

RpcError noSuchSignature(const char* procedure) {
    return RpcError(
        404, Json{{"code", "PGRST202"},
                  {"message", sstr(QStringLiteral("Could not find the function public.%1 with the given "
                                                  "parameters")
                                       .arg(QLatin1String(procedure)))},
                  {"details", nullptr},
                  {"hint", nullptr}});
}

Procedure declared(const char* procedure, std::vector<const char*> required,
                   std::vector<const char*> optional, Procedure body) {
    // Captures by copy, since the returned procedure outlives this call. Only the pointers in the
    // two lists are copied, so the names must be string literals or live as long.
    return [=](const Json& params, const RequestContext& context) -> Json {
        for (const auto& [key, value] : params.items()) {
            // The init-capture is needed because C++17 lambdas cannot capture a structured binding
            // by name.
            const auto named = [&key = key](const char* name) { return key == name; };
            if (std::none_of(required.begin(), required.end(), named) &&
                std::none_of(optional.begin(), optional.end(), named))
                throw noSuchSignature(procedure);
        }
        for (const char* name : required)
            if (!params.contains(name))
                throw noSuchSignature(procedure);
        return body(params, context);
    };
}

} // namespace verallo
