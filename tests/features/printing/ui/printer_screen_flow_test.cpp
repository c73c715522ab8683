/*
 * Drives the logic behind the printer screen without a window: choosing kind, paper and device,
 * searching for paired printers and running a test print. Choices go to the store and come back
 * through the providers, so tests call settle() after choosing and before reading settings(). To
 * overlap two calls, a test starts both as shared futures while the fake link holds the first one
 * open.
 */
#include "../printing_fixture.h"

#include "features/printing/ui/printer_screen_flow.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class PrinterScreenFlowTest : public PrintingTest {
public:
    // Loads what the screen watches, as the screen would.
    void settle() {
        // Both are needed, because the effective kind depends on the saved settings and on whether
        // the device has a built-in printer.
        await(container->readFuture(printerSettingsProvider).task());
        await(container->readFuture(integratedPrinterProvider).task());
    }

    // Bound to the container the fixture starts with; a test that replaces the container builds a
    // flow of its own.
    PrinterScreenFlow flow{*container};
};

} // namespace

TEST_F(PrinterScreenFlowTest, BeforeAnythingLoadsTheDefaultsShow) {
    // There is no settle() before these checks: the getters must have an answer while the
    // providers are still loading. The devices are unset at this point, which differs from an
    // empty list.
    EXPECT_EQ(flow.settings(), PrinterSettings{});
    EXPECT_EQ(flow.effectiveKind(), PrinterSettings::kSystem);
    EXPECT_FALSE(flow.integratedAvailable());
    EXPECT_FALSE(flow.devices());
    EXPECT_FALSE(flow.isSearching());
    EXPECT_FALSE(flow.isTesting());
}

TEST_F(PrinterScreenFlowTest, WithNothingSavedTheBuiltInPrinterWouldBeTheEffectiveKind) {
    // Overrides are given when a container is built, so adding one means building a new container.
    container = std::make_unique<ProviderContainer>([this] {
        auto list = overrides();
        list.push_back(integratedPrinterProvider.overrideWithValue(true));
        return list;
    }());
    PrinterScreenFlow withTerminal(*container);
    settle();
    EXPECT_EQ(withTerminal.effectiveKind(), PrinterSettings::kIntegrated);
    // Saving the system printer is not the same as saving nothing: an explicit choice wins over
    // the built-in printer.
    await(withTerminal.chooseKind(PrinterSettings::kSystem));
    settle();
    EXPECT_EQ(withTerminal.effectiveKind(), PrinterSettings::kSystem);
}

TEST_F(PrinterScreenFlowTest, ASecondSearchJoinsTheOneThatRuns) {
    link->devices = {kMtp, kNameless};
    link->holdSearch = true;
    int changes = 0;
    QObject::connect(&flow, &PrinterScreenFlow::changed, [&] { ++changes; });
    auto first = SharedFuture<std::optional<QString>>::start(flow.search());
    // The second search starts only once the first is waiting inside the link, so the two really
    // overlap.
    ASSERT_TRUE(runUntil([&] { return link->searchWaiting(); }));
    auto second = SharedFuture<std::optional<QString>>::start(flow.search());
    EXPECT_TRUE(flow.isSearching());
    link->releaseSearch();
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(first.result(), std::nullopt);
    EXPECT_EQ(second.result(), std::nullopt);
    EXPECT_EQ(link->calls.count(QStringLiteral("paired")), 1);
    EXPECT_FALSE(flow.isSearching());
    EXPECT_EQ(flow.devices(), (QList<PrinterDevice>{kMtp, kNameless}));
    // Two signals for both searches together: the one that joins adds none.
    EXPECT_EQ(changes, 2);
}

