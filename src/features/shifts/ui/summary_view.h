#pragma once

#include "app/state/provider_watcher.h"
#include "core/json/json.h"
#include "features/shifts/data/shift_lists.h"
#include "features/shifts/data/shift_summary.h"

#include <QWidget>

class QVBoxLayout;

namespace verallo {

// A shift's summary map drawn from its lines (summaryLines): live for an open shift, with the note that the
// count comes at the end. It follows the shop's payment set-up (the default one while it loads).
class SummaryView : public QWidget {
    Q_OBJECT
public:
    SummaryView(ProviderContainer& container, Json summary, bool live, QWidget* parent = nullptr);

    void setSummary(Json summary, bool live);
    const QList<SummaryLine>& lines() const { return m_lines; }

private:
    void refresh();

    ProviderWatcher m_watch;
    Json m_summary;
    bool m_live;
    QList<SummaryLine> m_lines;
    QVBoxLayout* m_column;
};

// The cash moves of one shift, newest first, each with its sending state; nothing at all while they load,
// when they failed or when there is none.
class MovesList : public QWidget {
    Q_OBJECT
public:
    MovesList(ProviderContainer& container, QString shiftId, QWidget* parent = nullptr);

    void setShiftId(const QString& shiftId);
    const QList<MoveLine>& lines() const { return m_lines; }

private:
    void refresh();

    ProviderWatcher m_watch;
    QString m_shiftId;
    QList<MoveLine> m_lines;
    QVBoxLayout* m_column;
};

} // namespace verallo
