/*
 * Clicks through a real PrinterScreen with simulated mouse presses, then compares what the screen
 * shows, what the database stored and what the fake Bluetooth link was asked to do. The fixture
 * builds and settles the screen before each test body, so tests begin with a loaded screen. A test
 * usually scripts the link first (its devices, off, held or hanging), then taps. The tap helper
 * settles the database and screen, while results of a search or a print are polled for with
 * runUntil because they can arrive later.
 */
#include "../printing_fixture.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "features/printing/ui/printer_row.h"
#include "features/printing/ui/printer_screen.h"
#include "features/printing/ui/printer_screen_flow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

class PrinterScreenTest : public PrintingTest {
public:
    PrinterScreenTest() {
        screen = std::make_unique<PrinterScreen>(*container);
        screen->resize(420, 1200);
        screen->show();
        settle();
    }
    // The screen is destroyed here, before the inherited container it was built on. Posting the
    // deferred deletes right after makes widgets released with deleteLater go now instead of
    // lingering into the next test.
    ~PrinterScreenTest() override {
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets a save land (five writes at most), the settings be read again (five reads) and the screen bring
    // itself up to date.
    void settle() { test::settle(*database, {.container = container.get(), .rounds = 12}); }

    // A null row fails the test but returns only from this helper, so the calling test still runs
    // its next lines.
    void tap(PrinterRow* row) {
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        settle();
    }

    // The kinds are read in a fixed order and an option the screen does not offer is skipped. Two
    // options marked at once would give a list of two, so comparing with a list of one also proves
    // that nothing else is checked.
    QStringList checkedOptions() {
        QStringList checked;
        for (const QString& kind :
             {PrinterSettings::kIntegrated, PrinterSettings::kBluetooth, PrinterSettings::kSystem})
            if (PrinterRow* row = screen->optionRow(kind); row && row->isChecked())
                checked << kind;
        return checked;
    }

    // Null means either no manager for this screen or no message showing, which lets tests poll it
    // while waiting for a bar to appear.
    MessageBar* bar() {
        auto* manager = MessageBarManager::forContext(screen.get());
        return manager ? manager->current() : nullptr;
    }

    std::unique_ptr<PrinterScreen> screen;
};

} // namespace

TEST_F(PrinterScreenTest, OnADesktopTwoPlacesAreOfferedAndTheSystemPrinterIsInUse) {
    EXPECT_EQ(screen->optionRow(PrinterSettings::kIntegrated), nullptr);
    EXPECT_EQ(screen->optionRow(PrinterSettings::kBluetooth)->subtitle().toStdString(), "Elige una abajo");
    EXPECT_EQ(checkedOptions(), QStringList{PrinterSettings::kSystem});
    EXPECT_EQ(screen->paperChoice()->selected(), 0);
    EXPECT_EQ(screen->noDevicesRow(), nullptr);
    EXPECT_TRUE(screen->deviceRows().isEmpty());
}

TEST_F(PrinterScreenTest, ChoosingBluetoothBeforeADeviceSavesTheKindAlone) {
    tap(screen->optionRow(PrinterSettings::kBluetooth));
    EXPECT_EQ(checkedOptions(), QStringList{PrinterSettings::kBluetooth});
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.kind"))), QStringLiteral("bluetooth"));
    // The address is absent, not stored as an empty text: the tap wrote the kind without inventing
    // a device.
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.mac"))), std::nullopt);
    // Until a device is chosen, receipts still go to the system printer.
    EXPECT_EQ(await(currentPrinter(*container))->kind(), ReceiptPrinter::Kind::System);
}

TEST_F(PrinterScreenTest, ASearchListsThePairedPrintersAndChoosingOneMarksIt) {
    link->devices = {kMtp, kNameless};
    tap(screen->searchRow());
    // Events are pumped inside the condition so that the screen can build its rows between two
    // checks of it.
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::processEvents();
        return screen->deviceRows().size() == 2;
    }));
    EXPECT_EQ(screen->deviceRows()[0]->title().toStdString(), "MTP-II");
    EXPECT_EQ(screen->deviceRows()[0]->subtitle(), kMtp.address);
    EXPECT_EQ(screen->deviceRows()[1]->title(), kNameless.address);
    EXPECT_EQ(screen->noDevicesRow(), nullptr);

    // This device has no name, so its address stands in for one everywhere: as the row's title, in
    // the option's subtitle and as the saved printer.name.
    tap(screen->deviceRows()[1]);
    EXPECT_EQ(checkedOptions(), QStringList{PrinterSettings::kBluetooth});
    EXPECT_EQ(screen->optionRow(PrinterSettings::kBluetooth)->subtitle(),
              QStringLiteral("Elegida: ") + kNameless.address);
    EXPECT_FALSE(screen->deviceRows()[0]->isChecked());
    EXPECT_TRUE(screen->deviceRows()[1]->isChecked());
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.name"))), kNameless.address);

    // A second choice replaces the first: the mark moves from row 1 to row 0 and the subtitle
    // follows it.
    tap(screen->deviceRows()[0]);
    EXPECT_EQ(screen->optionRow(PrinterSettings::kBluetooth)->subtitle().toStdString(), "Elegida: MTP-II");
    EXPECT_TRUE(screen->deviceRows()[0]->isChecked());
    EXPECT_FALSE(screen->deviceRows()[1]->isChecked());
}