TEST_F(PrinterScreenFlowTest, AFailedSearchKeepsTheDevicesFoundBeforeAndSaysWhy) {
    link->devices = {kMtp};
    // Fills the list that the failures below must leave alone.
    EXPECT_EQ(await(flow.search()), std::nullopt);
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* code;
    } cases[] = {
        {"radio off", [this] { link->on = false; }, "PRINTER_BT_OFF"},
        {"no permission", [this] { link->permission = false; }, "PRINTER_BT_PERMISSION"},
        {"anything else", [this] { link->searchThrows = true; }, "PRINTER_FAILED"},
    };
    // The link is reset in place because the container holds the same shared object, which a new
    // pointer would not reach. The reset also empties the link's devices, so the printer still
    // listed after each failure can only come from the first search.
    for (const auto& c : cases) {
        *link = FakePrinterLink();
        c.arrange();
        const auto failure = await(flow.search());
        ASSERT_TRUE(failure) << c.name;
        EXPECT_TRUE(failure->contains(QString::fromLatin1(c.code)))
            << c.name << ": " << failure->toStdString();
        EXPECT_EQ(flow.devices(), QList<PrinterDevice>{kMtp}) << c.name;
        EXPECT_FALSE(flow.isSearching());
    }
}

TEST_F(PrinterScreenFlowTest, ASecondTestPrintJoinsTheOneThatRuns) {
    await(savePrinter(*container, {.kind = PrinterSettings::kBluetooth, .mac = kMtp.address}));
    link->connect = FakePrinterLink::Connect::Hang;
    auto first = SharedFuture<TestPrint>::start(flow.test());
    // Waits until the first test print hangs in its connection, so the second call finds it
    // running.
    ASSERT_TRUE(runUntil([&] { return link->calls.contains(QStringLiteral("connect ") + kMtp.address); }));
    auto second = SharedFuture<TestPrint>::start(flow.test());
    EXPECT_TRUE(flow.isTesting());
    // Fifteen seconds on the fake clock are enough to end the hanging connection, which is then
    // reported as a printer that is not connected.
    clock.advance(Millis(15000));
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_FALSE(flow.isTesting());
    EXPECT_EQ(link->calls.count(QStringLiteral("connect ") + kMtp.address), 1);
    const TestPrint print = first.result();
    EXPECT_TRUE(print.outcome.error->contains(QStringLiteral("PRINTER_NOT_CONNECTED")));
    EXPECT_TRUE(print.outcome.offerSystem);
    // Nobody is signed in, so the receipt carries the app's own name.
    EXPECT_EQ(print.receipt.shopName.toStdString(), "Verallo");
    // Both callers get the receipt of the one print that ran.
    EXPECT_EQ(second.result().receipt, print.receipt);
}

TEST_F(PrinterScreenFlowTest, TheTestPrintCarriesTheBusinessName) {
    membership = Membership(QStringLiteral("America/Havana"), QStringLiteral("b-1"),
                            QStringLiteral("Bodega El Sol"), QStringLiteral("admin"));
    // overrides() passes on the membership it finds when called, so the container is rebuilt after
    // the membership is set.
    container = std::make_unique<ProviderContainer>(overrides());
    PrinterScreenFlow signedIn(*container);
    await(container->readFuture(membershipProvider).task());
    const TestPrint print = await(signedIn.test());
    EXPECT_TRUE(print.outcome.printed());
    EXPECT_EQ(print.receipt.shopName.toStdString(), "Bodega El Sol");
    ASSERT_EQ(dialog->jobs.size(), 1);
    EXPECT_EQ(dialog->jobs.first().name.toStdString(), "comprobante-venta");
}

TEST_F(PrinterScreenFlowTest, ChoosingADeviceSavesItUnderItsNameOrItsAddress) {
    settle();
    await(flow.choosePaper(QStringLiteral("80")));
    await(flow.chooseDevice(kNameless));
    settle();
    // A printer without a name is saved with its address in place of the name. Choosing a device
    // also switches the kind to Bluetooth and keeps the paper chosen before.
    EXPECT_EQ(flow.settings(), (PrinterSettings{PrinterSettings::kBluetooth, kNameless.address,
                                                kNameless.address, QStringLiteral("80"), false}));
    EXPECT_TRUE(flow.isChosen(kNameless));
    EXPECT_FALSE(flow.isChosen(kMtp));
    await(flow.chooseDevice(kMtp));
    // Only the kind changes here; address, name and paper must come through unchanged.
    await(flow.chooseKind(PrinterSettings::kSystem));
    settle();
    EXPECT_EQ(flow.settings(), (PrinterSettings{PrinterSettings::kSystem, kMtp.address, kMtp.name,
                                                QStringLiteral("80"), false}));
    // The device stays saved, but it is not the printer in use.
    EXPECT_FALSE(flow.isChosen(kMtp));
}
