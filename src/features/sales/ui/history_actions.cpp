/*
 * Runs the sale buttons and the filter pickers as coroutines; sharing, returning and cancelling
 * end with a message on the page. This object is a child of the page, so both can be destroyed
 * while a coroutine is suspended. The coroutines therefore copy the guarded pointers they need
 * later into locals, which live in the coroutine frame, and test them again after a wait. Members
 * must not be touched after a wait, since the object holding them may be gone.
 */
#include "features/sales/ui/history_actions.h"

#include "app/messages/message_bar.h"
#include "app/ui/date_range_picker.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/printing/ui/print_receipt.h"
#include "features/sales/data/history_flow.h"
#include "features/sales/ui/history_dialogs.h"
#include "features/sales/ui/return_sheet.h"

namespace verallo {

namespace {

void tell(QWidget* page, const SaleActionOutcome& outcome) {
    if (page && !outcome.message.isEmpty())
        showMessage(page, outcome.message, !outcome.ok);
}

} // namespace

HistoryActions::HistoryActions(HistoryFlow* flow, QWidget* page)
    : QObject(page), m_flow(flow), m_page(page) {}

// The callbacks can outlive this object, so they hold a guarded pointer and do nothing once it is
// gone. The actions take their sale by value, which keeps a copy in the coroutine after the
// caller's reference has ended.
SaleCallbacks HistoryActions::callbacks() {
    QPointer<HistoryActions> self(this);
    const auto start = [self](QCoro::Task<> (HistoryActions::*action)(SaleRow), const char* what) {
        return [self, action, what](const SaleRow& sale) {
            if (self)
                fireAndForget((self->*action)(sale), lcApp(), QLatin1String(what));
        };
    };
    return SaleCallbacks{start(&HistoryActions::share, "sharing a receipt"),
                         start(&HistoryActions::print, "printing a receipt"),
                         start(&HistoryActions::returnSale, "registering a return"),
                         start(&HistoryActions::cancel, "cancelling a sale")};
}

QCoro::Task<> HistoryActions::share(SaleRow sale) {
    QPointer<QWidget> page = m_page;
    QPointer<HistoryFlow> flow = m_flow;
    if (!page || !flow)
        co_return;
    const std::optional<ShareKind> kind = co_await pickShareKind(page);
    if (!kind || !page || !flow)
        co_return;
    const SaleActionOutcome outcome = co_await (*kind == ShareKind::Text ? flow->shareText(std::move(sale))
                                                                         : flow->sharePdf(std::move(sale)));
    tell(page, outcome);
}

QCoro::Task<> HistoryActions::print(SaleRow sale) {
    QPointer<QWidget> page = m_page;
    if (!page || !m_flow)
        co_return;
    // The flow is read only while the arguments are built, before the first suspension, so it
    // needs no local guard here.
    co_await printReceipt(page, m_flow->container(), m_flow->receiptOf(sale));
}

QCoro::Task<> HistoryActions::returnSale(SaleRow sale) {
    QPointer<QWidget> page = m_page;
    QPointer<HistoryFlow> flow = m_flow;
    if (!page || !flow)
        co_return;
    // Taken now because the flow may be gone when the sheet closes. The follow-up to a recorded
    // return goes through the static afterChange and this container, so it depends on neither flow
    // nor page, and tell skips a page that no longer exists.
    ProviderContainer* container = &flow->container();
    const bool saved = co_await registerReturnFor(page, *container, std::move(sale));
    if (!saved)
        co_return;
    const QString message = co_await HistoryFlow::afterChange(
        container, QStringLiteral("Devolución registrada; el inventario ya está actualizado"));
    tell(page, {true, message});
}

QCoro::Task<> HistoryActions::cancel(SaleRow sale) {
    QPointer<QWidget> page = m_page;
    QPointer<HistoryFlow> flow = m_flow;
    if (!page || !flow)
        co_return;
    // The dialog gets a copy, as the sale is needed again for the cancellation itself.
    const std::optional<QString> reason = co_await askCancelReason(page, sale);
    if (!reason || !flow || !page)
        co_return;
    // A failure of an earlier attempt stays in its error bar until closed; this attempt's outcome replaces
    // it.
    clearMessages(page);
    const SaleActionOutcome outcome = co_await flow->cancel(std::move(sale), *reason);
    tell(page, outcome);
}

QCoro::Task<> HistoryActions::pickSeller() {
    QPointer<QWidget> page = m_page;
    QPointer<HistoryFlow> flow = m_flow;
    if (!page || !flow)
        co_return;
    QStringList ids;
    try {
        ids = co_await flow->memberIds();
    } catch (...) {
        // The filter stays as it is; the read can be tried again with another tap.
        qCWarning(lcNetwork) << "Members not read for the seller filter:"
                             << errorLogText(std::current_exception());
        co_return;
    }
    // The page or the flow may have gone while the ids were being read.
    if (!page || !flow)
        co_return;
    QList<SellerChoice> members;
    for (const QString& id : ids) {
        const QString name = flow->memberName(id).value_or(QString());
        members.append({id, name.isEmpty() ? QStringLiteral("Usuario") : name});
    }
    // The qualifier is needed because this method hides the free function of the same name. The
    // result nests two optionals: an empty outer one means nothing was chosen and the filter
    // stays, an empty inner one means all sellers.
    const auto chosen = co_await verallo::pickSeller(page, members, flow->seller());
    if (chosen && flow)
        flow->setSeller(*chosen);
}

QCoro::Task<> HistoryActions::pickRange() {
    QPointer<QWidget> page = m_page;
    QPointer<HistoryFlow> flow = m_flow;
    if (!page || !flow)
        co_return;
    DateRangeSpec spec;
    spec.firstDate = HistoryFlow::firstPickableDay();
    spec.lastDate = flow->today();
    spec.initial = flow->chosenDates();
    spec.helpText = QStringLiteral("Ventas entre estas fechas");
    spec.confirmText = QStringLiteral("Listo");
    const std::optional<DateRange> range = co_await pickDateRange(page, spec);
    if (range && flow)
        flow->chooseDates(range->first, range->second);
}

} // namespace verallo