TEST_F(PrinterScreenTest, ASearchThatFindsNothingSaysSo) {
    tap(screen->searchRow());
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::processEvents();
        return screen->noDevicesRow() != nullptr;
    }));
    EXPECT_TRUE(screen->deviceRows().isEmpty());
}

TEST_F(PrinterScreenTest, WhileSearchingTheSearchRowDoesNothing) {
    // The held search stays unanswered until releaseSearch, which gives the test a stable moment
    // to look at the busy row.
    link->holdSearch = true;
    tap(screen->searchRow());
    ASSERT_TRUE(runUntil([&] { return link->searchWaiting(); }));
    settle();
    EXPECT_TRUE(screen->searchRow()->isBusy());
    tap(screen->searchRow());
    // Two taps but one request: the tap made while busy never reached the link.
    EXPECT_EQ(link->calls.count(QStringLiteral("paired")), 1);
    link->releaseSearch();
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::processEvents();
        return !screen->searchRow()->isBusy();
    }));
}

TEST_F(PrinterScreenTest, AFailedSearchShowsWhyInAnErrorBar) {
    link->on = false;
    tap(screen->searchRow());
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::processEvents();
        return bar() != nullptr;
    }));
    EXPECT_EQ(bar()->text(), friendlyError(QStringLiteral("PRINTER_BT_OFF")));
    EXPECT_TRUE(bar()->isError());
    // A failed search is kept apart from an empty one, so the row that says nothing was found must
    // not appear.
    EXPECT_EQ(screen->noDevicesRow(), nullptr);
}

TEST_F(PrinterScreenTest, ChoosingA4KeepsTheBluetoothKind) {
    tap(screen->optionRow(PrinterSettings::kBluetooth));
    // Segment 2 is the one stored as "a4". Changing the paper must leave the printer kind saved
    // just before as it was.
    QTest::mouseClick(screen->paperChoice()->segment(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.paper"))), QStringLiteral("a4"));
    EXPECT_EQ(screen->paperChoice()->selected(), 2);
    EXPECT_EQ(checkedOptions(), QStringList{PrinterSettings::kBluetooth});
}

TEST_F(PrinterScreenTest, TheTestPrintRunsOnceAtATimeAndOffersTheSystemPrinterWhenItFails) {
    link->devices = {kMtp};
    tap(screen->searchRow());
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::processEvents();
        return screen->deviceRows().size() == 1;
    }));
    tap(screen->deviceRows()[0]);
    // Set only after the device is chosen, so the hang affects the test print alone and keeps it
    // running while the button is checked.
    link->connect = FakePrinterLink::Connect::Hang;
    QTest::mouseClick(screen->testButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return link->calls.contains(QStringLiteral("connect ") + kMtp.address); }));
    settle();
    EXPECT_FALSE(screen->testButton()->isEnabledButton());
    // This click lands on a disabled button. Its effect is checked further down by counting
    // connections once the attempt has ended.
    QTest::mouseClick(screen->testButton(), Qt::LeftButton);
    // The test clock jumps 15 seconds, which ends the hanging connection without a real wait.
    clock.advance(Millis(15000));
    ASSERT_TRUE(runUntil([&] {
        QCoreApplication::processEvents();
        return bar() != nullptr && screen->testButton()->isEnabledButton();
    }));
    EXPECT_EQ(link->calls.count(QStringLiteral("connect ") + kMtp.address), 1);
    EXPECT_EQ(bar()->text(), friendlyError(QStringLiteral("PRINTER_NOT_CONNECTED")));
    ASSERT_NE(bar()->actionButton(), nullptr);
    QTest::mouseClick(bar()->actionButton(), Qt::LeftButton);
    // The bar's action sends the same test print to the system dialog, seen as exactly one job
    // there.
    ASSERT_TRUE(runUntil([&] { return dialog->jobs.size() == 1; }));
}
