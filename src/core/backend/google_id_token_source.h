#pragma once

#include "core/errors.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

// The platform's Google account sign-in: the id token of the account the user picks, or none when the user
// backs out. Raises when the platform cannot do it.
class GoogleIdTokenSource {
public:
    virtual ~GoogleIdTokenSource() = default;
    virtual QCoro::Task<std::optional<QString>> idToken() = 0;
};

// The platform has no Google account sign-in.
class GoogleSignInUnavailable : public VeralloError {
public:
    QString toString() const override { return QStringLiteral("GoogleSignInUnavailable: not available"); }
};

// The desktop source: there is no Google account sign-in on this platform, so asking fails at once.
class UnavailableGoogleIdTokenSource : public GoogleIdTokenSource {
public:
    QCoro::Task<std::optional<QString>> idToken() override;
};

} // namespace verallo
