#pragma once

#include "app/state/provider_watcher.h"
#include "features/team/data/salary_data.h"

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace verallo {

class EmptyState;
class SoftDialog;
class TextBlock;
class VeralloLoader;

// The lines of one payment in a list of payments: what was paid, "<lead> 3 dic 2026" in local time, and the
// note when there is one.
struct PaymentLines {
    QString what;
    QString when;
    QString note;

    bool operator==(const PaymentLines&) const = default;
};
PaymentLines paymentLines(const SalaryPayment& payment, const QString& lead);

// "Pagos a …": one member's payments, newest first as the server gives them, read while the sheet is open.
class SalaryHistorySheet : public QWidget {
    Q_OBJECT
public:
    SalaryHistorySheet(ProviderContainer& container, SalaryStatus row, QWidget* parent = nullptr);

    VeralloLoader* loader() const { return m_loader; }
    EmptyState* errorState() const { return m_error; }
    TextBlock* titleText() const { return m_title; }
    TextBlock* emptyText() const { return m_empty; }
    // One entry per payment, in the list's order.
    const QList<QWidget*>& entries() const { return m_entries; }

private:
    void refresh();

    ProviderWatcher m_watch;
    SalaryStatus m_row;
    VeralloLoader* m_loader;
    EmptyState* m_error;
    QWidget* m_data;
    TextBlock* m_title;
    TextBlock* m_empty;
    QVBoxLayout* m_list;
    QList<QWidget*> m_entries;
    std::optional<QList<SalaryPayment>> m_shown;
};

// A payment in a list: its icon tile and its lines.
QWidget* paymentEntry(const PaymentLines& lines);

// Opens the sheet over the page of `context`, 60 % of the window's height tall.
SoftDialog* openSalaryHistory(QWidget* context, ProviderContainer& container, SalaryStatus row);

} // namespace verallo
