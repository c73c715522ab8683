#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/exports/data/export_kinds.h"

#include <QCoroTask>
#include <QDate>

#include <vector>

class QPushButton;

namespace verallo {

class EmptyState;
class IconButton;
class ShareSheet;
class StatCard;
class VeralloLoader;

// "Informe diario (IPV)" ("/mas/ipv"): one business day's stock sheet, today on the shop's clock at first:
// what each product had, took in, sold, adjusted, wrote off and kept, with its price and costs, and above it
// what the day sold, cost and lost. The arrows and the picker move between days from 1 January 2024 to
// today; the bar's menu shares the day as Excel, PDF or CSV while its rows are at hand. It needs the
// connection; the table shown stays while the day is read again.
class IpvScreen : public HubPage {
    Q_OBJECT
public:
    explicit IpvScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const QDate& day() const { return m_day; }
    void setDay(const QDate& day);
    IconButton* previousButton() const { return m_previous; }
    IconButton* nextButton() const { return m_next; }
    QPushButton* dayButton() const { return m_dayButton; }
    IconButton* shareButton() const;
    // The state shown now; each null while another is.
    VeralloLoader* loader() const;
    EmptyState* failure() const;
    EmptyState* emptyDay() const;
    QWidget* table() const;
    QList<StatCard*> cards() const { return m_cards; }
    // The table's cells as shown, row by row, the headings first.
    QList<QStringList> shownCells() const { return m_cells; }

    // Opens the picker on the day shown (kept within the picker's range) and moves to the day chosen.
    QCoro::Task<> pick();
    // Writes the rows at hand in `format` and hands the file to `sheet` (the save-as sheet when none); a
    // failure shows its message.
    QCoro::Task<> share(ExportFormat format, std::shared_ptr<ShareSheet> sheet = {});

private:
    void subscribe();
    void present();
    void showTable(const std::vector<Json>& rows);

    ProviderWatcher m_watch;
    QDate m_day;
    ProviderSubscription m_subscription;
    AsyncValue<std::vector<Json>> m_rows = AsyncValue<std::vector<Json>>::loading();
    IconButton* m_previous;
    IconButton* m_next;
    QPushButton* m_dayButton;
    VeralloLoader* m_loader;
    EmptyState* m_failure;
    EmptyState* m_empty;
    QWidget* m_tableBox;
    QWidget* m_table = nullptr;
    QList<StatCard*> m_cards;
    QList<QStringList> m_cells;
    std::optional<std::vector<Json>> m_shownRows;
    bool m_busy = false;
};

} // namespace verallo
