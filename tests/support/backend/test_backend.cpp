/*
 * An HTTP server for tests that acts as the backend from memory: accounts and sessions, table
 * reads, procedures, stored objects and extra routes. A request passes from the Frontend to
 * handle(), which logs it, lets the first matching fault decide its fate and otherwise sends it
 * through route() to the handler for its path. The handlers share one state: a bearer token leads
 * to a session and its user, the rows of "business_members" give that user's roles, and the roles
 * decide what is read, run or stored. Tables are served for GET alone, so rows change through
 * procedures, registered routes or the test itself. Procedures, routes, read rules and faults
 * count only for requests that come after them, and url() is of use only after listen().
 */
#include "support/backend/test_backend.h"

#include "support/backend/realtime_rooms.h"
#include "support/backend/server_schema.h"

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace verallo {

// Hands every parsed request to the backend, which answers on the raw socket so that it can also delay,
// withhold or cut the answer.
class TestBackend::Frontend : public QAbstractHttpServer {
public:
    // Only the reference is kept, which matters because the backend makes its Frontend while it is
    // itself still being constructed.
    explicit Frontend(TestBackend& owner) : m_owner(owner) {}

protected:
    // Returning true tells Qt that the request is taken care of, whether or not an answer was
    // written. That is what allows handle() to leave a socket silent, cut it or answer later.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return m_owner.realtime().acceptUpgrade(request, socket);
        m_owner.handle(request, socket);
        return true;
    }
    // Qt calls this when handleRequest returns false, which here can only come from a WebSocket
    // upgrade that acceptUpgrade turned down. Unknown paths do not arrive here, since route()
    // answers them with its own 404.
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    TestBackend& m_owner;
};

// An account. Its id is a UUID without braces and does not change; the email is compared without
// regard to case wherever an account is looked up. Code outside the class's own members gets
// userJson() instead, which leaves the password hash out.
struct TestBackend::User {
    QString id;
    QString email;
    // An Argon2id string; empty for an account without a password (made through Google).
    QString passwordHash;
    Json userMetadata;
    Json appMetadata;
};

// Tokens are kept as their SHA-256 only, as a server keeps them.
struct TestBackend::Session {
    QString userId;
    QString accessTokenHash;
    QString refreshTokenHash;
    // Absolute time in milliseconds of the backend's clock, so a test that moves the clock can
    // make the access token expire. It does not limit the refresh token.
    qint64 expiresAtMs = 0;
    // A refresh token works once: the refresh that uses it sets this and opens a new session. The
    // access token of the old session goes on working until it expires or is revoked.
    bool refreshUsed = false;
    // Ends both tokens of the session at once. The entry stays in the list, so the refusal also
    // survives accountsJson() and restoreAccounts().
    bool revoked = false;
};

// A fault with the requests it applies to. An empty method fits any method, the path must be equal
// to the decoded path, and queryContains is looked for in the still encoded query, where an empty
// text fits everything.
struct TestBackend::FaultEntry {
    QString method;
    QString path;
    QString queryContains;
    Fault fault;
};

