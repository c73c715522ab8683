/*
 * Gives the printer screen its state without widgets: settings are read from the container on each
 * call, and each choice goes straight to savePrinter(). search() and test() hand runSearch() and
 * runTest() to their own SingleFlight, so a search and a test print can overlap but neither
 * overlaps itself. Both runs raise their flag, await the work and lower the flag, emitting
 * changed() at each step. The object may be destroyed during an await, so members are touched
 * afterwards only behind a QPointer check.
 */
#include "features/printing/ui/printer_screen_flow.h"

#include "core/providers.h"

#include <QPointer>

namespace verallo {

PrinterScreenFlow::PrinterScreenFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

PrinterSettings PrinterScreenFlow::settings() const {
    return m_container.read(printerSettingsProvider).valueOrNull().value_or(PrinterSettings{});
}

bool PrinterScreenFlow::integratedAvailable() const {
    return m_container.read(integratedPrinterProvider).valueOrNull().value_or(false);
}

QString PrinterScreenFlow::effectiveKind() const {
    // A saved kind wins without asking whether the built-in printer exists; availability only
    // decides the default.
    if (const auto kind = settings().kind)
        return *kind;
    return integratedAvailable() ? PrinterSettings::kIntegrated : PrinterSettings::kSystem;
}

bool PrinterScreenFlow::isChosen(const PrinterDevice& device) const {
    // The address alone is not enough: choosing another kind leaves the saved address in place.
    return effectiveKind() == PrinterSettings::kBluetooth && settings().mac == device.address;
}

QCoro::Task<std::optional<QString>> PrinterScreenFlow::search() {
    co_return co_await m_search.run([this] { return runSearch(); });
}

QCoro::Task<TestPrint> PrinterScreenFlow::test() {
    co_return co_await m_test.run([this] { return runTest(); });
}

QCoro::Task<std::optional<QString>> PrinterScreenFlow::runSearch() {
    QPointer<PrinterScreenFlow> self(this);
    ProviderContainer& container = m_container;
    setSearching(true);
    std::optional<QString> failure;
    try {
        // The result lands in a local first, so a failed search leaves the devices of the last
        // successful one untouched.
        QList<PrinterDevice> found = co_await pairedPrinters(container);
        if (self)
            m_devices = std::move(found);
    } catch (...) {
        // Turning the exception into text lets the code below run after a failure too, so the
        // searching flag is lowered.
        failure = printingFailure(std::current_exception(), QStringLiteral("looking for paired printers"));
    }
    if (self)
        setSearching(false);
    co_return failure;
}

QCoro::Task<TestPrint> PrinterScreenFlow::runTest() {
    QPointer<PrinterScreenFlow> self(this);
    ProviderContainer& container = m_container;
    setTesting(true);
    // Two levels are tested below: the provider may have no value yet, and the value itself may
    // hold no membership.
    const auto membership = container.read(membershipProvider).valueOrNull();
    TestPrint print{
        testReceipt(membership && *membership ? (*membership)->name() : QStringLiteral("Verallo")), {}};
    print.outcome = co_await attemptPrint(container, print.receipt);
    if (self)
        setTesting(false);
    co_return print;
}

QCoro::Task<> PrinterScreenFlow::chooseKind(QString kind) {
    co_await savePrinter(m_container, {.kind = std::move(kind)});
}

QCoro::Task<> PrinterScreenFlow::choosePaper(QString paper) {
    co_await savePrinter(m_container, {.paper = std::move(paper)});
}

QCoro::Task<> PrinterScreenFlow::chooseDevice(PrinterDevice device) {
    const QString name = device.name.isEmpty() ? device.address : device.name;
    // Kind, address and name go in one save, so the three stay consistent with each other.
    co_await savePrinter(m_container,
                         {.kind = PrinterSettings::kBluetooth, .mac = device.address, .name = name});
}

void PrinterScreenFlow::setSearching(bool searching) {
    m_searching = searching;
    emit changed();
}

void PrinterScreenFlow::setTesting(bool testing) {
    m_testing = testing;
    emit changed();
}

} // namespace verallo
