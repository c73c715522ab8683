/*
 * Runs receipts through printer selection and attemptPrint against fakes for the Bluetooth link,
 * the system print dialog and the built-in printer channel, which record what they were asked to
 * do. A test saves settings with choose, which decide the printer that currentPrinter returns,
 * then calls print and checks the PrintOutcome beside the record kept by the fake. Time comes from
 * a fake clock, so waiting out a timeout costs no real seconds. Settings and faults have to be in
 * place before the print starts.
 */
#include "../printing_fixture.h"

#include "app/errors/friendly_error.h"
#include "core/errors.h"
#include "features/printing/data/bluetooth_printer.h"
#include "features/printing/data/integrated_printer.h"
#include "features/printing/data/system_printer.h"
#include "features/printing/data/ticket.h"

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kMac = QStringLiteral("00:11:22:33:44:55");

// The fixed number 37 gives the system print job a predictable name, "comprobante-37". Each call
// builds a fresh receipt, so a test can work out the expected ticket from another sale().
Receipt sale() {
    Receipt receipt = testReceipt(QStringLiteral("Bodega El Sol"));
    receipt.number = 37;
    return receipt;
}

// The helpers are public because the failure table calls choose through a PrintersTest&. A test
// body belongs to a class derived from the fixture, and C++ doesn't let it use protected members
// through a reference to the base type.
class PrintersTest : public PrintingTest {
public:
    void choose(PrinterChange change) { await(savePrinter(*container, std::move(change))); }

    std::shared_ptr<ReceiptPrinter> current() { return await(currentPrinter(*container)); }

    // Starts a print and drives it to its end, moving the fake clock along while the print waits on it.
    PrintOutcome print(Receipt receipt = sale()) {
        auto outcome = SharedFuture<PrintOutcome>::start(attemptPrint(*container, std::move(receipt)));
        EXPECT_TRUE(runUntil([&] {
            // The clock jumps straight to the next timer instead of moving in fixed steps, so
            // elapsed fake time can be compared exactly. It stays put once the outcome is ready or
            // when no timer is pending.
            if (!outcome.isReady() && clock.pendingTimers() > 0)
                clock.advance(Millis(clock.msUntilNextTimer()));
            return outcome.isReady();
        }));
        return outcome.result();
    }

    // Paper is left unset here, so whatever was stored before stays in force.
    void chooseBluetooth() { choose({.kind = QStringLiteral("bluetooth"), .mac = kMac}); }
};

} // namespace

TEST_F(PrintersTest, TheCurrentPrinterFollowsTheSettings) {
    struct Case {
        const char* name;
        PrinterChange change;
        ReceiptPrinter::Kind kind;
        int paperMm;       // Bluetooth
        const char* paper; // system
    };
    // The cases run in order on one set of stored settings and each change adds to the ones
    // before. "bluetooth on a4" sets the paper alone and relies on the kind and mac of the case
    // above it, and "unknown kind" still expects the "a4" saved by "system on a4". Moving or
    // removing a case can therefore change what later ones should expect.
    const std::vector<Case> cases{
        {"nothing saved", {}, ReceiptPrinter::Kind::System, 0, "58"},
        {"bluetooth without address",
         {.kind = QStringLiteral("bluetooth"), .paper = QStringLiteral("80")},
         ReceiptPrinter::Kind::System,
         0,
         "80"},
        {"bluetooth on 58",
         {.kind = QStringLiteral("bluetooth"), .mac = kMac, .paper = QStringLiteral("58")},
         ReceiptPrinter::Kind::Bluetooth,
         58,
         ""},
        {"bluetooth on a4", {.paper = QStringLiteral("a4")}, ReceiptPrinter::Kind::Bluetooth, 80, ""},
        {"bluetooth on 80", {.paper = QStringLiteral("80")}, ReceiptPrinter::Kind::Bluetooth, 80, ""},
        {"system on a4",
         {.kind = QStringLiteral("system"), .paper = QStringLiteral("a4")},
         ReceiptPrinter::Kind::System,
         0,
         "a4"},
        {"integrated", {.kind = QStringLiteral("integrated")}, ReceiptPrinter::Kind::Integrated, 0, ""},
        {"unknown kind", {.kind = QStringLiteral("laser")}, ReceiptPrinter::Kind::System, 0, "a4"},
    };
    for (const Case& c : cases) {
        choose(c.change);
        const auto printer = current();
        // The kind has to be asserted before the casts below: static_cast does no check of its
        // own, and a wrong type would be undefined behaviour instead of a failed test.
        ASSERT_EQ(printer->kind(), c.kind) << c.name;
        if (c.kind == ReceiptPrinter::Kind::Bluetooth) {
            // A Bluetooth ticket is 58 or 80 mm wide, so the stored "a4" becomes 80.
            EXPECT_EQ(static_cast<BluetoothPrinter&>(*printer).paperMm(), c.paperMm) << c.name;
            EXPECT_EQ(static_cast<BluetoothPrinter&>(*printer).mac(), kMac) << c.name;
        }
        if (c.kind == ReceiptPrinter::Kind::System)
            EXPECT_EQ(static_cast<SystemPrinter&>(*printer).paper().toStdString(), c.paper) << c.name;
    }
}