namespace {

// The same token gives the same 64 hex digits each time, with no salt, so a session can be found
// by comparing hashes. An empty token has a hash too, which is why callers test for emptiness
// separately.
QString tokenHash(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// An empty password gives an empty hash, which passwordMatches refuses for whatever is typed.
// `strong` only selects the cost: the minimal limits keep tests with many accounts quick. The cost
// is written into the resulting string, so hashes made under either setting can be verified side
// by side.
QString passwordHash(const QString& password, bool strong) {
    if (password.isEmpty())
        return {};
    // sodium_init may be called again and again: it returns 1 when the library is already running,
    // so only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    char out[crypto_pwhash_STRBYTES];
    const QByteArray bytes = password.toUtf8();
    // Writes a zero-terminated string that holds the algorithm, cost, salt and hash together. The
    // salt is drawn anew on each call, so two hashes of one password differ and must be compared
    // through passwordMatches, not with ==.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          strong ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN,
                          strong ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw std::runtime_error("out of memory hashing a password");
    return QString::fromLatin1(out);
}

// Verification reads the salt and cost out of the stored string and repeats the hash with them. An
// account without a password has an empty hash and ends at the first test, so it cannot sign in by
// password, not even with an empty one.
bool passwordMatches(const QString& hash, const QString& password) {
    if (hash.isEmpty() || password.isEmpty() || sodium_init() < 0)
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

// Two random UUIDs without their dashes make 64 hex digits, which need no escaping in a header or
// in JSON.
QString newToken() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')) +
           QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
}

// Gives an empty text when the body is no object, the key is absent or its value is no string.
// LoggedRequest::json() turns an unreadable body into null, so such a request reaches the routes
// as one with all its fields empty and gets their ordinary refusals.
QString stringField(const Json& body, const char* key) {
    if (!body.is_object())
        return {};
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // Keeps the status line well formed for a code that is not listed, which a fault or a
    // registered route may well use: 429 goes out as "HTTP/1.1 429 Status".
    default:
        return "Status";
    }
}

// Form decoding of one query component: "+" is a space, "%XX" a byte.
QString formDecode(QByteArray text) {
    // The plus signs must go before the percent decoding, or an encoded plus would become a space
    // as well: "a%2Bb+c" gives "a+b c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

// Splits first and decodes afterwards, so an encoded "&" or "=" inside a value does not break the
// pair apart. Order and repeated keys are kept, because two filters on one column, such as a lower
// and an upper bound, arrive as two pairs with the same key. A part without "=" gets an empty
// value.
std::vector<std::pair<QString, QString>> parseQuery(const QString& query) {
    std::vector<std::pair<QString, QString>> pairs;
    for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        pairs.emplace_back(formDecode(key.toUtf8()), formDecode(value.toUtf8()));
    }
    return pairs;
}

// Splits at commas outside parentheses.
QStringList splitTopLevel(const QString& text) {
    // "id,name,customers(name,phone)" gives three parts, the last with its parentheses intact.
    // Spaces stay in the parts, an empty part between two commas is kept and an empty one at the
    // end is dropped.
    QStringList parts;
    int depth = 0;
    QString current;
    for (QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        parts << current;
    return parts;
}

// <0, 0, >0; nullopt when the two cannot be compared (null, or a type mismatch).
std::optional<int> compareToText(const Json& value, const QString& text) {
    // Numbers are compared as doubles, so "5", "5.0" and a stored 5 are equal. A text that does
    // not read as a number gives no result at all, which the callers take as "not met".
    if (value.is_number()) {
        bool ok = false;
        const double other = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        const double mine = value.get<double>();
        return mine < other ? -1 : (mine > other ? 1 : 0);
    }
    if (value.is_boolean()) {
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            return std::nullopt;
        // Booleans have no order here: 0 means equal and 1 means different, whichever of the two
        // is true.
        return value.get<bool>() == (text == QLatin1String("true")) ? 0 : 1;
    }
    // Texts are compared by character code and case counts. Timestamps therefore order by time
    // only as long as they are written in one and the same format.
    if (value.is_string())
        return qstr(value.get<std::string>()).compare(text);
    // A null cell ends here, as do arrays and objects. Together with the test in meetsCondition
    // this gives the SQL behaviour in which null is neither equal nor unequal to a value.
    return std::nullopt;
}

// Orders like the database: nulls after everything else.
int compareJson(const Json& a, const Json& b) {
    if (a.is_null() || b.is_null())
        return a.is_null() == b.is_null() ? 0 : (a.is_null() ? 1 : -1);
    // Integers and fractions are distinct types in Json, so the numbers are brought to double
    // first to order 2 before 2.5.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a < b)
        return -1;
    return b < a ? 1 : 0;
}

// "sales" -> "sale", "categories" -> "category": the name a foreign key to the table starts with.
QString singular(const QString& table) {
    // "ies" has to be tried before the plain "s", which it also ends with; the other way round
    // "categories" would become "categorie" and its foreign key would not be found.
    if (table.endsWith(QLatin1String("ies")))
        return table.chopped(3) + QLatin1Char('y');
    if (table.endsWith(QLatin1Char('s')))
        return table.chopped(1);
    return table;
}

// Whether `row` meets `condition` ("op.value") on `column`; none for an operator this backend does not know.
std::optional<bool> meetsCondition(const Json& row, const QString& column, const QString& condition) {
    // Only the first dot separates the operator, so "eq.1.5" is the operator "eq" with the operand
    // "1.5". Without a dot the whole text is the operator and the operand is empty.
    const qsizetype dot = condition.indexOf(QLatin1Char('.'));
    const QString op = condition.left(dot);
    const QString operand = dot < 0 ? QString() : condition.mid(dot + 1);
    // A column the row does not hold counts as null. Rows from tableRoute have lost the columns
    // the reader may not see, so a filter on such a column meets null and reveals nothing of its
    // value.
    const Json value = row.value(sstr(column), Json(nullptr));
    // "is" is the one operator a null can meet: "is.null" tests for it, while "is.true" and
    // "is.false" hold only for a real boolean, not for null.
    if (op == QLatin1String("is")) {
        if (operand == QLatin1String("null"))
            return value.is_null();
        return value.is_boolean() && compareToText(value, operand) == 0;
    }
    // "in.(1,2,3)" becomes the items "1", "2" and "3", and a stored 2 meets it at the second.
    // "in.()" leaves a single empty item, which nothing but an empty text equals.
    if (op == QLatin1String("in")) {
        QString list = operand;
        list.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        for (const QString& item : list.split(QLatin1Char(',')))
            if (compareToText(value, item) == 0)
                return true;
        return false;
    }
    // When the two cannot be compared, each operator below yields false, "neq" included: a null
    // cell meets neither "eq.5" nor "neq.5".
    const auto cmp = compareToText(value, operand);
    if (op == QLatin1String("eq"))
        return cmp && *cmp == 0;
    if (op == QLatin1String("neq"))
        return cmp && *cmp != 0;
    if (op == QLatin1String("gt"))
        return cmp && *cmp > 0;
    if (op == QLatin1String("gte"))
        return cmp && *cmp >= 0;
    if (op == QLatin1String("lt"))
        return cmp && *cmp < 0;
    if (op == QLatin1String("lte"))
        return cmp && *cmp <= 0;
    // No result is different from false: false only leaves the row out, whereas this makes the
    // table read answer 400.
    return std::nullopt;
}

// The items of a logic tree's list "(a,b,...)", split at the commas outside parentheses and double quotes.
std::optional<QStringList> treeItems(const QString& list) {
    // `(a.eq.1,or(b.eq.2,c.eq."x,y"))` gives the two items `a.eq.1` and `or(b.eq.2,c.eq."x,y")`;
    // the inner commas are shielded by the parentheses and the quotes. Quotes stay on the items,
    // for meetsTree to remove. No result means the list lacks its own parentheses or leaves a
    // quote or parenthesis open.
    if (!list.startsWith(QLatin1Char('(')) || !list.endsWith(QLatin1Char(')')))
        return std::nullopt;
    QStringList items;
    QString current;
    int depth = 0;
    bool quoted = false;
    const QString inner = list.mid(1, list.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        // An escaped character is carried over together with its backslash, so that \" does not
        // end the quoted value. The backslash must stay, since the unescaping happens later in
        // meetsTree.
        if (quoted && c == QLatin1Char('\\') && i + 1 < inner.size()) {
            current += c;
            current += inner[++i];
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // A quote or parenthesis still open at the end means the commas were judged wrongly, so no
    // items are given rather than doubtful ones.
    if (quoted || depth != 0)
        return std::nullopt;
    items << current;
    return items;
}

// The columns the conditions of a logic tree's list name, nested lists included; none when it does not read.
std::optional<QStringList> treeColumns(const QString& list) {
    // Lets tableRoute check the columns of a logic tree before it looks at any row, so a misspelt
    // column is refused even when the table is empty. For `(price.gt.5,and(stock.gt.0,name.eq.x))`
    // it gives price, stock and name; repeated names are kept.
    const std::optional<QStringList> items = treeItems(list);
    if (!items)
        return std::nullopt;
    QStringList columns;
    for (const QString& item : *items) {
        // The parenthesis belongs to the test: a column whose name merely begins with "or", such
        // as "order_id", is still read as a condition.
        if (item.startsWith(QLatin1String("or(")) || item.startsWith(QLatin1String("and("))) {
            const std::optional<QStringList> nested = treeColumns(item.mid(item.indexOf(QLatin1Char('('))));
            if (!nested)
                return std::nullopt;
            columns << *nested;
        } else {
            columns << item.section(QLatin1Char('.'), 0, 0);
        }
    }
    return columns;
}

// A logic tree as PostgREST reads "or=(...)" and "and=(...)": each item is a nested "or(...)" / "and(...)" or
// a condition "column.op.value" whose value may stand in double quotes.
std::optional<bool> meetsTree(const Json& row, const QString& logic, const QString& list) {
    const std::optional<QStringList> items = treeItems(list);
    if (!items || items->isEmpty())
        return std::nullopt;
    // One loop serves both operators. "or" is settled by the first item that is true and "and" by
    // the first that is false, that is, by the first result equal to `any`. If no item settles it
    // the answer is the opposite: false for "or", true for "and".
    const bool any = logic == QLatin1String("or");
    for (const QString& item : *items) {
        std::optional<bool> met;
        if (item.startsWith(QLatin1String("or(")) || item.startsWith(QLatin1String("and("))) {
            const qsizetype paren = item.indexOf(QLatin1Char('('));
            met = meetsTree(row, item.left(paren), item.mid(paren));
        } else {
            const qsizetype dot = item.indexOf(QLatin1Char('.'));
            if (dot < 0)
                return std::nullopt;
            QString condition = item.mid(dot + 1);
            // Index of the value within "op.value", or 0 when there is no second dot. For
            // `eq."Ana"` it is 3, and the quoted value is the 8 - 3 - 2 = 3 characters from index
            // 4 on: Ana.
            const qsizetype valueAt = condition.indexOf(QLatin1Char('.')) + 1;
            if (valueAt > 0 && condition.mid(valueAt).startsWith(QLatin1Char('"')) &&
                condition.endsWith(QLatin1Char('"'))) {
                // The quotes go only when they enclose the whole value. They are there so that a
                // value may hold commas and parentheses, and they must not reach the comparison,
                // which would take them as part of the text.
                QString value = condition.mid(valueAt + 1, condition.size() - valueAt - 2);
                value.replace(QStringLiteral("\\\""), QStringLiteral("\""))
                    .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
                condition = condition.left(valueAt) + value;
            }
            met = meetsCondition(row, item.left(dot), condition);
        }
        // An item that does not read spoils the tree as a whole, nested ones included, so that the
        // caller answers 400 instead of filtering by half a condition.
        if (!met)
            return std::nullopt;
        if (*met == any)
            return any;
    }
    return !any;
}

// The error object of PostgREST. "details" and "hint" are present as null, so a client that reads
// the four keys finds them each time; functionNotFound may fill the hint.
Json errorBody(const QString& message, const QString& code) {
    return Json{{"message", sstr(message)}, {"code", sstr(code)}, {"details", nullptr}, {"hint", nullptr}};
}

// "public.name(a, b)" with the names in alphabetical order, or "public.name without parameters", the way
// the server names a function it looked for.
QString functionSignature(const QString& name, std::vector<std::string> params) {
    // The list is taken by value because it is sorted here. Sorting makes the text independent of
    // the order in which the client sent its arguments.
    if (params.empty())
        return QStringLiteral("public.%1 without parameters").arg(name);
    std::sort(params.begin(), params.end());
    QStringList names;
    for (const std::string& param : params)
        names << qstr(param);
    return QStringLiteral("public.%1(%2)").arg(name, names.join(QStringLiteral(", ")));
}

// `given` holds the names the client sent and goes into the message. `declared` is set only when a
// procedure of that name exists, and then the hint shows its whole parameter list, which tells a
// wrong argument from a wrong name.
Json functionNotFound(const QString& name, const std::vector<std::string>& given,
                      const std::optional<std::vector<std::string>>& declared) {
    Json body = errorBody(QStringLiteral("Could not find the function %1 in the schema cache")
                              .arg(functionSignature(name, given)),
                          QStringLiteral("PGRST202"));
    if (declared)
        body["hint"] = sstr(QStringLiteral("Perhaps you meant to call the function %1")
                                .arg(functionSignature(name, *declared)));
    return body;
}

// The column an order entry ("name.desc.nullslast") or a select entry ("name", "alias:name", "name::text")
// names.
QString columnOf(const QString& entry) {
    // A single colon ends an alias and a double one begins a cast, so the alias is cut only if the
    // first colon is not part of "::". "total:amount::text" becomes "amount::text" and then
    // "amount". Dots are not handled: for an order entry the caller passes the part before the
    // first dot.
    QString column = entry.trimmed();
    if (const qsizetype colon = column.indexOf(QLatin1Char(':'));
        colon >= 0 && column.mid(colon, 2) != QLatin1String("::"))
        column = column.mid(colon + 1);
    if (const qsizetype cast = column.indexOf(QLatin1String("::")); cast >= 0)
        column = column.left(cast);
    return column;
}

// The signed-in user a table read is for: their active businesses with their role in each, and the users who
// are or were members of one of them (themselves included).
struct Viewer {
    std::string user;
    std::map<std::string, std::string> roles;
    std::set<std::string> colleagues;
};

// Works in two passes because the second needs the finished roles: first the businesses in which
// the user is active, then the people who have a member row in one of them. A row without
// "is_active" counts as active. The user is put among the colleagues at the start and so is there
// even without any business.
Viewer viewerOf(const Json& members, const QString& userId) {
    Viewer viewer{sstr(userId), {}, {sstr(userId)}};
    const auto active = [](const Json& row) { return row.value("is_active", true) == Json(true); };
    for (const Json& row : members)
        if (active(row) && row.value("user_id", Json()) == viewer.user &&
            row.value("business_id", Json()).is_string())
            viewer.roles[row["business_id"].get<std::string>()] = row.value("role", std::string());
    // Former members too: the sales they made still show their names.
    for (const Json& row : members)
        if (row.value("user_id", Json()).is_string() && row.value("business_id", Json()).is_string() &&
            viewer.roles.count(row["business_id"].get<std::string>()))
            viewer.colleagues.insert(row["user_id"].get<std::string>());
    return viewer;
}

// Turns "no such column in the rule", "no such cell" and "not a text" alike into an empty text, so
// the rules can compare ids without a check for each case.
std::string textCell(const Json& row, const std::string& column) {
    if (column.empty())
        return {};
    const Json value = row.value(column, Json());
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Whether `viewer` reads `row` under `rule`.
bool readable(const ReadRule& rule, const Json& row, const Viewer& viewer) {
    // The grounds are tried from the most personal to the most general, and the first that holds
    // is enough. Own and colleague columns need no business; after them the reader must be an
    // active member of the row's business. An administrator then reads the row, while others are
    // stopped by an Admins rule or, where sellerOwnColumn is set, see only the rows that carry
    // their own id.
    if (!rule.ownColumn.empty() && textCell(row, rule.ownColumn) == viewer.user)
        return true;
    if (!rule.colleagueColumn.empty() && viewer.colleagues.count(textCell(row, rule.colleagueColumn)))
        return true;
    if (rule.businessColumn.empty())
        return false;
    const auto role = viewer.roles.find(textCell(row, rule.businessColumn));
    if (role == viewer.roles.end())
        return false;
    if (role->second == "admin")
        return true;
    if (rule.readers == ReadRule::Readers::Admins)
        return false;
    return rule.sellerOwnColumn.empty() || textCell(row, rule.sellerOwnColumn) == viewer.user;
}

// Whether `viewer` reads the admin columns of `row`: as an administrator of its business.
bool readsAdminColumns(const ReadRule& rule, const Json& row, const Viewer& viewer) {
    // True without a look at the row when the rule has no admin columns, which spares tableRoute a
    // copy of each row in such tables.
    if (rule.adminColumns.empty())
        return true;
    const auto role = viewer.roles.find(textCell(row, rule.businessColumn));
    return role != viewer.roles.end() && role->second == "admin";
}

// `row` without the columns `viewer` may not read.
Json masked(const ReadRule& rule, const Json& row, const Viewer& viewer) {
    // The columns are erased, not set to null. A select of "*" therefore lacks them entirely,
    // while a select that names one gets null through the default in tableRoute.
    if (readsAdminColumns(rule, row, viewer))
        return row;
    Json copy = row;
    for (const std::string& column : rule.adminColumns)
        copy.erase(column);
    return copy;
}

// The account service has an error shape of its own: "code" is the numeric status and the word to
// test for is in "error_code", unlike errorBody, where "code" is a text.
Json authError(int status, const QString& errorCode, const QString& message) {
    return Json{{"code", status}, {"error_code", sstr(errorCode)}, {"msg", sstr(message)}};
}

} // namespace

// Header names are compared without case, as HTTP requires. The first match wins, and an absent
// header looks the same as an empty one.
QByteArray LoggedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Parsing runs with exceptions off, so an empty or broken body gives null instead of an error.
// Callers therefore test is_object() before they look for keys.
Json LoggedRequest::json() const {
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json(nullptr) : parsed;
}

// Business refusals carry their word, such as NOT_A_MEMBER, as the message; the code is P0001, the
// state PostgreSQL gives to an exception raised by a function. Thrown in a procedure, it becomes
// the answer in rpcRoute.
RpcError RpcError::business(const QString& code, int status) {
    return RpcError(status, errorBody(code, QStringLiteral("P0001")));
}

// The state becomes the "code" of the answer and the message its text; errorBody takes them in the
// opposite order.
RpcError RpcError::sqlState(const QString& state, const QString& message, int status) {
    return RpcError(status, errorBody(message, state));
}

// Replaces the answer for the next `times` matching requests. Since the status is above 0,
// handle() does not call the route, so the request changes nothing. A negative count is never used
// up.
Fault Fault::answer(int status, Json body, int times) {
    Fault fault;
    fault.status = status;
    fault.body = std::move(body);
    fault.times = times;
    return fault;
}

// For answers that are not the expected JSON, such as an HTML error page of a proxy. The bytes
// take the place of the JSON body and go out with the content type given here.
Fault Fault::raw(int status, QByteArray body, QByteArray contentType, int times) {
    Fault fault;
    fault.status = status;
    fault.rawBody = std::move(body);
    fault.rawContentType = std::move(contentType);
    fault.times = times;
    return fault;
}

Fault Fault::delayed(qint64 ms, int times) {
    Fault fault;
    fault.delayMs = ms;
    fault.times = times;
    return fault;
}

// The request is logged and then left without an answer, to test time limits. The connection stays
// open until the client gives up or releaseHangingConnections() is called.
Fault Fault::hanging(int times) {
    Fault fault;
    fault.hang = true;
    fault.times = times;
    return fault;
}

Fault Fault::dropped(int times) {
    Fault fault;
    fault.drop = true;
    fault.times = times;
    return fault;
}

// The request is carried out but its answer is lost, so the client cannot know whether the change
// was made. This is the case a repeated request has to cope with, as opposed to dropped(), where
// nothing was done.
Fault Fault::committedThenDropped(int times) {
    Fault fault;
    fault.commitThenDrop = true;
    fault.times = times;
    return fault;
}

// Imitates a kept-alive connection that the server closed just as the client used it again. The
// first request on a connection passes untouched and does not use up the count.
Fault Fault::staleConnection(int times) {
    Fault fault;
    fault.drop = true;
    fault.onReusedOnly = true;
    fault.times = times;
    return fault;
}

Fault Fault::redirected(QByteArray location, int status, int times) {
    Fault fault = answer(status, Json::object(), times);
    fault.location = std::move(location);
    return fault;
}

// The same status and body that authorize() gives for an expired token, so the client takes its
// real refresh path. It strikes once, so the repeated request gets through.
Fault Fault::unauthorizedOnce() {
    return answer(401, errorBody(QStringLiteral("JWT expired"), QStringLiteral("PGRST301")), 1);
}

// RealtimeRooms is given the server, so the server has to be made first. The schema comes last, in
// the body, because it registers its tables, rules and procedures through the finished members.
TestBackend::TestBackend(Clock* clock)
    : m_clock(clock), m_server(std::make_unique<Frontend>(*this)),
      m_realtime(std::make_unique<RealtimeRooms>(*this, *m_server)) {
    declareServerSchema(*this);
}

// Realtime rooms, delayed answers and held connections all reach back into this object or its
// server, so they are ended here while the members they use still exist.
TestBackend::~TestBackend() {
    m_realtime.reset();
    m_delayed.clear();
    releaseHangingConnections();
}

// Binds to the loopback interface only. Port 0 lets the system choose a free one, and the result
// is the port in use, or 0 if listening failed.
quint16 TestBackend::listen(quint16 port) {
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString TestBackend::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QAbstractHttpServer& TestBackend::httpServer() {
    return *m_server;
}

// ---------------------------------------------------------------- accounts

QString TestBackend::addUser(const QString& email, const QString& password, Json userMetadata,
                             Json appMetadata) {
    // Does not check whether the email is taken; the sign-up and Google routes look first. Adding
    // to the vector may move the accounts, so a User pointer obtained earlier must not be used
    // after this call.
    User user{QUuid::createUuid().toString(QUuid::WithoutBraces), email,
              passwordHash(password, m_strongPasswordHashing), std::move(userMetadata),
              std::move(appMetadata)};
    m_users.push_back(user);
    return user.id;
}

// The pointer leads into the account list and holds only until an account is added, removed or
// restored.
TestBackend::User* TestBackend::userById(const QString& id) {
    for (auto& user : m_users)
        if (user.id == id)
            return &user;
    return nullptr;
}

const TestBackend::User* TestBackend::userById(const QString& id) const {
    // The other overload only searches, so casting the const away changes nothing, and the result
    // is const again.
    return const_cast<TestBackend*>(this)->userById(id);
}

std::optional<QString> TestBackend::userIdByEmail(const QString& email) const {
    for (const auto& user : m_users)
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return user.id;
    return std::nullopt;
}

// What clients and procedures see of an account: the password hash is left out on purpose. An
// unknown id gives null.
Json TestBackend::userJson(const QString& userId) const {
    const User* user = userById(userId);
    if (!user)
        return nullptr;
    return Json{{"id", sstr(user->id)},
                {"email", sstr(user->email)},
                {"user_metadata", user->userMetadata},
                {"app_metadata", user->appMetadata}};
}

void TestBackend::updateUserMetadata(const QString& userId, const Json& changes) {
    if (User* user = userById(userId)) {
        // Merging works on objects only, so metadata of another kind is replaced by an empty
        // object first. The merge is by top-level key: keys in `changes` replace the old values
        // whole and the others stay.
        if (!user->userMetadata.is_object())
            user->userMetadata = Json::object();
        user->userMetadata.update(changes);
    }
}

Json TestBackend::issueSession(const QString& userId) {
    const QString accessToken = newToken();
    const QString refreshToken = newToken();
    Session session;
    // The id must be copied before the push_back below. The refresh route passes a reference to a
    // userId inside m_sessions, and growing that vector may leave it dangling; this is why the
    // answer is built from session.userId and not from the parameter.
    session.userId = userId;
    session.accessTokenHash = tokenHash(accessToken);
    session.refreshTokenHash = tokenHash(refreshToken);
    // With a lifetime of 3600 seconds the session ends 3,600,000 ms after the present clock time.
    // The answer reports the moment in whole seconds, as "expires_at".
    session.expiresAtMs = clock().nowMs() + m_accessLifetimeSeconds * 1000;
    m_sessions.push_back(session);
    return Json{{"access_token", sstr(accessToken)},     {"token_type", "bearer"},
                {"expires_in", m_accessLifetimeSeconds}, {"expires_at", session.expiresAtMs / 1000},
                {"refresh_token", sstr(refreshToken)},   {"user", userJson(session.userId)}};
}

void TestBackend::setPassword(const QString& userId, const QString& password) {
    // An unknown user is passed over silently. An empty password takes the password away from the
    // account, and rules on length are left to the caller.
    if (User* user = userById(userId))
        user->passwordHash = passwordHash(password, m_strongPasswordHashing);
}

bool TestBackend::passwordMatchesUser(const QString& userId, const QString& password) const {
    const User* user = userById(userId);
    return user && !user->passwordHash.isEmpty() && passwordMatches(user->passwordHash, password);
}

// Test tokens are registered with addGoogleIdToken and are not used up here, so a client may send
// the same one again, for instance after it was asked to accept the terms.
std::optional<QString> TestBackend::googleEmailOf(const QString& idToken) const {
    auto it = m_googleIdTokens.find(idToken);
    if (it == m_googleIdTokens.end())
        return std::nullopt;
    return it->second;
}

void TestBackend::removeUser(const QString& userId) {
    std::erase_if(m_users, [&userId](const User& user) { return user.id == userId; });
    // The sessions are revoked along with the account, so that no token still leads to a user who
    // is gone; the routes look the user up by the id a token gives.
    for (Session& session : m_sessions)
        if (session.userId == userId)
            session.revoked = true;
}

// A snapshot for restoreAccounts(). Tokens appear only as hashes, yet a client's old tokens keep
// working after a restore, because they are compared by hash anyway. Recovery codes and Google
// tokens are not part of it.
Json TestBackend::accountsJson() const {
    Json users = Json::array();
    for (const User& user : m_users)
        users.push_back(Json{{"id", sstr(user.id)},
                             {"email", sstr(user.email)},
                             {"password_hash", sstr(user.passwordHash)},
                             {"user_metadata", user.userMetadata},
                             {"app_metadata", user.appMetadata}});
    Json sessions = Json::array();
    for (const Session& session : m_sessions)
        sessions.push_back(Json{{"user_id", sstr(session.userId)},
                                {"access_token_hash", sstr(session.accessTokenHash)},
                                {"refresh_token_hash", sstr(session.refreshTokenHash)},
                                {"expires_at_ms", session.expiresAtMs},
                                {"refresh_used", session.refreshUsed},
                                {"revoked", session.revoked}});
    return Json{{"users", users}, {"sessions", sessions}};
}

// Replaces the accounts and sessions rather than adding to them. Both lists are built before
// either is stored, and at() throws on an absent key, so a snapshot that does not read leaves the
// present accounts as they were.
void TestBackend::restoreAccounts(const Json& accounts) {
    const auto textOf = [](const Json& row, const char* key) { return qstr(row.at(key).get<std::string>()); };
    std::vector<User> users;
    for (const Json& row : accounts.at("users"))
        users.push_back(User{textOf(row, "id"), textOf(row, "email"), textOf(row, "password_hash"),
                             row.at("user_metadata"), row.at("app_metadata")});
    std::vector<Session> sessions;
    for (const Json& row : accounts.at("sessions"))
        sessions.push_back(Session{textOf(row, "user_id"), textOf(row, "access_token_hash"),
                                   textOf(row, "refresh_token_hash"), row.at("expires_at_ms").get<qint64>(),
                                   row.at("refresh_used").get<bool>(), row.at("revoked").get<bool>()});
    m_users = std::move(users);
    m_sessions = std::move(sessions);
}

// The slot is the pair of procedure and key, so two procedures may use the same key. rpcRoute does
// not look here: a procedure that wants to repeat an earlier answer asks for it itself. The
// pointer must not be used after restoreKeptAnswers(), which replaces the whole map.
const Json* TestBackend::keptAnswer(const QString& procedure, const QString& key) const {
    auto it = m_keptAnswers.find({procedure, key});
    return it == m_keptAnswers.end() ? nullptr : &it->second;
}

void TestBackend::keepAnswer(const QString& procedure, const QString& key, Json answer) {
    m_keptAnswers[{procedure, key}] = std::move(answer);
}

Json TestBackend::keptAnswersJson() const {
    Json list = Json::array();
    for (const auto& [slot, answer] : m_keptAnswers)
        list.push_back(Json{{"procedure", sstr(slot.first)}, {"key", sstr(slot.second)}, {"answer", answer}});
    return list;
}

// As with the accounts, the new map is complete before it replaces the old one, so an exception on
// the way leaves the kept answers unchanged.
void TestBackend::restoreKeptAnswers(const Json& answers) {
    std::map<std::pair<QString, QString>, Json> kept;
    for (const Json& row : answers)
        kept[{qstr(row.at("procedure").get<std::string>()), qstr(row.at("key").get<std::string>())}] =
            row.at("answer");
    m_keptAnswers = std::move(kept);
}

void TestBackend::addGoogleIdToken(const QString& idToken, const QString& email) {
    m_googleIdTokens[idToken] = email;
}

// Codes are stored under the email in lower case, and the recover and verify routes lower it too,
// so the spelling of the address does not matter.
std::optional<QString> TestBackend::recoveryCode(const QString& email) const {
    auto it = m_recoveryCodes.find(email.toLower());
    if (it == m_recoveryCodes.end())
        return std::nullopt;
    return it->second;
}

// The one place where an access token becomes a user. The token must belong to a session that is
// not revoked and the present time must lie before the expiry; at the very millisecond of the
// expiry it is already refused.
std::optional<QString> TestBackend::userOfAccessToken(const QString& token) const {
    if (token.isEmpty())
        return std::nullopt;
    const QString hash = tokenHash(token);
    for (const auto& session : m_sessions)
        if (session.accessTokenHash == hash && !session.revoked && clock().nowMs() < session.expiresAtMs)
            return session.userId;
    return std::nullopt;
}

// ---------------------------------------------------------------- data

Json& TestBackend::table(const QString& name) {
    // A name asked for the first time gets an empty table, so the reference can be written to at
    // once. It also makes the table known: a read over HTTP then finds it instead of answering
    // 404.
    auto [it, inserted] = m_tables.try_emplace(name, Json::array());
    return it->second;
}

void TestBackend::setTable(const QString& name, Json rows) {
    m_tables[name] = std::move(rows);
}

// Names the foreign key that embeds `relation` in a read of `table`. tableRoute takes it before it
// tries to derive the key from the relation's name, so it is needed where the two do not match.
void TestBackend::setRelation(const QString& table, const QString& relation, const QString& column) {
    m_relations[{table, relation}] = column;
}

void TestBackend::declareColumns(const QString& name, const std::vector<std::string>& columns) {
    // Repeated calls add up. Declared columns can be selected and filtered while the table is
    // still empty; beyond them unknownColumn() accepts only keys that occur in stored rows.
    m_columns[name].insert(columns.begin(), columns.end());
    // A table of the schema is there before its first row, as on the server: reading it gives no rows.
    m_tables.try_emplace(name, Json::array());
}

void TestBackend::registerProcedure(const QString& name, ProcedureParams params, Procedure procedure,
                                    Access access) {
    // A procedure that takes "p_business", required or optional, is by default for members of that
    // business, and one without it for any signed-in user. Adding or removing that parameter thus
    // changes who may call a procedure registered without an explicit access.
    if (access == Access::Default) {
        const auto takes = [](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), "p_business") != names.end();
        };
        access = takes(params.required) || takes(params.optional) ? Access::Member : Access::SignedIn;
    }
    // Registering a name again replaces the earlier procedure, which lets a test put its own in
    // place of one from the schema.
    m_procedures[name] = RegisteredProcedure{std::move(params), std::move(procedure), access};
}

void TestBackend::registerProcedure(const QString& name, ProcedureParams params, Procedure procedure,
                                    bool requiresAuth) {
    registerProcedure(name, std::move(params), std::move(procedure),
                      requiresAuth ? Access::Default : Access::Anyone);
}

std::vector<QString> TestBackend::procedureNames() const {
    std::vector<QString> names;
    for (const auto& entry : m_procedures)
        names.push_back(entry.first);
    return names;
}

std::optional<Access> TestBackend::procedureAccess(const QString& name) const {
    auto found = m_procedures.find(name);
    if (found == m_procedures.end())
        return std::nullopt;
    return found->second.access;
}

void TestBackend::declareReadRule(const QString& table, ReadRule rule) {
    m_readRules[table] = std::move(rule);
}

const ReadRule& TestBackend::readRule(const QString& table) const {
    // Shared by tables without a declared rule, which are read under ReadRule's default values. It
    // is static because the function returns a reference.
    static const ReadRule byBusiness;
    auto found = m_readRules.find(table);
    return found == m_readRules.end() ? byBusiness : found->second;
}

std::vector<QString> TestBackend::tableNames() const {
    std::vector<QString> names;
    for (const auto& entry : m_tables)
        names.push_back(entry.first);
    return names;
}

// No result means that the user is not an active member; an empty text means a member whose row
// has no role in text form. Callers must keep the two apart, as the second still passes a check
// for mere membership.
std::optional<QString> TestBackend::roleIn(const QString& businessId, const QString& userId) const {
    auto members = m_tables.find(QStringLiteral("business_members"));
    if (members == m_tables.end() || businessId.isEmpty() || userId.isEmpty())
        return std::nullopt;
    for (const Json& row : members->second)
        if (row.value("business_id", Json()) == sstr(businessId) &&
            row.value("user_id", Json()) == sstr(userId) && row.value("is_active", true) == Json(true)) {
            const Json role = row.value("role", Json());
            return role.is_string() ? qstr(role.get<std::string>()) : QString();
        }
    return std::nullopt;
}

// For use where RpcError is caught, as around a procedure: the exception becomes a 403 there. Only
// Access::Admin asks for the role "admin"; with other values being an active member is enough.
QString TestBackend::requireRole(const QString& businessId, const QString& userId, Access access) const {
    const std::optional<QString> role = roleIn(businessId, userId);
    if (!role)
        throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
    if (access == Access::Admin && *role != QLatin1String("admin"))
        throw RpcError::business(QStringLiteral("ADMIN_REQUIRED"), 403);
    return *role;
}

// Depends on a row in "platform_admins" and not on any role in a business, so the administrator of
// a business is not one by that alone.
bool TestBackend::isPlatformAdmin(const QString& userId) const {
    if (userId.isEmpty())
        return false;
    const auto admins = m_tables.find(QStringLiteral("platform_admins"));
    if (admins == m_tables.end())
        return false;
    for (const Json& row : admins->second)
        if (row.value("user_id", Json()) == sstr(userId))
            return true;
    return false;
}

std::optional<QByteArray> TestBackend::object(const QString& path) const {
    auto it = m_objects.find(path);
    if (it == m_objects.end())
        return std::nullopt;
    return it->second.bytes;
}

std::vector<QString> TestBackend::objectPaths() const {
    std::vector<QString> paths;
    for (const auto& entry : m_objects)
        paths.push_back(entry.first);
    return paths;
}

// Overwrites what lies at the path without asking. The refusal of duplicates is made in
// storageRoute, before it calls this.
void TestBackend::putObject(const QString& path, QByteArray bytes, QByteArray contentType) {
    m_objects[path] = StoredObject{std::move(bytes), std::move(contentType)};
}

// ---------------------------------------------------------------- faults and log

void TestBackend::addFault(const QString& method, const QString& path, Fault fault,
                           const QString& queryContains) {
    // Faults are tried in the order they were added, and a used-up one lets the next matching one
    // act. Two faults for one path, each with a count of 1, thus strike the first and the second
    // request.
    m_faults.push_back(FaultEntry{method, path, queryContains, std::move(fault)});
}

void TestBackend::clearFaults() {
    m_faults.clear();
}

void TestBackend::releaseHangingConnections() {
    // The list is moved out before the sockets are aborted, because abort() emits its signals at
    // once and what they trigger must not meet a list that is being walked. Sockets already gone
    // are null in their QPointer.
    auto hanging = std::move(m_hanging);
    m_hanging.clear();
    for (auto& socket : hanging)
        if (socket)
            socket->abort();
}

// An empty method counts any. The query is logged in its encoded form, so queryContains must be
// written encoded too, while the path is compared decoded. Requests that met a fault are counted
// as well.
int TestBackend::count(const QString& method, const QString& path, const QString& queryContains) const {
    return static_cast<int>(std::count_if(m_log.begin(), m_log.end(), [&](const LoggedRequest& r) {
        return (method.isEmpty() || r.method == method) && r.path == path && r.query.contains(queryContains);
    }));
}

// ---------------------------------------------------------------- serving

TestBackend::Response TestBackend::json(int status, const Json& body) {
    // A status of 204 must not carry a body, and a null body is not sent as the word "null"
    // either.
    Response response;
    response.status = status;
    if (status != 204 && !body.is_null())
        response.body = QByteArray::fromStdString(body.dump());
    return response;
}

void TestBackend::write(QTcpSocket* socket, const Response& response) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.body.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    if (!response.location.isEmpty())
        out += "Location: " + response.location + "\r\n";
    // The length is sent even when it is 0: without it the client could not tell where the answer
    // ends, and would wait on a connection that stays open.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    out += response.body;
    socket->write(out);
}

void TestBackend::handle(const QHttpServerRequest& request, QTcpSocket* socket) {
    LoggedRequest logged;
    // The enum's key reads "Get" or "Post"; in upper case it matches what the routes, faults and
    // registered paths compare with.
    logged.method = QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                            static_cast<int>(request.method())))
                        .toUpper();
    // The path is decoded for comparison, but the query stays encoded, since parseQuery must split
    // it at "&" and "=" before it decodes the parts.
    logged.path = request.url().path(QUrl::FullyDecoded);
    logged.query = request.url().query(QUrl::FullyEncoded);
    logged.headers = request.headers();
    logged.body = request.body();
    // The counter goes away with its socket; otherwise a new socket at the same address would
    // inherit the count and its first request would pass for a reused connection. The server is
    // the context object, so the slot does not run once the server is gone.
    if (!m_connectionRequests.contains(socket))
        QObject::connect(socket, &QObject::destroyed, m_server.get(),
                         [this, socket] { m_connectionRequests.remove(socket); });
    logged.onConnection = ++m_connectionRequests[socket];
    logged.receivedAt = std::chrono::steady_clock::now();
    // Logged before the faults are looked at, so that dropped and hanging requests are in the log
    // as well. The index is kept instead of a reference, which would not outlive growth or
    // clearing of the log.
    m_log.push_back(logged);
    const size_t logIndex = m_log.size() - 1;

