#pragma once

#include "app/state/provider_watcher.h"
#include "features/reports/data/period.h"
#include "features/statistics/data/breakdowns.h"

#include <QWidget>

#include <optional>

namespace verallo {

class StatsFold;

// "Ventas por método de pago" of a period: a folding section, closed at first, with one bar per payment
// method (the first five, in the server's order). Nothing at all shows while the figures load, when they
// fail or when there are none.
class ByMethodSection : public QWidget {
    Q_OBJECT
public:
    ByMethodSection(ProviderContainer& container, Period period, QWidget* parent = nullptr);

    // Null while nothing shows.
    StatsFold* fold() const { return m_fold; }
    const QList<MethodRow>& rows() const { return m_rows; }

private:
    void refresh();

    ProviderWatcher m_watch;
    Period m_period;
    QList<MethodRow> m_rows;
    std::optional<QList<MethodRow>> m_shown;
    StatsFold* m_fold = nullptr;
};

} // namespace verallo
