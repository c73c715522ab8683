#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAbstractScrollArea;

namespace verallo {

// How many rows of a long list are made: a first batch, and a batch more each time the list is scrolled
// within `nearEnd` px of its end, or is too short to scroll while rows remain. The focus moved by Tab onto
// the last rows scrolls them into view, so the keyboard reaches every row as well. A list of thousands of
// products then costs what a screenful costs: to make, to restyle when the text size changes, and to hand
// to a screen reader.
class RowsAsReached : public QObject {
    Q_OBJECT
public:
    // `grown` is called after the limit grew: the list makes the rows up to the new limit.
    RowsAsReached(QAbstractScrollArea* scroll, qsizetype batch, int nearEnd, std::function<void()> grown);

    // How many rows to make of the `matching` ones under `filter` (any text naming what is listed): a new
    // filter starts again from the first batch.
    qsizetype limitFor(const QString& filter, qsizetype matching);
    qsizetype limit() const { return m_limit; }
    qsizetype matching() const { return m_matching; }

private:
    void follow();

    QAbstractScrollArea* m_scroll;
    qsizetype m_batch;
    int m_nearEnd;
    std::function<void()> m_grown;
    qsizetype m_limit;
    qsizetype m_matching = 0;
    QString m_filter;
};

} // namespace verallo
