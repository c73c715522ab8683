/*
 * Builds table reads step by step and turns them into GET requests. The chained calls on ApiQuery
 * fill in m_spec; queryStringOf prints that spec as an encoded query string, and runSpec sends it
 * and checks the answer. run, single and the lazy start all end in runSpec with a copy of the
 * spec, so changing the query later does not affect a read already started. The BackendClient is
 * held by plain pointer and must outlive the reads.
 */
#include "core/backend/api_query.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_parse.h"

#include <QRegularExpression>

namespace verallo {

QString formEncode(const QString& text) {
    static const char* const hex = "0123456789ABCDEF";
    QString out;
    const QByteArray bytes = text.toUtf8();
    // Three characters per byte is the worst case, so the appends below need no reallocation.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // char may be signed: without the cast the bytes of "é" (C3 A9) would be negative and
        // index outside `hex`. With it they become "%C3%A9".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '~') {
            out += QLatin1Char(c);
        } else if (b == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

QString filterText(const Json& value) {
    // dump() would wrap a string in JSON quotes, and those would count as part of the compared
    // value.
    if (value.is_string())
        return qstr(value.get<std::string>());
    return qstr(value.dump());
}

QString logicCondition(const QString& column, const QString& op, const Json& value) {
    QString text = filterText(value);
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too and the quote would end the value early. The value 5"
    // comes out as "5\"".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return column + QLatin1Char('.') + op + QStringLiteral(".\"") + text + QLatin1Char('"');
}

QString allOf(const QStringList& conditions) {
    return QStringLiteral("and(") + conditions.join(QLatin1Char(',')) + QLatin1Char(')');
}

ApiTable::ApiTable(BackendClient& client, QString name) : m_client(&client), m_name(std::move(name)) {
    // runSpec puts the name into the URL path without encoding it, so it has to be checked here.
    checkPathName(m_name, "table");
}

ApiQuery::ApiQuery(BackendClient& client, QString table, const QString& select) : m_client(&client) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    m_spec.table = std::move(table);
    // "id, name" becomes "id,name"; a space left in would be sent as "+".
    m_spec.select = QString(select).remove(whiteSpace);
}

ApiQuery& ApiQuery::filter(const QString& column, const QString& op, const Json& value) {
    // Filters are appended, not keyed by column: gte 10 and lt 20 on one column are both sent and
    // bound an interval.
    m_spec.filters.emplace_back(column, op + QLatin1Char('.') + filterText(value));
    return *this;
}

ApiQuery& ApiQuery::anyOf(const QStringList& conditions) {
    m_spec.filters.emplace_back(QStringLiteral("or"),
                                QLatin1Char('(') + conditions.join(QLatin1Char(',')) + QLatin1Char(')'));
    return *this;
}

ApiQuery& ApiQuery::order(const QString& column, bool ascending) {
    // Calls add up in the order made: order("a") then order("b", false) prints "a.asc,b.desc".
    m_spec.ordering << column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    return *this;
}

ApiQuery& ApiQuery::limit(int count) {
    m_spec.limit = count;
    return *this;
}

ApiQuery& ApiQuery::range(int first, int last) {
    // Both ends count, so range(20, 39) gives offset 20 and limit 20. The limit is the same field
    // that limit() sets: the later call wins.
    m_spec.offset = first;
    m_spec.limit = last - first + 1;
    return *this;
}

QString ApiQuery::queryString() const {
    return queryStringOf(m_spec);
}

// Encodes names and values apart, so that the "=" and "&" between them stay separators. Columns
// "id, name" with eq("owner", 5), order("name") and limit(10) give
// "select=id%2Cname&owner=eq.5&order=name.asc&limit=10".
QString ApiQuery::queryStringOf(const Spec& spec) {
    QStringList parts;
    parts << QStringLiteral("select=") + formEncode(spec.select);
    for (const auto& [column, condition] : spec.filters)
        parts << formEncode(column) + QLatin1Char('=') + formEncode(condition);
    if (!spec.ordering.isEmpty())
        parts << QStringLiteral("order=") + formEncode(spec.ordering.join(QLatin1Char(',')));
    if (spec.limit)
        parts << QStringLiteral("limit=") + QString::number(*spec.limit);
    if (spec.offset)
        parts << QStringLiteral("offset=") + QString::number(*spec.offset);
    return parts.join(QLatin1Char('&'));
}

QCoro::Task<std::vector<Json>> ApiQuery::runSpec(BackendClient* client, Spec spec,
                                                 std::optional<AbortSwitch> abort) {
    const QUrl address = client->url(QStringLiteral("/rest/v1/") + spec.table, queryStringOf(spec));
    BackendClient::SendOptions options;
    options.abort = std::move(abort);
    const HttpAnswer answer = co_await client->send("GET", address, std::move(options));
    // The status is checked before parsing, as the body of an error answer describes the error and
    // is no list of rows.
    if (answer.status.isError())
        throw BackendClient::errorOf(answer);
    Json body;
    try {
        body = co_await parseJsonOffThread(answer.body);
    } catch (const FormatException&) {
        throw FormatException(QStringLiteral("A table read did not answer a list of rows"));
    }
    if (!body.is_array())
        throw FormatException(QStringLiteral("A table read did not answer a list of rows"));
    std::vector<Json> rows;
    rows.reserve(body.size());
    for (Json& row : body) {
        // One row of another type fails the whole read, so callers can look up fields without
        // checking each row.
        if (!row.is_object())
            throw FormatException(QStringLiteral("A table read answered a row that is not an object"));
        rows.push_back(std::move(row));
    }
    co_return rows;
}

// Adds no limit of its own: all rows the spec asks for are fetched and those after the first are
// dropped.
QCoro::Task<Json> ApiQuery::firstRow(BackendClient* client, Spec spec, AbortSwitch abort) {
    const auto rows = co_await runSpec(client, std::move(spec), std::move(abort));
    if (rows.empty())
        throw PostgrestException(QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                                 QStringLiteral("PGRST116"));
    co_return rows.front();
}

QCoro::Task<std::vector<Json>> ApiQuery::run() const {
    return runSpec(m_client, m_spec, std::nullopt);
}

FnFuture<Json> ApiQuery::single() const {
    return FnFuture<Json>([client = m_client, spec = m_spec](AbortSwitch abort) {
        return firstRow(client, spec, std::move(abort));
    });
}

std::function<QCoro::Task<std::vector<Json>>()> ApiQuery::starter() const {
    // The lambda owns copies and does not refer to this query; runSpec takes its arguments by
    // value, so they live on in the coroutine.
    return [client = m_client, spec = m_spec, abort = abortSwitch()] { return runSpec(client, spec, abort); };
}

} // namespace verallo
