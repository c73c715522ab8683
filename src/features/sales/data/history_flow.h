#pragma once

#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/printing/data/receipt.h"
#include "features/sales/data/sales_history.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace verallo {

// The ranges of the history, in the order the chips show them.
enum class HistoryRange { Today, Week, Month, All, Custom };

// Where the history leads.
struct HistoryNavigation {
    // Opens a page above the history ("/mas/sincronizacion").
    std::function<void(const QString& location)> push;
};

// How a cancellation, a share or another action on a sale ended, and what to tell the user: an error bar for
// a failure, an ordinary one otherwise; an empty message says nothing.
struct SaleActionOutcome {
    bool ok = true;
    QString message;
};

// The state of the sale history screen for both of its layouts, without widgets: what the user asked (range,
// chosen dates, seller, sale-number search, the selected sale), what the providers hold (the sales of the
// range, the role, the members' names, the unsent sales), what is made of both (the rows shown, totals, day
// headers, the narrow list's paging) and the actions on a sale.
class HistoryFlow : public QObject {
    Q_OBJECT
public:
    // What the content area shows.
    enum class Content { Loading, Rows, Empty, Error };
    // One entry of the narrow list: a day header (row -1) or the shown row `row`.
    struct Entry {
        QString day;
        int row = -1;
        bool isDay() const { return row < 0; }
        bool operator==(const Entry&) const = default;
    };
    // The sum of what the sales that count (standing) were kept for, returns taken off as the period's
    // reports take them, and their number. `incomplete`: some sale of the range could not be read or came
    // without its total, so the sum leaves it out; `capped`: the range holds more sales than were read
    // (only the newest are summed).
    struct Totals {
        Decimal total;
        int count = 0;
        bool incomplete = false;
        bool capped = false;
        bool operator==(const Totals&) const = default;
    };
    // What a total adds after its figures when it does not cover the whole range: "" when it does.
    static QString totalsCaveat(const Totals& totals);

    // The narrow list shows this many sales at first, and this many more each time its end comes into view.
    static constexpr int kPageSize = 40;
    // The first day the date picker offers.
    static QDate firstPickableDay() { return QDate(2024, 1, 1); }

    // With both `from` and `to` (the day after the last one) the range starts as those dates; with only one
    // of them neither counts. Without `navigation` the flow leads through the application's router.
    HistoryFlow(ProviderContainer& container, std::optional<QString> seller = std::nullopt,
                std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt,
                HistoryNavigation navigation = {}, QObject* parent = nullptr);
    ~HistoryFlow() override;

    ProviderContainer& container() const { return m_container; }

    // --- what the user asked
    HistoryRange range() const { return m_range; }
    // First and last day, both included.
    const std::optional<std::pair<QDate, QDate>>& chosenDates() const { return m_dates; }
    const std::optional<QString>& seller() const { return m_seller; }
    const QString& search() const { return m_search; }
    // Any range but Custom, which only chooseDates selects.
    void selectRange(HistoryRange range);
    // Makes `first`..`last` the chosen dates and selects Custom.
    void chooseDates(const QDate& first, const QDate& last);
    void setSeller(std::optional<QString> seller);
    // Trimmed.
    void setSearch(const QString& text);
    // The filter panel's clear action: back to this week and every seller; dates and search stay.
    void clearFilters();
    // The sale the wide layout details.
    void select(const QString& saleId);
    // The device's date now.
    QDate today() const;
    // What the range reads, computed from today's date.
    HistoryFilter filter() const;