TEST_F(PrintersTest, WithNoKindChosenABuiltInPrinterWouldComeFirst) {
    // Nothing is saved in this test, the same settings that give the system printer in the table
    // above. Overriding integratedPrinterProvider to true is the one difference, so it alone
    // accounts for the other choice.
    container = std::make_unique<ProviderContainer>([this] {
        auto list = overrides();
        list.push_back(integratedPrinterProvider.overrideWithValue(true));
        return list;
    }());
    EXPECT_EQ(current()->kind(), ReceiptPrinter::Kind::Integrated);
}

TEST_F(PrintersTest, ThisDeviceHasNoBuiltInPrinter) {
    EXPECT_FALSE(IntegratedPrinter::available());
    EXPECT_FALSE(await(container->readFuture(integratedPrinterProvider).task()));
}

TEST_F(PrintersTest, ABluetoothTicketIsConnectedWrittenOnceAndDisconnected) {
    for (const auto& [paper, mm] :
         std::vector<std::pair<QString, int>>{{QStringLiteral("58"), 58}, {QStringLiteral("a4"), 80}}) {
        // The record is emptied on each pass so that the whole list of calls can be compared,
        // which also catches an extra or repeated call.
        link->calls.clear();
        link->written.clear();
        choose({.kind = QStringLiteral("bluetooth"), .mac = kMac, .paper = paper});
        const PrintOutcome outcome = print();
        EXPECT_TRUE(outcome.printed()) << outcome.error.value_or(QString()).toStdString();
        EXPECT_EQ(link->calls, (QStringList{"permission", "on", "connect " + kMac, "write", "disconnect"}));
        ASSERT_EQ(link->written.size(), 1);
        // The ticket must reach the link in one piece and byte for byte as escPosTicket builds it,
        // with "a4" laid out for 80 mm.
        EXPECT_EQ(link->written.first(), escPosTicket(ticketRows(sale()), mm));
    }
}

// An automatic print and a tap on "Imprimir" at the same moment: the second waits for the first to let the
// printer go, and both print.
TEST_F(PrintersTest, TwoPrintsAtOnceBothPrintOneAfterTheOther) {
    chooseBluetooth();
    // Holding the first connection open guarantees that the second print is started while the
    // first still has the printer.
    link->holdConnect = true;
    auto first = SharedFuture<PrintOutcome>::start(attemptPrint(*container, sale()));
    auto second = SharedFuture<PrintOutcome>::start(attemptPrint(*container, sale()));
    ASSERT_TRUE(runUntil([&] { return link->connectWaiting(); }));
    // The hold is lifted before the waiting connection is released, so that the second print's own
    // connect doesn't stop at it as well.
    link->holdConnect = false;
    link->releaseConnect();
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_TRUE(first.result().printed()) << first.result().error.value_or(QString()).toStdString();
    EXPECT_TRUE(second.result().printed()) << second.result().error.value_or(QString()).toStdString();
    const QStringList one{"permission", "on", "connect " + kMac, "write", "disconnect"};
    // Two complete sequences back to back prove that the prints didn't overlap. Had the second
    // begun early, its "permission" would stand before the first "disconnect".
    EXPECT_EQ(link->calls, one + one);
    EXPECT_EQ(link->written.size(), 2);
}

