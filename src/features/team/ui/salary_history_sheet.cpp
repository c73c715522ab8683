/*
 * Shows one member's salary payments in a sheet at the bottom of the window. The sheet watches the
 * member's payments provider, and refresh() turns its state into a loader, an error or the list.
 * Each payment passes through paymentLines(), which prepares the text, and paymentEntry(), which
 * builds the widget. Entries are rebuilt only when the list differs from the one last shown.
 */
#include "features/team/ui/salary_history_sheet.h"

#include "app/errors/friendly_error.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/sheet_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/time/spanish_dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr VrIcon kPaid{0xE86C};
constexpr VrIcon kOffline{0xE02A};
constexpr qreal kSheetShare = 0.6;

} // namespace

PaymentLines paymentLines(const SalaryPayment& payment, const QString& lead) {
    PaymentLines lines;
    lines.what = salaryPaymentText(payment);
    // A payment without a date leaves this line empty, lead included. Converting to local time
    // before taking the date matters near midnight: 02:00 UTC on 4 December is still 3 December at
    // UTC-5.
    if (payment.paidAt)
        lines.when = lead + spanishShortDate(payment.paidAt->toLocalTime().date());
    lines.note = payment.note.value_or(QString()).trimmed();
    return lines;
}

// The entry is created without a parent, so the caller has to put it in a layout or otherwise own
// it.
QWidget* paymentEntry(const PaymentLines& lines) {
    const AppTextTheme text = appTextTheme();
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("payment"));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* icon = new QLabel(kPaid.text());
    icon->setObjectName(QStringLiteral("paidIcon"));
    setTextStyle(icon, VrIcons::font(24), AppColors::success());
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock(lines.what, withWeight(text.bodyLarge, 600)));
    texts->addWidget(new TextBlock(lines.when, withSecondaryColor(text.bodySmall)));
    if (!lines.note.isEmpty())
        texts->addWidget(new TextBlock(lines.note, withSecondaryColor(text.bodySmall)));
    row->addLayout(texts, 1);
    return entry;
}

SalaryHistorySheet::SalaryHistorySheet(ProviderContainer& container, SalaryStatus row, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }), m_row(std::move(row)),
      m_loader(new VeralloLoader(VeralloSize::Medium)), m_error(new EmptyState(kOffline, QString())),
      m_data(new QWidget) {
    setObjectName(QStringLiteral("salaryHistory"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error->setObjectName(QStringLiteral("historyError"));
    column->addWidget(m_error);
    auto* data = new QVBoxLayout(m_data);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(8);
    m_title = new TextBlock(QStringLiteral("Pagos a ") + m_row.name, text.titleLarge);
    data->addWidget(m_title);
    m_empty = new TextBlock(QStringLiteral("Todavía no le has registrado pagos."),
                            withSecondaryColor(text.bodyMedium));
    m_empty->setObjectName(QStringLiteral("noPayments"));
    data->addWidget(m_empty);
    auto* list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    data->addWidget(list);
    column->addWidget(m_data);
    column->addStretch(1);
    // Comes last because refresh() uses the labels and the list layout made above; it is also the
    // call that first watches the provider.
    refresh();
}

void SalaryHistorySheet::refresh() {
    const AsyncValue<QList<SalaryPayment>> state = m_watch.watch(salaryPaymentsProvider(m_row.userId));
    // An error counts only once loading is over, so a retry shows the loader, or the payments
    // already known, instead of the old error. A settled error hides payments even when a value is
    // still held.
    const bool failed = state.hasError() && !state.isLoading();
    const std::optional<QList<SalaryPayment>>& payments = state.valueOrNull();
    m_loader->setVisible(!payments && !failed);
    m_error->setVisible(failed);
    if (failed)
        m_error->setMessage(friendlyError(state.error()));
    m_data->setVisible(payments && !failed);
    // m_shown is empty until the first list arrives, so a first list with no payments still
    // differs from it and gets as far as showing the "noPayments" text.
    if (failed || !payments || m_shown == *payments)
        return;
    m_shown = *payments;
    m_empty->setVisible(payments->isEmpty());
    // Deletion waits for the event loop; the layout drops each entry when it is destroyed, so
    // clearing m_entries is enough here.
    for (QWidget* entry : m_entries)
        entry->deleteLater();
    m_entries.clear();
    for (const SalaryPayment& payment : *payments) {
        QWidget* entry = paymentEntry(paymentLines(payment, QStringLiteral("Pagado el ")));
        m_entries << entry;
        m_list->addWidget(entry);
    }
    fitSheetAround(this);
}

SoftDialog* openSalaryHistory(QWidget* context, ProviderContainer& container, SalaryStatus row) {
    // The builder keeps a pointer to the container, not a copy, so the container must outlive the
    // sheet.
    ProviderContainer* scope = &container;
    // Measured once, on opening: a host 1000 high gives 600, and so a sheet at least 540 high. The
    // max below keeps the minimum from going negative in a very low window.
    const int tall = int(dialogHostFor(context)->height() * kSheetShare);
    SoftDialog* dialog = openSoftDialog(context, [scope, row, tall](SoftDialog&) -> QWidget* {
        auto* sheet = new SalaryHistorySheet(*scope, row);
        // As tall as the share of the window, whatever the list holds; a longer list scrolls.
        sheet->setMinimumHeight(std::max(0, tall - 60));
        return sheetCard([sheet](QVBoxLayout* column) { column->addWidget(sheet); }, 460, nullptr,
                         kSheetShare);
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

} // namespace verallo
