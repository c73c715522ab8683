#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/hub_page.h"
#include "features/printing/data/printer_link.h"

#include <QList>

#include <optional>

class QVBoxLayout;

namespace verallo {

class KeyButton;
class PrinterRow;
class PrinterScreenFlow;
class SegmentedChoice;

// "Impresora": where receipts are printed (the kind of printer, the paper, the paired Bluetooth printer) and
// a test print. Every choice is saved at once.
class PrinterScreen : public HubPage {
    Q_OBJECT
public:
    explicit PrinterScreen(ProviderContainer& container, QWidget* parent = nullptr);

    PrinterScreenFlow* flow() const { return m_flow; }
    // The row of "integrated", "bluetooth" or "system"; null while not offered.
    PrinterRow* optionRow(const QString& kind) const;
    SegmentedChoice* paperChoice() const { return m_paper; }
    PrinterRow* searchRow() const { return m_search; }
    // "No hay equipos emparejados…", shown after a search that found nothing; else null.
    QWidget* noDevicesRow() const { return m_noDevices; }
    const QList<PrinterRow*>& deviceRows() const { return m_deviceRows; }
    KeyButton* testButton() const { return m_test; }

private:
    void refresh();
    void rebuildWhere(bool integrated);
    void rebuildPaired(const std::optional<QList<PrinterDevice>>& devices);
    QCoro::Task<> search();
    QCoro::Task<> testPrint();

    ProviderWatcher m_watch;
    PrinterScreenFlow* m_flow;
    QVBoxLayout* m_whereHolder = nullptr;
    QVBoxLayout* m_pairedHolder = nullptr;
    QWidget* m_where = nullptr;
    QWidget* m_paired = nullptr;
    PrinterRow* m_integrated = nullptr;
    PrinterRow* m_bluetooth = nullptr;
    PrinterRow* m_system = nullptr;
    SegmentedChoice* m_paper = nullptr;
    PrinterRow* m_search = nullptr;
    QWidget* m_noDevices = nullptr;
    QList<PrinterRow*> m_deviceRows;
    KeyButton* m_test = nullptr;
    std::optional<bool> m_shownIntegrated;
    std::optional<std::optional<QList<PrinterDevice>>> m_shownDevices;
};

// The screen of the route "/mas/impresora".
QWidget* buildPrinterScreen(ProviderContainer& container);

} // namespace verallo
