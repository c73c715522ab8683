#pragma once

#include "core/state/state.h"
#include "features/sales/data/history_flow.h"

#include <QDate>
#include <QWidget>

#include <optional>

namespace verallo {

class HistoryActions;
class HistoryNarrowLayout;
class HistoryWideLayout;
class WidthSwitch;

// The sales the server holds for a range, newest first, with the range's total: "Historial de ventas" as a
// list below 760 px, "Mis ventas" as a table beside the selected sale's detail from 760 px. Both show the one
// state of its flow, so resizing across the line keeps the range, the seller, the search and the selection.
// Opened with a seller, and with the first day and the day after the last one, it starts on those.
class HistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    // Without `navigation` the screen leads through the application's router.
    explicit HistoryScreen(ProviderContainer& container, std::optional<QString> seller = std::nullopt,
                           std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt,
                           HistoryNavigation navigation = {}, QWidget* parent = nullptr);
    ~HistoryScreen() override;

    HistoryFlow* flow() const { return m_flow; }
    HistoryActions* actions() const { return m_actions; }
    HistoryNarrowLayout* narrow() const { return m_narrow; }
    HistoryWideLayout* wide() const { return m_wide; }
    bool isWide() const;

private:
    HistoryFlow* m_flow;
    HistoryActions* m_actions;
    WidthSwitch* m_stack;
    HistoryNarrowLayout* m_narrow;
    HistoryWideLayout* m_wide;
};

// The screen the route table shows for "/ventas" and "/mas/historial".
QWidget* makeHistoryScreen(ProviderContainer& container);

} // namespace verallo
