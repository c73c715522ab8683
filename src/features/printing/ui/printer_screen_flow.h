#pragma once

#include "core/async/single_flight.h"
#include "core/state/state.h"
#include "features/printing/data/printer_link.h"
#include "features/printing/data/printer_settings.h"
#include "features/printing/data/printers.h"

#include <QObject>

#include <optional>

namespace verallo {

// The test print and how it ended; the receipt goes with it so the system printer can be offered for it.
struct TestPrint {
    Receipt receipt;
    PrintOutcome outcome;
};

// What the printer screen holds and does, without widgets: the paired printers found, the search and the
// test print (each one at a time), and the choices, which are saved at once.
class PrinterScreenFlow : public QObject {
    Q_OBJECT
public:
    explicit PrinterScreenFlow(ProviderContainer& container, QObject* parent = nullptr);

    // The printers of the last successful search; none before one succeeded.
    const std::optional<QList<PrinterDevice>>& devices() const { return m_devices; }
    bool isSearching() const { return m_searching; }
    bool isTesting() const { return m_testing; }

    // The saved settings; while they load, paper "58", automatic printing off and no kind.
    PrinterSettings settings() const;
    // Whether this device has a built-in printer; false until that is known.
    bool integratedAvailable() const;
    // The saved kind; with none, the built-in printer when there is one, else the system printer.
    QString effectiveKind() const;
    // The chosen Bluetooth printer is this device: the effective kind is Bluetooth and the address matches.
    bool isChosen(const PrinterDevice& device) const;

    // Looks for the paired printers. A call while a search runs joins it. Gives the failure's text, which
    // carries a printer code, or nothing when the search succeeded.
    QCoro::Task<std::optional<QString>> search();
    // Prints the sample receipt under the business's name ("Verallo" while no membership is loaded). A call
    // while a test print runs joins it.
    QCoro::Task<TestPrint> test();

    // Each saves its choice alone; the other settings stay.
    QCoro::Task<> chooseKind(QString kind);
    QCoro::Task<> choosePaper(QString paper);
    // Kind Bluetooth with the device's address, named after the device or, without a name, its address.
    QCoro::Task<> chooseDevice(PrinterDevice device);

signals:
    // The devices found, or whether a search or a test print runs, changed.
    void changed();

private:
    QCoro::Task<std::optional<QString>> runSearch();
    QCoro::Task<TestPrint> runTest();
    void setSearching(bool searching);
    void setTesting(bool testing);

    ProviderContainer& m_container;
    std::optional<QList<PrinterDevice>> m_devices;
    bool m_searching = false;
    bool m_testing = false;
    SingleFlight<std::optional<QString>> m_search;
    SingleFlight<TestPrint> m_test;
};

} // namespace verallo