TEST_F(PrintersTest, APrinterThatNeverAnswersEndsAfter15SecondsAsNotConnectedAndIsDisconnected) {
    chooseBluetooth();
    link->connect = FakePrinterLink::Connect::Hang;
    const QDateTime start = clock.now();
    const PrintOutcome outcome = print();
    // This is fake time, moved by print() to the pending timer, so the limit is checked to the
    // millisecond: 15000.
    EXPECT_EQ(clock.now().toMSecsSinceEpoch() - start.toMSecsSinceEpoch(), 15000);
    ASSERT_FALSE(outcome.printed());
    EXPECT_TRUE(outcome.error->contains(QStringLiteral("PRINTER_NOT_CONNECTED")));
    EXPECT_TRUE(outcome.offerSystem);
    // The disconnect is expected although the connection was never made, so an attempt given up
    // halfway is still closed. No "write" may follow the timeout.
    EXPECT_EQ(link->calls, (QStringList{"permission", "on", "connect " + kMac, "disconnect"}));
    EXPECT_TRUE(link->written.isEmpty());
}

// Every way a print can fail, each with the code the user is told and whether the system printer is offered.
TEST_F(PrintersTest, NoFailureEverReportsSuccess) {
    struct Case {
        const char* name;
        // Runs after chooseBluetooth and before the print, so a case can break one fake or replace
        // the chosen kind.
        std::function<void(PrintersTest&)> arrange;
        const char* code;
        bool offerSystem;
        // Whether "disconnect" must appear among the link's calls. It is true as soon as a
        // connection has been tried, even one that was refused or threw. Permission and radio
        // failures come before that point, and the system and built-in printers leave the link
        // alone.
        bool disconnected;
    };
    const std::vector<Case> cases{
        {"no permission", [](PrintersTest& t) { t.link->permission = false; }, "PRINTER_BT_PERMISSION", true,
         false},
        {"radio off", [](PrintersTest& t) { t.link->on = false; }, "PRINTER_BT_OFF", true, false},
        {"refused", [](PrintersTest& t) { t.link->connect = FakePrinterLink::Connect::Refuse; },
         "PRINTER_NOT_CONNECTED", true, true},
        {"hangs", [](PrintersTest& t) { t.link->connect = FakePrinterLink::Connect::Hang; },
         "PRINTER_NOT_CONNECTED", true, true},
        {"link throws on connect", [](PrintersTest& t) { t.link->connect = FakePrinterLink::Connect::Throw; },
         "PRINTER_FAILED", true, true},
        {"write refused", [](PrintersTest& t) { t.link->writeAccepted = false; }, "PRINTER_WRITE", true,
         true},
        {"link throws on write", [](PrintersTest& t) { t.link->writeThrows = true; }, "PRINTER_FAILED", true,
         true},
        {"write refused, close fails",
         [](PrintersTest& t) {
             // With two faults at once the first must win: the failing disconnect may not replace
             // PRINTER_WRITE, which tells what happened to the ticket.
             t.link->writeAccepted = false;
             t.link->disconnectThrows = true;
         },
         "PRINTER_WRITE", true, true},
        {"system dialog fails",
         [](PrintersTest& t) {
             // The system printer is itself what failed here, so this is the one case in which
             // offerSystem is false.
             t.choose({.kind = QStringLiteral("system")});
             t.dialog->fail = true;
         },
         "PRINTER_FAILED", false, false},
        {"built-in printer out of paper",
         [](PrintersTest& t) {
             t.choose({.kind = QStringLiteral("integrated")});
             // The native message travels behind the code, giving "PRINTER_INTEGRATED sin papel",
             // so the cause isn't lost.
             t.channel->nativeFailure = QStringLiteral("sin papel");
         },
         "PRINTER_INTEGRATED sin papel", true, false},
        {"settings unreadable",
         [](PrintersTest& t) {
             t.container = std::make_unique<ProviderContainer>([&t] {
                 auto list = t.overrides();
                 list.push_back(
                     printerSettingsProvider.overrideWith([](Ref&) -> QCoro::Task<PrinterSettings> {
                         throw StateError(QStringLiteral("database is locked"));
                         // This line is not reached, but the co_return makes the lambda a
                         // coroutine. Without it the exception would leave the call itself instead
                         // of being delivered when the task is awaited.
                         co_return PrinterSettings{};
                     }));
                 return list;
             }());
         },
         "PRINTER_FAILED", true, false},
    };
    // Each pass puts the fakes back to their defaults, builds a new container and chooses
    // Bluetooth again, so neither a fault nor a kind such as "system" carries over into the next
    // case.
    for (const Case& c : cases) {
        *link = FakePrinterLink();
        dialog->fail = false;
        channel->nativeFailure.reset();
        container = std::make_unique<ProviderContainer>(overrides());
        chooseBluetooth();
        c.arrange(*this);
        const PrintOutcome outcome = print();
        ASSERT_FALSE(outcome.printed()) << c.name;
        EXPECT_TRUE(outcome.error->contains(QString::fromUtf8(c.code)))
            << c.name << ": " << outcome.error->toStdString();
        EXPECT_EQ(outcome.offerSystem, c.offerSystem) << c.name;
        EXPECT_EQ(link->calls.contains(QStringLiteral("disconnect")), c.disconnected) << c.name;
        // The message for the user must differ from the one friendlyError gives for an empty
        // error, so a code that it treats like no error at all fails here.
        EXPECT_NE(friendlyError(*outcome.error), friendlyError(QString())) << c.name;
    }
}

