/*
 * Builds the page on which the user picks where receipts print, the paper width and a paired
 * Bluetooth printer. A tap starts a coroutine on the flow object, which holds the choices and the
 * device list; its change signal, like a change of a watched provider, leads to refresh(). That
 * method rebuilds a section of rows when what it lists has changed, and then sets checks,
 * subtitles and busy marks on the rows in place. Searches and test prints report their failures in
 * a message bar if the page is still open.
 */
#include "features/printing/ui/printer_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "core/providers.h"
#include "features/printing/data/printing_log.h"
#include "features/printing/ui/print_receipt.h"
#include "features/printing/ui/printer_row.h"
#include "features/printing/ui/printer_screen_flow.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <array>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;

// The order matches the segments of the paper choice, which reports an index: 0 is 58 mm, 1 is 80
// mm and 2 is A4.
const std::array<QString, 3> kPapers{QStringLiteral("58"), QStringLiteral("80"), QStringLiteral("a4")};

// Pairing happens in the system's own Bluetooth settings, whatever the system is.
const QString kPairingFooter =
    QStringLiteral("Primero empareja la impresora en los ajustes de Bluetooth de tu equipo (el código suele "
                   "ser 0000 o 1234).");
const QString kNoDevices =
    QStringLiteral("No hay equipos emparejados. Emparéjala en los ajustes de Bluetooth de tu equipo.");

int paperIndex(const QString& paper) {
    for (size_t i = 0; i < kPapers.size(); ++i)
        if (kPapers[i] == paper)
            return int(i);
    // Anything else prints as 80 mm.
    return 1;
}

// A row of plain secondary text, restyled with the theme.
class NoteRow : public QWidget {
public:
    explicit NoteRow(const QString& text) : m_text(new TextBlock(text, appTextTheme().bodyMedium)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(m_text);
        restyle();
    }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
            restyle();
    }

private:
    void restyle() {
        auto style = appTextTheme().bodyMedium;
        style.color = AppColors::secondaryLabel();
        m_text->setStyle(style);
    }

    TextBlock* m_text;
};

// Stores the new section through the reference, so the caller's member does not keep pointing at
// the old one. deleteLater() leaves the old section alive until the event loop runs again, letting
// a handler in one of its rows finish. Callers must reset their own pointers to rows inside it.
void replaceIn(QVBoxLayout* holder, QWidget*& current, QWidget* next) {
    if (current) {
        holder->removeWidget(current);
        current->deleteLater();
    }
    current = next;
    holder->addWidget(next);
}

} // namespace

PrinterScreen::PrinterScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Impresora")}, parent),
      m_watch(container, this, [this] { refresh(); }), m_flow(new PrinterScreenFlow(container, this)) {
    setObjectName(QStringLiteral("printerScreen"));
    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(0, 8, 0, 24));

    auto* intro = new ScreenIntro(
        QStringLiteral("impresora"), VrIcons::print, QStringLiteral("Imprime tus comprobantes"),
        QStringLiteral(
            "Elige dónde salen los tickets: una impresora Bluetooth de tickets, la del sistema (Wi-Fi, "
            "USB o PDF) o la del terminal. Si la impresora falla, la venta queda guardada igual."),
        QStringLiteral("imprimir"));
    addIntro(layout, intro, QMargins(16, 0, 16, 8));

    // An empty holder keeps the section's place above the paper choice, so a rebuilt section
    // returns to the same spot.
    m_whereHolder = new QVBoxLayout;
    m_whereHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_whereHolder);

    m_paper = new SegmentedChoice({QStringLiteral("58 mm"), QStringLiteral("80 mm"), QStringLiteral("A4")});
    m_paper->setObjectName(QStringLiteral("paperChoice"));
    connect(m_paper, &SegmentedChoice::chosen, this, [this](int index) {
        startLogged(m_flow->choosePaper(kPapers[size_t(index)]), QStringLiteral("saving the paper"));
    });
    auto* paperBox = new QWidget;
    auto* paperLayout = new QVBoxLayout(paperBox);
    paperLayout->setContentsMargins(12, 8, 12, 8);
    paperLayout->addWidget(m_paper);
    layout->addWidget(new GroupedSection(
        {paperBox}, true, QStringLiteral("Ancho del papel"),
        QStringLiteral("A4 solo sirve con la impresora del sistema; en Bluetooth se usa 80 mm.")));

    m_pairedHolder = new QVBoxLayout;
    m_pairedHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_pairedHolder);

    m_test =
        new KeyButton({.label = QStringLiteral("Imprimir prueba"),
                       .onPressed = [this] { startLogged(testPrint(), QStringLiteral("the test print")); },
                       .icon = VrIcons::print,
                       .expand = true});
    m_test->setObjectName(QStringLiteral("testPrintButton"));
    auto* testBox = new QWidget;
    auto* testLayout = new QVBoxLayout(testBox);
    testLayout->setContentsMargins(16, 0, 16, 0);
    testLayout->addWidget(m_test);
    layout->addWidget(testBox);
    layout->addStretch(1);

    connect(m_flow, &PrinterScreenFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    refresh();
}

// Null for the terminal's printer when its row is not shown, and for an unknown kind; callers must
// test the result.
PrinterRow* PrinterScreen::optionRow(const QString& kind) const {
    if (kind == PrinterSettings::kIntegrated)
        return m_integrated;
    if (kind == PrinterSettings::kBluetooth)
        return m_bluetooth;
    if (kind == PrinterSettings::kSystem)
        return m_system;
    return nullptr;
}

