/*
 * Parses JSON text in two passes: a bracket scan that refuses deep nesting, then the library
 * parser run without exceptions, whose discarded value marks bad text. tryParseJson and parseJson
 * share both passes and differ in how they report failure. parseJsonOffThread calls parseJson in
 * place for small bodies; for larger ones a pool thread parses and posts the outcome back, and the
 * waiting coroutine resumes from the promise.
 */
#include "core/json/json_parse.h"

#include "core/async/shared_future.h"
#include "core/errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

namespace verallo {

namespace {

// Whether the brackets of `text` nest deeper than kMaxJsonDepth, looked at before the parser builds a thing.
// Brackets inside strings do not count; the text need not be valid JSON (the parser judges that).
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With the limit at 256, the 256th open bracket passes and the 257th is refused.
            if (++depth > kMaxJsonDepth)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

// The view borrows the array's bytes, so the array must outlive it.
std::string_view viewOf(const QByteArray& text) {
    return std::string_view(text.constData(), size_t(text.size()));
}

} // namespace

std::optional<Json> tryParseJson(std::string_view text) {
    if (nestsTooDeep(text))
        return std::nullopt;
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<Json> tryParseJson(const QByteArray& text) {
    return tryParseJson(viewOf(text));
}

Json parseJson(std::string_view text) {
    if (nestsTooDeep(text))
        throw FormatException(QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth));
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        throw FormatException(QStringLiteral("Not JSON"));
    return parsed;
}

Json parseJson(const QByteArray& text) {
    return parseJson(viewOf(text));
}

QCoro::Task<Json> parseJsonOffThread(QByteArray text) {
    if (text.size() < kOffThreadParseBytes)
        co_return parseJson(text);
    Promise<Json> parsed;
    // The task owns the bytes it parses, and its copy of the promise settles the future awaited
    // below.
    QThreadPool::globalInstance()->start([text = std::move(text), parsed]() mutable {
        std::optional<Json> value;
        std::exception_ptr error;
        try {
            value = parseJson(text);
        } catch (...) {
            // An exception must not leave the pool task, so it is carried to the UI thread and
            // reported through the promise.
            error = std::current_exception();
        }
        // The promise is settled, and its waiter resumed, on the UI thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [parsed = std::move(parsed), value = std::move(value), error]() mutable {
                if (error)
                    parsed.fail(error);
                else
                    parsed.complete(std::move(*value));
            },
            Qt::QueuedConnection);
    });
    co_return co_await parsed.future();
}

} // namespace verallo
