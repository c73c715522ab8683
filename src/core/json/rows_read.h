#pragma once

#include "core/json/json.h"
#include "core/logging/log.h"

#include <QList>
#include <QSet>
#include <QString>

#include <exception>

namespace verallo {

// The rows of a list a server answered, read for a screen that adds them up: a row repeated (across pages,
// or by a join on the server) is kept once, by its id, and a row that cannot be read is left out and counted,
// so that a sum over the rest can say it is incomplete rather than pass for the whole.
template <class Row> struct RowsRead {
    QList<Row> rows;
    int unreadable = 0;
    int repeated = 0;
};

// `read` makes a row of one element (raising for one it cannot read); `idOf` gives its id, empty when it has
// none (such rows are all kept).
template <class Row, class Elements, class Read, class IdOf>
RowsRead<Row> readRowsOnce(const Elements& elements, Read read, IdOf idOf) {
    RowsRead<Row> result;
    QSet<QString> seen;
    for (const Json& element : elements) {
        try {
            Row row = read(element);
            const QString id = idOf(row);
            if (!id.isEmpty() && seen.contains(id)) {
                ++result.repeated;
                continue;
            }
            if (!id.isEmpty())
                seen.insert(id);
            result.rows.append(std::move(row));
        } catch (const std::exception&) {
            qCWarning(lcNetwork).noquote()
                << "a row of a list left out:" << errorLogText(std::current_exception());
            ++result.unreadable;
        }
    }
    return result;
}

// Keeps the first row of each id of `rows`, in their order; the number left out.
template <class Row, class IdOf> int keepFirstOfEachId(QList<Row>& rows, IdOf idOf) {
    QSet<QString> seen;
    const qsizetype before = rows.size();
    QList<Row> kept;
    kept.reserve(before);
    for (Row& row : rows) {
        const QString id = idOf(row);
        if (!id.isEmpty() && seen.contains(id))
            continue;
        seen.insert(id);
        kept.append(std::move(row));
    }
    rows = std::move(kept);
    return int(before - rows.size());
}

} // namespace verallo