    std::optional<Fault> fault;
    for (auto& entry : m_faults) {
        // Used-up faults stay in the list with a count of 0 and are passed over.
        if (entry.fault.times == 0)
            continue;
        if ((!entry.method.isEmpty() && entry.method != logged.method) || entry.path != logged.path ||
            !logged.query.contains(entry.queryContains))
            continue;
        // Tested before the count goes down, so a first request on a connection does not spend the
        // fault.
        if (entry.fault.onReusedOnly && logged.onConnection == 1)
            continue;
        // Only a positive count is lowered. A fault with 2 strikes two matching requests and then
        // rests at 0, while a negative one strikes forever.
        if (entry.fault.times > 0)
            --entry.fault.times;
        // A copy, since the route that runs below may add faults or clear them and so invalidate
        // the entry.
        fault = entry.fault;
        break;
    }

    QPointer<QTcpSocket> guarded(socket);
    const auto dropLater = [guarded] {
        // After the server is done with this request's bookkeeping.
        QTimer::singleShot(0, [guarded] {
            if (guarded)
                guarded->abort();
        });
    };
    // Dropping and hanging come before the route, so the request has no effect beyond its log
    // entry and the count of the fault.
    if (fault && fault->drop) {
        dropLater();
        return;
    }
    if (fault && fault->hang) {
        m_hanging.push_back(guarded);
        return;
    }

