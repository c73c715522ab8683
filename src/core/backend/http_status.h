#pragma once

#include <QString>

namespace verallo {

// The status of an HTTP answer: the one type every layer uses for it, with names for the codes the program
// branches on. It reads as its number (statuses arrive and are compared as numbers); 0 is "no status".
class HttpStatus {
public:
    enum Code : int {
        Ok = 200,
        NoContent = 204,
        BadRequest = 400,
        Unauthorized = 401,
        NotFound = 404,
        UnprocessableEntity = 422,
        TooManyRequests = 429,
        InternalServerError = 500,
        ServiceUnavailable = 503,
    };

    constexpr HttpStatus() = default;
    constexpr HttpStatus(int code) : m_code(code) {}

    constexpr int code() const { return m_code; }
    constexpr operator int() const { return m_code; }
    // 4xx and 5xx: the request was refused or failed.
    constexpr bool isError() const { return m_code >= 400; }
    // 5xx: the server's own failure, worth trying again.
    constexpr bool isServerError() const { return m_code >= 500; }
    QString toString() const { return QString::number(m_code); }

private:
    int m_code = 0;
};

} // namespace verallo