TEST_F(PrintersTest, TheSystemPrinterGetsTheReceiptPdfUnderTheSaleNumber) {
    choose({.kind = QStringLiteral("system"), .paper = QStringLiteral("80")});
    EXPECT_TRUE(print().printed());
    Receipt unsent = sale();
    // A sale without a number still needs a job name, and falls back to "comprobante-venta".
    unsent.number.reset();
    EXPECT_TRUE(print(unsent).printed());
    ASSERT_EQ(dialog->jobs.size(), 2);
    EXPECT_EQ(dialog->jobs[0].name.toStdString(), "comprobante-37");
    EXPECT_EQ(dialog->jobs[1].name.toStdString(), "comprobante-venta");
    EXPECT_TRUE(dialog->jobs[0].pdf.startsWith("%PDF-"));
}

TEST_F(PrintersTest, TheBuiltInPrinterAlwaysGets32ColumnsAndTheRows) {
    choose({.kind = QStringLiteral("integrated"), .paper = QStringLiteral("80")});
    EXPECT_TRUE(print().printed());
    ASSERT_EQ(channel->calls.size(), 1);
    const QVariantMap call = channel->calls.first();
    EXPECT_EQ(call.value(QStringLiteral("method")).toString().toStdString(), "print");
    // The width stays at 32 although "80" was saved just above: the paper setting has no effect on
    // this printer.
    EXPECT_EQ(call.value(QStringLiteral("width")).toInt(), 32);
    const QVariantList rows = call.value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), ticketRows(sale()).size());
    const QVariantMap shop = rows.first().toMap();
    EXPECT_EQ(shop.value(QStringLiteral("left")).toString().toStdString(), "Bodega El Sol");
    EXPECT_TRUE(shop.value(QStringLiteral("right")).isNull());
    EXPECT_TRUE(shop.value(QStringLiteral("big")).toBool());
    // Index 9 follows from the receipt: shop, title and time at 0 to 2, a rule at 3, two rows for
    // each of the two items at 4 to 7, and another rule at 8. Adding a line to testReceipt moves
    // the total.
    const QVariantMap total = rows.at(9).toMap();
    EXPECT_EQ(total.value(QStringLiteral("left")).toString().toStdString(), "TOTAL");
    EXPECT_EQ(total.value(QStringLiteral("right")).toString().toStdString(), "620 CUP");
    EXPECT_TRUE(rows.at(3).toMap().value(QStringLiteral("rule")).toBool());
}