    Response response;
    if (fault && fault->status > 0) {
        response = json(fault->status, fault->body);
        response.location = fault->location;
        // Raw bytes win over the JSON body made from the fault just above.
        if (fault->rawBody) {
            response.body = *fault->rawBody;
            response.contentType = fault->rawContentType;
        }
    } else {
        // The listener is asked after each request that is not a GET, even if the route refused
        // it, because a refusal may still have changed something. It returns whether the state
        // could be saved.
        response = route(logged);
        // What could not be kept is not reported as done.
        if (m_changeListener && logged.method != QLatin1String("GET") && !m_changeListener())
            response = json(503, errorBody(QStringLiteral("The backend could not save the change"),
                                           QStringLiteral("503")));
        // A route may clear the log (a test's hook): only an entry still there is stamped.
        if (logIndex < m_log.size())
            m_log[logIndex].answeredIn = std::chrono::steady_clock::now() - logged.receivedAt;
    }

    // Placed after the route on purpose: the change has been made and saved, and only the answer
    // is lost.
    if (fault && fault->commitThenDrop) {
        dropLater();
        return;
    }
    if (fault && fault->delayMs > 0) {
        // The response is complete before the wait begins, so the delay holds back the answer and
        // not the change. The wait runs on the backend's clock, and the client may have closed the
        // socket by then, hence the guarded pointer.
        m_delayed.push_back(
            std::make_unique<CancelHandle>(clock().singleShot(Millis(fault->delayMs), [guarded, response] {
                if (guarded)
                    write(guarded, response);
            })));
        return;
    }
    write(socket, response);
}

