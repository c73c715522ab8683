/*
 * Runs the start of a shift for the card: it checks the typed amounts against the offered codes,
 * then calls the shift notifier and turns the result into a StartOutcome. The busy flag set in
 * between turns away a second start, and its changes are signalled so that the card can redraw.
 */
#include "features/shifts/ui/start_card_flow.h"

#include "app/errors/friendly_error.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/data/cash_codes.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_forms.h"

namespace verallo {

namespace {

// Until the set-up has a value, a default PaymentConfig stands in, so codes and base code are
// available from the first draw.
PaymentConfig currentConfig(ProviderContainer& container) {
    return container.read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig{});
}

} // namespace

StartCardFlow::StartCardFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QStringList StartCardFlow::codes() const {
    return offeredCashCodes(currentConfig(m_container));
}

QString StartCardFlow::baseCode() const {
    return baseCashCode(currentConfig(m_container).baseCurrency);
}

void StartCardFlow::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

QCoro::Task<StartOutcome> StartCardFlow::start(std::map<QString, QString> texts) {
    if (m_busy)
        co_return StartOutcome{StartOutcome::Kind::Busy, {}};
    // The reading yields either the floats or a message. It comes before setBusy(), so a field
    // that does not read leaves the button usable.
    const auto read = readOpeningFloats(codes(), baseCode(), texts);
    if (const QString* message = std::get_if<QString>(&read))
        co_return StartOutcome{StartOutcome::Kind::Invalid, *message};
    const OpeningFloats floats = std::get<OpeningFloats>(read);
    setBusy(true);
    // Taken before the await, since this object may be gone afterwards and its members could no
    // longer be asked.
    const auto alive = m_alive.watch();
    try {
        co_await m_container.notifier(shiftProvider).start(floats.opening, floats.extra);
    } catch (...) {
        const QString text = friendlyError(std::current_exception());
        if (!alive.expired())
            setBusy(false);
        co_return StartOutcome{StartOutcome::Kind::Refused, text};
    }
    co_return StartOutcome{StartOutcome::Kind::Started, {}};
}

} // namespace verallo