    // --- what the providers hold
    // Sellers, and anybody while the membership loads, are not administrators.
    bool isAdmin() const { return m_admin; }
    // The membership's business name; "Verallo" without one.
    QString businessName() const { return m_businessName; }
    Content content() const;
    // Every sale of the range, newest first.
    const QList<SaleRow>& rows() const { return m_rows; }
    // The rows the search leaves.
    int shownCount() const { return int(m_shown.size()); }
    const SaleRow& shownSale(int index) const { return m_rows[m_shown.at(size_t(index))]; }
    // When the rows came from the offline copy, its saving time.
    const std::optional<QDateTime>& savedAt() const { return m_savedAt; }
    // The friendly text of the read's failure (Content::Error).
    QString errorText() const { return m_errorText; }
    // The current user's "create_sale" operations of the business that may still reach the server: pending,
    // being sent or in conflict (not those taken back or discarded).
    int unsentCount() const { return m_unsent; }
    // The member's name; none while the names are unknown or the member has no profile.
    std::optional<QString> memberName(const QString& userId) const;
    // The selected sale among the shown rows, else the first shown row; null when none is shown.
    const SaleRow* selectedSale() const;

    // --- totals and the narrow list
    // Over the shown rows (narrow layout) and over every row of the range (wide header).
    Totals shownTotals() const;
    Totals rangeTotals() const;
    // Day headers and sales, up to the current page.
    QList<Entry> entries() const;
    bool hasMore() const;
    void showMore();

    // --- texts
    // The chip's label: "Hoy", "Esta semana", "Este mes", "Todas", and for Custom "Fechas…" or the chosen
    // dates as "03/11–09/11" while Custom is selected.
    QString chipLabel(HistoryRange range) const;
    // The filter panel's summary: the range (none for this week) and the seller.
    QStringList activeLabels() const;
    // "Vendedor: todos", the seller's name, or "Vendedor" when the name is unknown.
    QString sellerChipLabel() const;
    // What the empty state says.
    QString emptyText() const;

    // --- actions
    // Reads every history again, and the members' names when their read failed; the rows shown stay until
    // the new ones come.
    void refresh();
    // Opens the synchronisation screen.
    void openUnsent();
    // The members to filter by (every member of the business). Raises what the read raises.
    QCoro::Task<QStringList> memberIds();
    // "cancel_sale" with the trimmed reason, then `afterChange`: "Venta N.º 12 anulada", or the failure's
    // friendly text. A blank reason sends nothing.
    QCoro::Task<SaleActionOutcome> cancel(SaleRow sale, QString reason);
    // The receipt as text to the share sheet; where the text was copied instead, a message says so.
    QCoro::Task<SaleActionOutcome> shareText(SaleRow sale);
    // The receipt's PDF as "comprobante-12.pdf" to the share sheet.
    QCoro::Task<SaleActionOutcome> sharePdf(SaleRow sale);
    // The receipt of the sale under the business name.
    Receipt receiptOf(const SaleRow& sale) const;

    // The common ending of a cancellation and a return: the product mirror is brought up to date (a failure
    // is only logged), every history reads again, and `message` is what to show.
    static QCoro::Task<QString> afterChange(ProviderContainer* container, QString message);

signals:
    // The range, the dates, the seller, the search or the selection changed.
    void queryChanged();
    // The rows, the content or the unsent count changed.
    void dataChanged();
    // The role, the business or the members' names changed.
    void contextChanged();

private:
    void follow();
    void readHistory();
    void readContext();
    void readUnsent();
    void recompute();
    void scheduleMidnight();

    ProviderContainer& m_container;
    HistoryNavigation m_navigation;
    HistoryRange m_range = HistoryRange::Week;
    std::optional<std::pair<QDate, QDate>> m_dates;
    std::optional<QString> m_seller;
    QString m_search;
    std::optional<QString> m_selected;
    int m_limit = kPageSize;

    HistoryFilter m_filter;
    ProviderSubscription m_history;
    std::vector<ProviderSubscription> m_subscriptions;
    CancelHandle m_midnight;

    bool m_admin = false;
    QString m_businessName = QStringLiteral("Verallo");
    std::map<QString, QString> m_names;
    bool m_loaded = false;
    bool m_failed = false;
    QString m_errorText;
    QList<SaleRow> m_rows;
    int m_unreadable = 0;
    bool m_capped = false;
    std::vector<int> m_shown;
    std::optional<QDateTime> m_savedAt;
    int m_unsent = 0;
};

} // namespace verallo