TestBackend::Response TestBackend::route(const LoggedRequest& request) {
    static const QString rest = QStringLiteral("/rest/v1/");
    static const QString rpc = QStringLiteral("/rpc/");
    try {
        // Registered routes are asked first, so that a test can replace a built-in one by
        // registering its method and path.
        if (auto answered = ownRoute(request))
            return *answered;
        if (request.path.startsWith(QLatin1String("/auth/")))
            return authRoute(request);
        if (request.path.startsWith(rest) && request.method == QLatin1String("GET"))
            return tableRoute(request, request.path.mid(rest.size()));
        if (request.path.startsWith(rpc) && request.method == QLatin1String("POST"))
            return rpcRoute(request, request.path.mid(rpc.size()));
        if (request.path.startsWith(QLatin1String("/storage/v1/object/")))
            return storageRoute(request);
    } catch (const std::exception& e) {
        // Catches what a handler did not foresee, such as a Json type error from a malformed row,
        // and answers as the database does for an internal error. Without it the exception would
        // leave through Qt's event loop.
        return json(500, errorBody(QString::fromUtf8(e.what()), QStringLiteral("XX000")));
    }
    // A known path with the wrong method ends here too: a POST to a table is a 404, because tables
    // are only read over HTTP.
    return json(404, errorBody(QStringLiteral("Not found"), QStringLiteral("404")));
}

std::optional<TestBackend::Response> TestBackend::authorize(const LoggedRequest& request,
                                                            QString& userId) const {
    // The result reads the other way round from what one may expect: a response is the refusal to
    // send, and no result means success with `userId` filled in. Routes with another error shape
    // use it only as a test and send an answer of their own.
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer "))
        return json(401, errorBody(QStringLiteral("No authorization"), QStringLiteral("PGRST301")));
    auto user = userOfAccessToken(QString::fromUtf8(header.mid(7)));
    // Unknown, expired and revoked tokens get the same answer, so the client has a single case to
    // react to by refreshing.
    if (!user)
        return json(401, errorBody(QStringLiteral("JWT expired"), QStringLiteral("PGRST301")));
    userId = *user;
    return std::nullopt;
}

