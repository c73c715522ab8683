#pragma once

#include "app/state/provider_watcher.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "features/exports/data/export_kinds.h"
#include "features/statistics/data/monthly_summary.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class IconButton;
class ShareSheet;
class StatCard;
class TextBlock;
class VeralloLoader;

// "Resumen del mes", the "Mes" tab of "Mis números": one calendar month as the server sums it up (the month
// before the shop's current one at first; never a month to come), with what was collected, its cost, the
// expenses and the result, the collections by method, the other figures and the weeks, and its export as a
// PDF or an Excel file. A pull reads the month again and keeps the summary on screen meanwhile. It needs the
// connection. Only the shop's administrator sees it; anyone else reads that it is theirs. No bar of its own.
class MonthlySummaryScreen : public QWidget {
    Q_OBJECT
public:
    explicit MonthlySummaryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const YearMonth& month() const { return m_month; }
    // Moves `by` months; a month after the shop's current one is not taken.
    void shift(int by);
    void refresh();
    bool isBusy() const { return m_busy; }

    IconButton* previousButton() const { return m_previous; }
    IconButton* nextButton() const { return m_next; }
    TextBlock* monthTitle() const { return m_title; }
    // The state shown now; each null while another is.
    EmptyState* notForYou() const;
    VeralloLoader* loader() const;
    EmptyState* failure() const;
    QWidget* body() const;
    QList<StatCard*> cards() const { return m_cards; }
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* excelButton() const { return m_excel; }
    // The body's lines as shown, section by section: "label|value" each (a section's empty line alone).
    const QStringList& shownLines() const { return m_lines; }

    // Writes the summary on screen in `format` (PDF or Excel) and hands the file to `sheet` (the save-as
    // sheet when none); a failure says so. A second export waits for the first to end.
    QCoro::Task<> exportAs(ExportFormat format, std::shared_ptr<ShareSheet> sheet = {});

private:
    void subscribe();
    void present();
    void showSummary(const Json& summary);

    ProviderWatcher m_watch;
    YearMonth m_month;
    ProviderSubscription m_subscription;
    AsyncValue<Json> m_summary = AsyncValue<Json>::loading();
    QStackedWidget* m_pages;
    EmptyState* m_notForYou;
    QWidget* m_admin;
    IconButton* m_previous;
    IconButton* m_next;
    TextBlock* m_title;
    VeralloLoader* m_loader;
    QWidget* m_loaderBox;
    EmptyState* m_failure;
    QWidget* m_bodyBox;
    QWidget* m_body = nullptr;
    QList<StatCard*> m_cards;
    QPushButton* m_pdf = nullptr;
    QPushButton* m_excel = nullptr;
    QStringList m_lines;
    std::optional<Json> m_shown;
    bool m_busy = false;
};

} // namespace verallo
