/*
 * Checks what the user sees when a receipt is printed from a page: nothing on success, a message
 * bar on failure, and a button for the system printer when Bluetooth failed. A test saves a
 * printer or keeps the default, makes the fake link or dialog fail, prints, and looks at the
 * page's current bar. Bar lifetimes and the connection limit follow the fake clock, so tests
 * advance it instead of waiting.
 */
#include "../printing_fixture.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "features/printing/data/bluetooth_printer.h"
#include "features/printing/ui/print_receipt.h"

#include <QPushButton>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

class PrintReceiptTest : public PrintingTest {
public:
    PrintReceiptTest() {
        window.resize(480, 640);
        window.show();
    }

    // Null means either that the page has no bar manager or that no bar is showing.
    MessageBar* bar() {
        auto* manager = MessageBarManager::forContext(&window);
        return manager ? manager->current() : nullptr;
    }

    void printNow() { await(printReceipt(&window, *container, testReceipt(QStringLiteral("Bodega")))); }

    QWidget window;
};

} // namespace

TEST_F(PrintReceiptTest, APrintedReceiptShowsNothing) {
    await(savePrinter(*container, {.kind = QStringLiteral("bluetooth"), .mac = QStringLiteral("AA")}));
    printNow();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(link->written.size(), 1);
}

TEST_F(PrintReceiptTest, ABluetoothFailureOffersTheSystemPrinterUntilTheUserActs) {
    await(savePrinter(
        *container,
        {.kind = QStringLiteral("bluetooth"), .mac = QStringLiteral("AA"), .paper = QStringLiteral("a4")}));
    await(container->readFuture(printerSettingsProvider).task());
    link->on = false;
    printNow();
    MessageBar* shown = bar();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), friendlyError(QStringLiteral("PRINTER_BT_OFF")));
    ASSERT_NE(shown->actionButton(), nullptr);
    EXPECT_EQ(shown->actionButton()->text().toStdString(), "Usar sistema");
    // A bar that offers an action does not time out: after a minute the same one is still there.
    clock.advance(Millis(60'000));
    ASSERT_EQ(bar(), shown);

    QTest::mouseClick(shown->actionButton(), Qt::LeftButton);
    EXPECT_EQ(bar(), nullptr);
    // The click closes the bar at once but only starts the print, so the event loop has to run
    // until the job arrives.
    ASSERT_TRUE(runUntil([&] { return dialog->jobs.size() == 1; }));
    // The page size further down is in points: 210 mm / 25.4 x 72 = 595.28, and 297 mm gives
    // 841.89.
    EXPECT_EQ(dialog->jobs.first().name.toStdString(), "comprobante-venta");
    // The paper chosen before the print began: A4.
    EXPECT_TRUE(dialog->jobs.first().pdf.contains("/MediaBox [0 0 595.275591 841.889764]"));
}

TEST_F(PrintReceiptTest, AFailingSystemPrinterIsNotOfferedAgainAndItsBarClosesAfterFourSeconds) {
    // No printer is saved, so the receipt goes to the system dialog, which throws.
    dialog->fail = true;
    printNow();
    MessageBar* shown = bar();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), friendlyError(QStringLiteral("PRINTER_FAILED")));
    EXPECT_EQ(shown->actionButton(), nullptr);
    EXPECT_EQ(shown->closeButton(), nullptr);
    clock.advance(Millis(3999));
    EXPECT_EQ(bar(), shown);
    clock.advance(Millis(1));
    EXPECT_EQ(bar(), nullptr);
}

TEST_F(PrintReceiptTest, ASecondFailureOnTheSystemPrinterIsOnlyLogged) {
    await(savePrinter(*container, {.kind = QStringLiteral("bluetooth"), .mac = QStringLiteral("AA")}));
    link->connect = FakePrinterLink::Connect::Refuse;
    printNow();
    ASSERT_NE(bar(), nullptr);
    dialog->fail = true;
    QTest::mouseClick(bar()->actionButton(), Qt::LeftButton);
    // A failure that is only logged leaves nothing to wait for, so a few turns of the event loop
    // let it finish before the check.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(bar(), nullptr);
}

TEST_F(PrintReceiptTest, APageClosedWhilePrintingIsLeftAlone) {
    await(savePrinter(*container, {.kind = QStringLiteral("bluetooth"), .mac = QStringLiteral("AA")}));
    link->connect = FakePrinterLink::Connect::Hang;
    auto page = std::make_unique<QWidget>();
    page->show();
    // Started without waiting for it, so that the page can be destroyed while the connection
    // hangs.
    auto printing =
        SharedFuture<void>::start(printReceipt(page.get(), *container, testReceipt(QStringLiteral("B"))));
    ASSERT_TRUE(runUntil([&] { return link->calls.contains(QStringLiteral("connect AA")); }));
    page.reset();
    // Reaching the limit ends the hanging attempt; the print then has to finish without touching
    // the destroyed page.
    clock.advance(BluetoothPrinter::kConnectLimit);
    ASSERT_TRUE(runUntil([&] { return printing.isReady(); }));
    EXPECT_FALSE(printing.hasError());
    EXPECT_TRUE(link->calls.contains(QStringLiteral("disconnect")));
    // With no page nothing is printed: the one permission request counted below comes from the
    // first print.
    await(printReceipt(nullptr, *container, testReceipt(QStringLiteral("B"))));
    EXPECT_EQ(link->calls.count(QStringLiteral("permission")), 1);
}