TestBackend::Response TestBackend::authRoute(const LoggedRequest& request) {
    const Json body = request.json();
    const QString path = request.path;
    const auto params = parseQuery(request.query);
    const auto grant = [&] {
        for (const auto& [key, value] : params)
            if (key == QLatin1String("grant_type"))
                return value;
        return QString();
    }();

    if (path == QLatin1String("/auth/v1/token") && request.method == QLatin1String("POST")) {
        if (grant == QLatin1String("password")) {
            const auto id = userIdByEmail(stringField(body, "email"));
            const User* user = id ? userById(*id) : nullptr;
            // An unknown email and a wrong password are answered alike, so the answer does not
            // tell whether the account exists.
            if (!user || !passwordMatches(user->passwordHash, stringField(body, "password")))
                return json(400, authError(400, QStringLiteral("invalid_credentials"),
                                           QStringLiteral("Invalid login credentials")));
            return json(200, issueSession(user->id));
        }
        if (grant == QLatin1String("refresh_token")) {
            const QString token = stringField(body, "refresh_token");
            const QString hash = tokenHash(token);
            for (auto& session : m_sessions) {
                if (session.refreshTokenHash != hash || token.isEmpty())
                    continue;
                // Leaves the loop for the common refusal below: a token that was used or revoked
                // is answered like one that never existed.
                if (session.refreshUsed || session.revoked)
                    break;
                // Has to be set before issueSession, which adds to m_sessions and may move the
                // entry that `session` refers to.
                session.refreshUsed = true;
                return json(200, issueSession(session.userId));
            }
            return json(400, authError(400, QStringLiteral("refresh_token_not_found"),
                                       QStringLiteral("Invalid Refresh Token: Refresh Token Not Found")));
        }
        return json(400, authError(400, QStringLiteral("unsupported_grant_type"),
                                   QStringLiteral("unsupported_grant_type")));
    }
    if (path == QLatin1String("/auth/v1/signup") && request.method == QLatin1String("POST")) {
        const QString email = stringField(body, "email");
        const QString password = stringField(body, "password");
        if (!email.contains(QLatin1Char('@')))
            return json(400, authError(400, QStringLiteral("validation_failed"),
                                       QStringLiteral("Unable to validate email address: invalid format")));
        if (password.size() < 6)
            return json(422, authError(422, QStringLiteral("weak_password"),
                                       QStringLiteral("Password should be at least 6 characters.")));
        if (userIdByEmail(email))
            return json(422, authError(422, QStringLiteral("user_already_exists"),
                                       QStringLiteral("User already registered")));
        const Json data = body.is_object() && body.contains("data") && body["data"].is_object()
                              ? body["data"]
                              : Json::object();
        const QString id = addUser(email, password, data);
        // With confirmation required the answer is the bare user without tokens, and a client has
        // to recognise from their absence that it is not signed in yet.
        if (m_signUpNeedsConfirmation)
            return json(200, userJson(id));
        return json(200, issueSession(id));
    }
    if (path == QLatin1String("/auth/google") && request.method == QLatin1String("POST")) {
        auto it = m_googleIdTokens.find(stringField(body, "id_token"));
        if (it == m_googleIdTokens.end())
            return json(
                400, authError(400, QStringLiteral("invalid_id_token"), QStringLiteral("Invalid id token")));
        // The account is found by email alone, so one that was made with a password is signed in
        // to here as well and no second one is created.
        auto id = userIdByEmail(it->second);
        if (!id) {
            // Only a new account needs the terms. The client shows them and repeats the request
            // with the accepted version; the id token is still good for that. Here "code" is a
            // text and not the number authError sends.
            if (stringField(body, "accepted_terms_version").isEmpty())
                return json(422, Json{{"code", "terms_required"}, {"msg", "Terms must be accepted"}});
            id = addUser(it->second, QString(),
                         Json{{"accepted_terms_version", sstr(stringField(body, "accepted_terms_version"))}},
                         Json{{"provider", "google"}});
        }
        return json(200, issueSession(*id));
    }
    if (path == QLatin1String("/auth/v1/recover") && request.method == QLatin1String("POST")) {
        const QString email = stringField(body, "email");
        if (userIdByEmail(email)) {
            // A number from 0 to 999999, padded with zeros to six digits, so 42 becomes "000042".
            // A new request replaces the earlier code, which then stops working.
            m_recoveryCodes[email.toLower()] = QStringLiteral("%1").arg(
                QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
            if (m_recoveryCodeSink)
                m_recoveryCodeSink(email, m_recoveryCodes[email.toLower()]);
        }
        // The answer is the same whether or not the email has an account; only the stored code and
        // the sink show the difference to a test.
        return json(200, Json::object());
    }
    if (path == QLatin1String("/auth/v1/verify") && request.method == QLatin1String("POST")) {
        const QString email = stringField(body, "email").toLower();
        auto it = m_recoveryCodes.find(email);
        if (stringField(body, "type") != QLatin1String("recovery") || it == m_recoveryCodes.end() ||
            it->second != stringField(body, "token"))
            return json(403, authError(403, QStringLiteral("otp_expired"),
                                       QStringLiteral("Token has expired or is invalid")));
        // A code works once and is removed when it is accepted. A wrong attempt leaves it in
        // place.
        m_recoveryCodes.erase(it);
        return json(200, issueSession(*userIdByEmail(email)));
    }
    if (path == QLatin1String("/auth/v1/user") && request.method == QLatin1String("PUT")) {
        QString userId;
        if (auto refused = authorize(request, userId))
            return json(401, authError(401, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT")));
        User* user = userById(userId);
        // A fresh Google confirmation must be of this very account.
        if (body.is_object() && body.contains("id_token")) {
            // Two failures are told apart in the message: a token that was never registered and
            // one that belongs to another email than the account's. Either way nothing is changed.
            const std::optional<QString> google = googleEmailOf(stringField(body, "id_token"));
            if (!google)
                return json(403, authError(403, QStringLiteral("reauth_required"),
                                           QStringLiteral("Reauthentication failed (invalid_token)")));
            if (google->compare(user->email, Qt::CaseInsensitive) != 0)
                return json(403, authError(403, QStringLiteral("reauth_required"),
                                           QStringLiteral("Reauthentication failed (other_account)")));
        } else if (user->passwordHash.isEmpty() && body.is_object() && body.contains("password") &&
                   body["password"].is_string()) {
            // An account made through Google proves who it is before it gets a password.
            return json(403, authError(403, QStringLiteral("reauth_required"),
                                       QStringLiteral("Reauthentication required")));
        }
        // Reached once the confirmation, where needed, has passed. A request with only a valid id
        // token changes nothing and gets the user back.
        if (body.is_object() && body.contains("password") && body["password"].is_string()) {
            const QString password = qstr(body["password"].get<std::string>());
            if (password.size() < 6)
                return json(422, authError(422, QStringLiteral("weak_password"),
                                           QStringLiteral("Password should be at least 6 characters.")));
            // The password hash reads 72 bytes at most: a longer password is refused, not cut.
            if (password.toUtf8().size() > 72)
                return json(422, authError(422, QStringLiteral("weak_password"),
                                           QStringLiteral("Password cannot be longer than 72 characters")));
            user->passwordHash = passwordHash(password, m_strongPasswordHashing);
        }
        return json(200, userJson(userId));
    }
    if (path == QLatin1String("/auth/v1/logout") && request.method == QLatin1String("POST")) {
        QString userId;
        if (auto refused = authorize(request, userId))
            return json(401, authError(401, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT")));
        const QString hash = tokenHash(QString::fromUtf8(request.header("authorization").mid(7)));
        // Only the session of the token sent is ended, so the user's other devices stay signed in.
        // Its refresh token dies with it, because the refresh route looks at the same flag.
        for (auto& session : m_sessions)
            if (session.accessTokenHash == hash)
                session.revoked = true;
        return json(204, nullptr);
    }
    return json(404, authError(404, QStringLiteral("not_found"), QStringLiteral("Not found")));
}

// Answers a read in the manner of PostgREST, in a fixed order: the caller, the table, the named
// columns, then visibility and filters row by row, sorting, the page, and last the projection with
// its embedded rows. Visibility comes before filtering and masking before both filter and sort, so
// hidden data cannot influence the answer.
TestBackend::Response TestBackend::tableRoute(const LoggedRequest& request, const QString& table) {
    QString userId;
    if (auto refused = authorize(request, userId))
        return *refused;
    auto found = m_tables.find(table);
    if (found == m_tables.end())
        return json(404, errorBody(QStringLiteral("relation \"public.%1\" does not exist").arg(table),
                                   QStringLiteral("42P01")));

    QString select = QStringLiteral("*");
    QStringList ordering;
    std::optional<long long> limit, offset;
    std::vector<std::pair<QString, QString>> filters;
    // Any key that is not one of the four control words is a filter, and the filters must all
    // hold. A limit or offset that is not a number reads as 0, which for the limit means no rows.
    for (const auto& [key, value] : parseQuery(request.query)) {
        if (key == QLatin1String("select"))
            select = value;
        else if (key == QLatin1String("order"))
            ordering = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (key == QLatin1String("limit"))
            limit = value.toLongLong();
        else if (key == QLatin1String("offset"))
            offset = value.toLongLong();
        else
            filters.emplace_back(key, value);
    }

    // Every column the read names must exist, in the table or in the embedded one.
    QStringList named;
    for (const QString& entry : splitTopLevel(select)) {
        // For "customers(name,phone)" the parenthesis is at 9 and the length is 21, so the inner
        // list is the 21 - 9 - 2 = 10 characters from 10 on: "name,phone".
        const qsizetype paren = entry.indexOf(QLatin1Char('('));
        if (paren < 0) {
            if (entry.trimmed() != QLatin1String("*"))
                named << columnOf(entry);
            continue;
        }
        const QString relation = columnOf(entry.left(paren));
        if (!m_tables.count(relation))
            return json(400,
                        errorBody(QStringLiteral("Could not find a relationship between '%1' and '%2' in "
                                                 "the schema cache")
                                      .arg(table, relation),
                                  QStringLiteral("PGRST200")));
        QStringList inner;
        for (const QString& column : splitTopLevel(entry.mid(paren + 1, entry.size() - paren - 2)))
            if (column.trimmed() != QLatin1String("*"))
                inner << columnOf(column);
        // The columns in the parentheses belong to the relation's table and are checked there, not
        // in the table being read.
        if (auto refused = unknownColumn(relation, inner))
            return *refused;
    }
    for (const auto& [column, condition] : filters) {
        if (column == QLatin1String("or") || column == QLatin1String("and")) {
            // A tree that cannot be read is refused here, before any row is visited, so the error
            // does not depend on the data.
            const std::optional<QStringList> columns = treeColumns(condition);
            if (!columns)
                return json(400, errorBody(QStringLiteral("failed to parse logic tree (%1)").arg(condition),
                                           QStringLiteral("PGRST100")));
            named << *columns;
        } else {
            named << column;
        }
    }
    for (const QString& entry : ordering)
        named << columnOf(entry.section(QLatin1Char('.'), 0, 0));
    if (auto refused = unknownColumn(table, named))
        return *refused;

    // The rows the caller may read, as they may read them: a filter or an order on a column a seller may not
    // read meets it as null, so that it cannot be probed.
    static const Json noMembers = Json::array();
    const auto members = m_tables.find(QStringLiteral("business_members"));
    // Built anew for each read from the current member rows, so a change of role or a deactivation
    // takes effect with the next request.
    const Viewer viewer = viewerOf(members == m_tables.end() ? noMembers : members->second, userId);
    const ReadRule& rule = readRule(table);
    std::vector<Json> rows;
    for (const Json& stored : found->second) {
        if (!readable(rule, stored, viewer))
            continue;
        // Copied only when something must be left out: the shop's product list is read often and whole.
        std::optional<Json> copy;
        if (!readsAdminColumns(rule, stored, viewer))
            copy = masked(rule, stored, viewer);
        const Json& row = copy ? *copy : stored;
        bool keep = true;
        for (const auto& [column, condition] : filters) {
            const bool tree = column == QLatin1String("or") || column == QLatin1String("and");
            const std::optional<bool> met =
                tree ? meetsTree(row, column, condition) : meetsCondition(row, column, condition);
            if (!met)
                return json(400, errorBody(QStringLiteral("unknown operator in \"%1\"").arg(condition),
                                           QStringLiteral("PGRST100")));
            // The first filter that fails ends the test of the row, as the filters are joined by
            // "and".
            keep = *met;
            if (!keep)
                break;
        }
        if (keep)
            rows.push_back(row);
    }

    std::vector<std::pair<std::string, bool>> keys;
    for (const QString& entry : ordering) {
        const QStringList parts = entry.split(QLatin1Char('.'));
        // "created_at.desc" gives the column with false. A bare "name" or any other second word
        // gives an ascending order.
        keys.emplace_back(sstr(parts.value(0)), parts.value(1) != QLatin1String("desc"));
    }
    // The sort is stable: rows equal in the given keys keep the order of the table, so successive
    // pages of one list fit together as long as the data does not change.
    std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
        for (const auto& [column, ascending] : keys) {
            const Json x = a.value(column, Json(nullptr));
            const Json y = b.value(column, Json(nullptr));
            int cmp = compareJson(x, y);
            // Descending puts nulls first, as the database does.
            if (!ascending)
                cmp = -cmp;
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });

    // A negative offset counts as 0. One beyond the last row leaves the loop below without a turn
    // and gives an empty list, not an error.
    const auto first = static_cast<size_t>(std::max<long long>(0, offset.value_or(0)));
    // The server's own ceiling holds even when the client gives no limit: with a ceiling of 1000,
    // both a limit of 5000 and none at all give 1000 rows. Nothing in the answer says that it was
    // cut, so a client has to ask for the next page.
    if (m_maxRows)
        limit = std::min<long long>(limit.value_or(*m_maxRows), *m_maxRows);
    Json answer = Json::array();
    const QStringList columns = splitTopLevel(select);
    // The rows of an embedded table that point back at the rows read, by the key they point at, in their
    // table's order: made once per read, so that a page of a thousand sales does not walk every sale line
    // once per sale.
    std::map<std::string, std::map<std::string, std::vector<const Json*>>> pointingBack;
    const auto rowsPointingAt = [&pointingBack](const Json& relationRows, const std::string& relation,
                                                const std::string& back, const Json& id) {
        // try_emplace reports whether the relation is new to this read, and only then are its rows
        // indexed. The index holds pointers into the stored table, which is not changed while the
        // read runs. Keys are the dumped Json, so the number 5 and the text "5" stay distinct.
        auto [index, made] = pointingBack.try_emplace(relation);
        if (made)
            for (const Json& stored : relationRows)
                if (const auto key = stored.find(back); key != stored.end())
                    index->second[key->dump()].push_back(&stored);
        static const std::vector<const Json*> none;
        const auto found = index->second.find(id.dump());
        return found == index->second.end() ? none : found->second;
    };
    for (size_t i = first; i < rows.size(); ++i) {
        if (limit && answer.size() >= static_cast<size_t>(*limit))
            break;
        const Json& row = rows[i];
        Json projected = Json::object();
        for (const QString& column : columns) {
            if (column == QLatin1String("*")) {
                for (const auto& [key, value] : row.items())
                    projected[key] = value;
                continue;
            }
            const qsizetype paren = column.indexOf(QLatin1Char('('));
            if (paren < 0) {
                projected[sstr(column)] = row.value(sstr(column), Json(nullptr));
                continue;
            }
            // An embedded resource: the related row whose "id" the foreign key names, with its own columns.
            const QString relation = column.left(paren);
            const QStringList inner = splitTopLevel(column.mid(paren + 1, column.size() - paren - 2));
            QString foreignKey;
            // A relation declared with setRelation decides. Otherwise the key is guessed from the
            // relation's name, and the first guess that is a column of this row is taken:
            // "categories" tries "category_id" first, and "businesses" finds "business_id" through
            // the "es" form.
            if (auto rel = m_relations.find({table, relation}); rel != m_relations.end()) {
                foreignKey = rel->second;
            } else {
                QStringList candidates;
                if (relation.endsWith(QLatin1String("ies")))
                    candidates << relation.chopped(3) + QStringLiteral("y_id");
                if (relation.endsWith(QLatin1String("es")))
                    candidates << relation.chopped(2) + QStringLiteral("_id");
                if (relation.endsWith(QLatin1String("s")))
                    candidates << relation.chopped(1) + QStringLiteral("_id");
                candidates << relation + QStringLiteral("_id");
                for (const QString& candidate : candidates)
                    if (row.contains(sstr(candidate))) {
                        foreignKey = candidate;
                        break;
                    }
            }
            Json embedded = nullptr;
            const ReadRule& relationRule = readRule(relation);
            // Embedded rows go through the read rule of their own table, so embedding cannot show
            // a row that a direct read would withhold.
            const auto visible = [&](const Json& candidate) {
                return readable(relationRule, candidate, viewer);
            };
            // The column by which rows of the relation point here: for a read of "sales" it is
            // "sale_id".
            const std::string back = sstr(singular(table) + QStringLiteral("_id"));
            const auto pointsBack = [&back](const Json& candidate) { return candidate.contains(back); };
            if (auto related = m_tables.find(relation);
                foreignKey.isEmpty() && related != m_tables.end() &&
                std::any_of(related->second.begin(), related->second.end(), pointsBack)) {
                // No key to the relation on this row, and the relation's rows point here instead: all of
                // those that point at this row come as a list, in their table's order.
                embedded = Json::array();
                for (const Json* pointing :
                     rowsPointingAt(related->second, sstr(relation), back, row.value("id", Json(nullptr)))) {
                    const Json& stored = *pointing;
                    if (!visible(stored))
                        continue;
                    // Masked like a direct read, so an admin column that is named in the
                    // parentheses comes out as null for a seller.
                    const Json candidate = masked(relationRule, stored, viewer);
                    Json item = Json::object();
                    for (const QString& name : inner)
                        item[sstr(name)] = candidate.value(sstr(name), Json(nullptr));
                    embedded.push_back(std::move(item));
                }
                projected[sstr(relation)] = std::move(embedded);
                continue;
            }
            // A null foreign key, and likewise a row without any matching key, leaves the embedded
            // value null.
            const Json key = row.value(sstr(foreignKey), Json(nullptr));
            if (auto related = m_tables.find(relation); related != m_tables.end() && !key.is_null()) {
                for (const Json& stored : related->second) {
                    // A related row the viewer may not read is treated as if it did not exist, so
                    // the answer shows null for both cases.
                    if (stored.value("id", Json(nullptr)) != key || !visible(stored))
                        continue;
                    const Json candidate = masked(relationRule, stored, viewer);
                    embedded = Json::object();
                    for (const QString& name : inner)
                        embedded[sstr(name)] = candidate.value(sstr(name), Json(nullptr));
                    break;
                }
            }
            projected[sstr(relation)] = embedded;
        }
        answer.push_back(projected);
    }
    return json(200, answer);
}

void TestBackend::registerRoute(const QString& method, const QString& path, ServiceRoute route) {
    // Method and path must match exactly, the method in upper case and the path decoded, as they
    // are logged. Registering the same pair again replaces the route.
    m_routes[{method, path}] = std::move(route);
}

std::optional<TestBackend::Response> TestBackend::ownRoute(const LoggedRequest& request) {
    auto found = m_routes.find({request.method, request.path});
    if (found == m_routes.end())
        return std::nullopt;
    // The route itself decides whether it needs a user. A missing or invalid token is not refused
    // here: it gives an empty id and a null user.
    QString userId;
    if (request.header("authorization").startsWith("Bearer "))
        userId =
            userOfAccessToken(QString::fromUtf8(request.header("authorization").mid(7))).value_or(QString());
    const RequestContext context{*this, request, userId, userId.isEmpty() ? Json(nullptr) : userJson(userId)};
    // A copy: the route may register others.
    const ServiceRoute route = found->second;
    const auto [status, body] = route(context);
    return json(status, body);
}

std::optional<TestBackend::Response> TestBackend::unknownColumn(const QString& table,
                                                                const QStringList& columns) const {
    // A column exists if it was declared or if any stored row has it. The stored rows are taken
    // whole, also those the caller may not read, so the result depends on the table and not on who
    // asks.
    std::set<std::string> known;
    if (auto declared = m_columns.find(table); declared != m_columns.end())
        known = declared->second;
    if (auto rows = m_tables.find(table); rows != m_tables.end())
        for (const Json& row : rows->second)
            for (const auto& item : row.items())
                known.insert(item.key());
    for (const QString& column : columns)
        if (!known.count(sstr(column)))
            return json(400, errorBody(QStringLiteral("column %1.%2 does not exist").arg(table, column),
                                       QStringLiteral("42703")));
    return std::nullopt;
}

TestBackend::Response TestBackend::rpcRoute(const LoggedRequest& request, const QString& name) {
    auto found = m_procedures.find(name);
    // An unknown name is answered before the token is looked at, and without a hint, since there
    // is no declared parameter list to suggest.
    if (found == m_procedures.end()) {
        const Json params = request.json();
        std::vector<std::string> given;
        if (params.is_object())
            for (const auto& item : params.items())
                given.push_back(item.key());
        return json(404, functionNotFound(name, given, std::nullopt));
    }
    QString userId;
    const Access access = found->second.access;
    if (access != Access::Anyone) {
        if (auto refused = authorize(request, userId))
            return *refused;
    } else if (request.header("authorization").startsWith("Bearer ")) {
        // For a procedure open to anyone a token is welcome but not required; one that has expired
        // makes the caller anonymous instead of causing a 401.
        userId =
            userOfAccessToken(QString::fromUtf8(request.header("authorization").mid(7))).value_or(QString());
    }
    // An empty body means a call without arguments. A body that is not valid JSON becomes null and
    // is refused below, as is an array.
    Json params = request.body.isEmpty() ? Json::object() : request.json();
    if (!params.is_object())
        return json(
            400, errorBody(QStringLiteral("Parameters must be a JSON object"), QStringLiteral("PGRST102")));
    // The server picks a function by its name and the names of the arguments: a name it does not declare,
    // or a required one left out, asks for a function that does not exist.
    const ProcedureParams& declared = found->second.params;
    std::vector<std::string> given;
    for (const auto& item : params.items())
        given.push_back(item.key());
    const auto declares = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Two conditions: each argument sent must be declared, and each required one must be sent.
    // With "p_business" required and "p_limit" optional, the first alone fits, while "p_limit"
    // alone or an extra "p_lim" beside "p_business" gives the 404.
    bool fits = std::all_of(given.begin(), given.end(), [&](const std::string& name) {
        return declares(declared.required, name) || declares(declared.optional, name);
    });
    fits = fits && std::all_of(declared.required.begin(), declared.required.end(),
                               [&](const std::string& name) { return declares(given, name); });
    if (!fits) {
        std::vector<std::string> all = declared.required;
        all.insert(all.end(), declared.optional.begin(), declared.optional.end());
        return json(404, functionNotFound(name, given, all));
    }
    const RequestContext context{*this, request, userId, userId.isEmpty() ? Json(nullptr) : userJson(userId)};
    // A copy: the procedure may register others.
    const Procedure procedure = found->second.procedure;
    try {
        if (access == Access::Member || access == Access::Admin) {
            // A "p_business" that is absent or no text becomes an empty id, which no membership
            // matches, so the call is refused with NOT_A_MEMBER and the procedure does not run.
            const Json business = params.value("p_business", Json());
            requireRole(business.is_string() ? qstr(business.get<std::string>()) : QString(), userId, access);
        }
        if (access == Access::PlatformAdmin && !isPlatformAdmin(userId))
            throw RpcError::business(QStringLiteral("PLATFORM_ADMIN_REQUIRED"), 403);
        const Json result = procedure(params, context);
        // Hooks run only after the procedure has returned, so a refused call does not reach them.
        // They are walked in a copy, as a hook may register or remove others. An RpcError from a
        // hook becomes the answer, though the procedure's work is done.
        for (const ProcedureHook& hook : std::vector<ProcedureHook>(m_procedureHooks))
            hook(name, params, result, context);
        return result.is_null() ? json(204, nullptr) : json(200, result);
    } catch (const RpcError& error) {
        // Only deliberate refusals are turned into answers here; other exceptions go on to route()
        // and become a 500.
        return json(error.status(), error.body());
    }
}

TestBackend::Response TestBackend::storageRoute(const LoggedRequest& request) {
    // Without a slash at the end, because a deletion is addressed to the bucket itself; the upload
    // branch adds the slash to get at the object's path.
    static const QString bucketPrefix = QStringLiteral("/storage/v1/object/productos");
    static const QString publicPrefix = QStringLiteral("/storage/v1/object/public/productos/");
    const QString& path = request.path;
    const auto notFound = [] {
        return json(404, Json{{"error", "not_found"}, {"message", "Object not found"}});
    };

    // Public objects are served before the token is asked for, so an image can be loaded by its
    // plain address. The content type is the one sent with the upload.
    if (request.method == QLatin1String("GET") && path.startsWith(publicPrefix)) {
        auto it = m_objects.find(path.mid(publicPrefix.size()));
        if (it == m_objects.end())
            return notFound();
        Response response;
        response.body = it->second.bytes;
        response.contentType = it->second.contentType;
        return response;
    }

    QString userId;
    if (auto refused = authorize(request, userId))
        return json(401, Json{{"error", "Unauthorized"}, {"message", "jwt expired"}});

    // An object belongs to the business its path begins with; the store's policies let that business's
    // members see it and its writers (administrators) change it.
    const auto ownerRole = [&](const QString& objectPath) {
        // For "b1/photos/a.jpg" the business is "b1". A path that begins with anything else than a
        // business of the caller gives no role, and so no access.
        return roleIn(objectPath.section(QLatin1Char('/'), 0, 0), userId);
    };
    const auto mayWrite = [&](const QString& objectPath) {
        const std::optional<QString> role = ownerRole(objectPath);
        // The slash is required because without it the whole name would be taken for the business
        // id, and an object named just like the business could be written beside its folder. Only
        // Access::Admin in the rule narrows writing to administrators; other values admit every
        // active member.
        return objectPath.contains(QLatin1Char('/')) && role &&
               (m_storageRule.writers != Access::Admin || *role == QLatin1String("admin"));
    };
    if (request.method == QLatin1String("POST") &&
        path == QLatin1String("/storage/v1/object/list/productos")) {
        const Json body = request.json();
        // The slash is added so that "b1" lists the folder "b1/" and not "b10/" too. Names are
        // answered relative to the prefix, subfolders included: "b1/photos/a.jpg" under "b1" is
        // "photos/a.jpg". An empty prefix lists the objects of all businesses the caller belongs
        // to.
        QString prefix = stringField(body, "prefix");
        if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        Json answer = Json::array();
        for (const auto& [objectPath, object] : m_objects)
            if (objectPath.startsWith(prefix) && ownerRole(objectPath))
                answer.push_back(Json{{"name", sstr(objectPath.mid(prefix.size()))}});
        return json(200, answer);
    }
    if (request.method == QLatin1String("POST") && path.startsWith(bucketPrefix + QLatin1Char('/'))) {
        const QString objectPath = path.mid(bucketPrefix.size() + 1);
        if (!mayWrite(objectPath))
            return json(403, Json{{"statusCode", "403"},
                                  {"error", "Unauthorized"},
                                  {"message", "new row violates row-level security policy"}});
        // Replacing an object has to be asked for with the header "x-upsert: true"; otherwise an
        // existing one is left alone. Permission is tested first, so a caller without it gets the
        // 403 and does not learn whether the object exists.
        if (m_objects.count(objectPath) && request.header("x-upsert") != "true")
            return json(409, Json{{"error", "Duplicate"}, {"message", "The resource already exists"}});
        putObject(objectPath, request.body, request.header("content-type"));
        return json(200, Json{{"Key", sstr(QStringLiteral("productos/") + objectPath)}});
    }
    if (request.method == QLatin1String("DELETE") && path == bucketPrefix) {
        // As the store does, an object the caller may not delete is left alone without an error: the answer
        // lists only what went.
        const Json body = request.json();
        Json removed = Json::array();
        // Despite their name the "prefixes" are taken as complete paths: naming a folder deletes
        // nothing inside it. The right to write is tested for each path, and one that was not
        // there is left out of the answer because erase() reports 0.
        if (body.is_object() && body.contains("prefixes") && body["prefixes"].is_array())
            for (const Json& item : body["prefixes"])
                if (item.is_string() && mayWrite(qstr(item.get<std::string>())) &&
                    m_objects.erase(qstr(item.get<std::string>())))
                    removed.push_back(Json{{"name", item}});
        return json(200, removed);
    }
    return json(404, Json{{"error", "Bucket not found"}, {"message", "Bucket not found"}});
}

} // namespace verallo
