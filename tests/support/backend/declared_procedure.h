#pragma once

#include "support/backend/test_backend.h"

#include <vector>

namespace verallo {

// A call whose named parameters match no signature of the function: what PostgREST answers (404
// "PGRST202").
RpcError noSuchSignature(const char* procedure);

// `body` behind the server's signature check: a call that lacks one of `required` or names a parameter
// outside `required` and `optional` (parameters the function declares with a default) is refused with
// noSuchSignature.
Procedure declared(const char* procedure, std::vector<const char*> required,
                   std::vector<const char*> optional, Procedure body);

} // namespace verallo