void PrinterScreen::refresh() {
    // The value is not used here, as the settings are read through the flow; the call is what
    // makes a change of settings run refresh() again.
    m_watch.watch(printerSettingsProvider);
    // While the answer is loading or has failed, the terminal's printer counts as absent.
    const bool integrated = m_watch.watch(integratedPrinterProvider).valueOrNull().value_or(false);
    // The rebuilds come first: m_bluetooth and m_search are used untested below, and a new row
    // starts unchecked and idle, so its state has to be set afterwards.
    if (m_shownIntegrated != integrated)
        rebuildWhere(integrated);
    if (!m_shownDevices || *m_shownDevices != m_flow->devices())
        rebuildPaired(m_flow->devices());

    const PrinterSettings settings = m_flow->settings();
    const QString effective = m_flow->effectiveKind();
    // The check mark follows effectiveKind(); when that kind has no row here, no option is
    // checked.
    for (const QString& kind :
         {PrinterSettings::kIntegrated, PrinterSettings::kBluetooth, PrinterSettings::kSystem})
        if (PrinterRow* row = optionRow(kind))
            row->setChecked(kind == effective);
    m_bluetooth->setSubtitle(settings.name ? QStringLiteral("Elegida: ") + *settings.name
                                           : QStringLiteral("Elige una abajo"));
    m_paper->setSelected(paperIndex(settings.paper));
    m_search->setBusy(m_flow->isSearching());
    // Row i belongs to device i: rebuildPaired() adds the rows in list order, and a changed list
    // was rebuilt above, so at(i) stays in range.
    if (m_flow->devices())
        for (qsizetype i = 0; i < m_deviceRows.size(); ++i)
            m_deviceRows[i]->setChecked(m_flow->isChosen(m_flow->devices()->at(i)));
    m_test->setLoading(m_flow->isTesting());
}

void PrinterScreen::rebuildWhere(bool integrated) {
    m_shownIntegrated = integrated;
    // Makes the tap handler for a kind. The kind is copied into it because the handler outlives
    // this call.
    const auto choose = [this](const QString& kind) {
        return [this, kind] {
            startLogged(m_flow->chooseKind(kind), QStringLiteral("saving the printer kind"));
        };
    };
    QList<QWidget*> rows;
    // Cleared first, so that without an integrated printer optionRow() does not return a row of
    // the section being deleted.
    m_integrated = nullptr;
    if (integrated) {
        m_integrated = new PrinterRow(VrIcons::pointOfSale, QStringLiteral("Impresora del terminal"),
                                      QStringLiteral("La que viene en este equipo (58 mm)"),
                                      choose(PrinterSettings::kIntegrated));
        rows << m_integrated;
    }
    m_bluetooth = new PrinterRow(VrIcons::bluetooth, QStringLiteral("Impresora Bluetooth de tickets"),
                                 QStringLiteral("Elige una abajo"), choose(PrinterSettings::kBluetooth));
    m_system = new PrinterRow(VrIcons::print, QStringLiteral("Impresora del sistema"),
                              QStringLiteral("Wi-Fi, USB, servicios de impresión o «Guardar como PDF»"),
                              choose(PrinterSettings::kSystem));
    rows << m_bluetooth << m_system;
    replaceIn(m_whereHolder, m_where, new GroupedSection(rows, true, QStringLiteral("Dónde imprimir")));
}

// There are three cases: without a list there is just the search row, an empty list adds the note,
// and otherwise each device gets a row. The search row is rebuilt too, so a running search shows
// as busy again only through the setBusy() call in refresh().
void PrinterScreen::rebuildPaired(const std::optional<QList<PrinterDevice>>& devices) {
    m_shownDevices = devices;
    m_search = new PrinterRow(VrIcons::bluetoothSearching, QStringLiteral("Buscar impresoras"), QString(),
                              [this] { startLogged(search(), QStringLiteral("the printer search")); });
    m_search->setObjectName(QStringLiteral("searchPrinters"));
    QList<QWidget*> rows{m_search};
    m_noDevices = nullptr;
    m_deviceRows.clear();
    if (devices && devices->isEmpty()) {
        m_noDevices = new NoteRow(kNoDevices);
        rows << m_noDevices;
    }
    for (const PrinterDevice& device : devices.value_or(QList<PrinterDevice>())) {
        // A device without a name shows its address as title and subtitle alike. The handler keeps
        // its own copy of the device, since the list may be replaced before the tap.
        auto* row = new PrinterRow(VrIcons::print, device.name.isEmpty() ? device.address : device.name,
                                   device.address, [this, device] {
                                       startLogged(m_flow->chooseDevice(device),
                                                   QStringLiteral("saving the Bluetooth printer"));
                                   });
        m_deviceRows << row;
        rows << row;
    }
    replaceIn(
        m_pairedHolder, m_paired,
        new GroupedSection(rows, true, QStringLiteral("Impresoras Bluetooth emparejadas"), kPairingFooter));
}

QCoro::Task<> PrinterScreen::search() {
    // The page can be closed during the search, so after the wait it is touched only if self still
    // holds it.
    QPointer<PrinterScreen> self(this);
    const std::optional<QString> failure = co_await m_flow->search();
    if (self && failure)
        showMessage(self, friendlyError(*failure), true);
}

QCoro::Task<> PrinterScreen::testPrint() {
    QPointer<PrinterScreen> self(this);
    // Fetched before the wait, because m_watch goes when the page does.
    ProviderContainer& container = m_watch.container();
    // The flow returns the receipt along with the outcome, so that "Usar sistema" can print the
    // same one again.
    const TestPrint print = co_await m_flow->test();
    if (self)
        showPrintOutcome(self, container, print.outcome, print.receipt);
}

// The page is created without a parent, so the caller has to take it over.
QWidget* buildPrinterScreen(ProviderContainer& container) {
    return new PrinterScreen(container);
}

} // namespace verallo
