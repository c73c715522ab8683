/*
 * Fails a request for an id token with GoogleSignInUnavailable.
 */
#include "core/backend/google_id_token_source.h"

namespace verallo {

QCoro::Task<std::optional<QString>> UnavailableGoogleIdTokenSource::idToken() {
    throw GoogleSignInUnavailable();
    // Unreachable, but it makes this a coroutine, so the failure travels in the task.
    co_return std::nullopt;
}

} // namespace verallo
