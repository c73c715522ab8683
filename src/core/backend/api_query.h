#pragma once

#include "core/async/lazy_future.h"
#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace verallo {

class BackendClient;

// Form encoding of one query component: letters, digits and "-._~" stay, a space becomes "+", every other
// byte of the UTF-8 text becomes "%XX" (upper-case hex).
QString formEncode(const QString& text);

// A value as a filter prints it: true/false, null, numbers in their JSON form, text unchanged.
QString filterText(const Json& value);

// One condition of a logic tree ("or", "and"): the column, the operator and the value in double quotes, so
// that the characters the tree reserves ("," "." ":" "(" ")") stay part of the value.
QString logicCondition(const QString& column, const QString& op, const Json& value);
// Conditions that must all hold, as one condition of a tree: "and(a,b,...)".
QString allOf(const QStringList& conditions);

// A table read: GET /rest/v1/<table>, sent once when first awaited. The rows are JSON objects.
class ApiQuery : public LazyFuture<std::vector<Json>> {
public:
    ApiQuery(BackendClient& client, QString table, const QString& select);

    ApiQuery& filter(const QString& column, const QString& op, const Json& value);
    ApiQuery& eq(const QString& column, const Json& value) {
        return filter(column, QStringLiteral("eq"), value);
    }
    ApiQuery& gt(const QString& column, const Json& value) {
        return filter(column, QStringLiteral("gt"), value);
    }
    ApiQuery& gte(const QString& column, const Json& value) {
        return filter(column, QStringLiteral("gte"), value);
    }
    ApiQuery& lt(const QString& column, const Json& value) {
        return filter(column, QStringLiteral("lt"), value);
    }
    ApiQuery& isNull(const QString& column) { return filter(column, QStringLiteral("is"), nullptr); }
    // Rows that meet at least one of `conditions` (the parameter "or=(a,b,...)"), each made with `condition`
    // or `allOf`.
    ApiQuery& anyOf(const QStringList& conditions);
    ApiQuery& order(const QString& column, bool ascending = true);
    ApiQuery& limit(int count);
    // Rows first..last, both counted from 0 and included.
    ApiQuery& range(int first, int last);

    QString table() const { return m_spec.table; }
    QString queryString() const;
    // Sends the GET now, whether or not this query was already sent.
    QCoro::Task<std::vector<Json>> run() const;
    // A fresh GET completing with the first row, or PostgrestException "PGRST116" when there is none.
    FnFuture<Json> single() const;

protected:
    std::function<QCoro::Task<std::vector<Json>>()> starter() const override;

private:
    struct Spec {
        QString table;
        QString select;
        std::vector<std::pair<QString, QString>> filters;
        QStringList ordering;
        std::optional<int> limit;
        std::optional<int> offset;
    };
    static QString queryStringOf(const Spec& spec);
    static QCoro::Task<std::vector<Json>> runSpec(BackendClient* client, Spec spec,
                                                  std::optional<AbortSwitch> abort);
    static QCoro::Task<Json> firstRow(BackendClient* client, Spec spec, AbortSwitch abort);

    BackendClient* m_client;
    Spec m_spec;
};

// A named table of the backend.
class ApiTable {
public:
    // `name`: lower-case letters, digits and "_" only (ArgumentError otherwise).
    ApiTable(BackendClient& client, QString name);
    ApiQuery select(const QString& columns) const { return ApiQuery(*m_client, m_name, columns); }
    QString name() const { return m_name; }

private:
    BackendClient* m_client;
    QString m_name;
};

} // namespace verallo