TEST_F(PrintersTest, OnTheDesktopTheBuiltInPrinterFailsAsAPlainPrintingFailure) {
    container = std::make_unique<ProviderContainer>(overrides(false));
    choose({.kind = QStringLiteral("integrated")});
    const PrintOutcome outcome = print();
    // The error is compared whole, unlike the contains check in the failure table, so no detail
    // may follow the code here.
    EXPECT_EQ(outcome.error, QStringLiteral("PRINTER_FAILED"));
    EXPECT_TRUE(outcome.offerSystem);
}

TEST_F(PrintersTest, TheOutcomeKeepsThePaperLoadedWhenThePrintBegan) {
    EXPECT_EQ(print().paper.toStdString(), "58");
    // No mac is given, so this print goes to the system printer, as in "bluetooth without
    // address". What counts is that the outcome carries the new paper.
    choose({.kind = QStringLiteral("bluetooth"), .paper = QStringLiteral("80")});
    // Waits for the settings to load again, so that "80" is in place before the next print begins.
    await(container->readFuture(printerSettingsProvider).task());
    EXPECT_EQ(print().paper.toStdString(), "80");
}

TEST_F(PrintersTest, TheTestReceipt) {
    const Receipt receipt = testReceipt(QStringLiteral("Mi tienda"));
    EXPECT_EQ(receipt.title().toStdString(), "Venta (pendiente de sincronizar)");
    EXPECT_EQ(receipt.lines.size(), 2);
    EXPECT_EQ(receipt.lines[1].name.toStdString(), "Piña colada (ÁÉÍÓÚ ñÑ ¿¡)");
    EXPECT_EQ(receipt.lines[1].total, Decimal(500));
    EXPECT_EQ(receipt.total, Decimal(620));
    EXPECT_EQ(receipt.change, QStringLiteral("380 CUP"));
    EXPECT_FALSE(receipt.rateNote());
    EXPECT_FALSE(receipt.discount);
    // Every letter of the sample prints as one byte of the code page.
    const QByteArray ticket = escPosTicket(ticketRows(receipt), 58);
    // The check works because the receipt has no plain question mark of its own; its "¿" is a
    // different character.
    EXPECT_FALSE(ticket.contains("?"));
}

TEST_F(PrintersTest, PairedPrintersNeedThePermissionAndTheRadio) {
    // A device without a name has to stay in the list, since its address is enough to identify it.
    link->devices = {{QStringLiteral("MTP-II"), kMac}, {QString(), QStringLiteral("AA:BB:CC:DD:EE:FF")}};
    EXPECT_EQ(await(pairedPrinters(*container)), link->devices);
    link->on = false;
    // The inner catch checks the message and then rethrows, because EXPECT_THROW has to see the
    // exception to check its type.
    EXPECT_THROW(
        {
            try {
                await(pairedPrinters(*container));
            } catch (const StateError& error) {
                EXPECT_EQ(error.message().toStdString(), "PRINTER_BT_OFF");
                throw;
            }
        },
        StateError);
    // The radio is still off at this point, so getting the permission code shows that permission
    // is checked first.
    link->permission = false;
    try {
        await(pairedPrinters(*container));
        ADD_FAILURE() << "searched without the permission";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message().toStdString(), "PRINTER_BT_PERMISSION");
    }
}
