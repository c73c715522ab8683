/*
 * Checks how printer settings are read from stored values and how a partial save changes them. The
 * tests either save through savePrinter or write a raw value with store, then read the result back
 * through printerSettingsProvider, and from the database itself where the stored text matters. A
 * raw write is followed by an invalidate before the next read, while reads after savePrinter go
 * without one.
 */
#include "../printing_fixture.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class PrinterSettingsTest : public PrintingTest {
protected:
    PrinterSettings settings() { return await(container->readFuture(printerSettingsProvider).task()); }
};

} // namespace

TEST_F(PrinterSettingsTest, NothingStoredGivesNoKindPaper58AndAutoOff) {
    EXPECT_EQ(settings(), PrinterSettings{});
    EXPECT_EQ(settings().paper.toStdString(), "58");
}

TEST_F(PrinterSettingsTest, OnlyAStoredOneTurnsAutomaticPrintingOn) {
    for (const auto& [stored, on] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"0", false}, {"true", false}, {"", false}, {"yes", false}}) {
        // The raw write goes around savePrinter, so the provider is invalidated to have the
        // settings built again from the new text.
        store(QStringLiteral("printer.auto"), QString::fromLatin1(stored));
        container->invalidate(printerSettingsProvider);
        EXPECT_EQ(settings().autoPrint, on) << stored;
    }
}

TEST_F(PrinterSettingsTest, SavingOnlyThePaperLeavesEverythingElse) {
    await(savePrinter(*container, {.kind = QStringLiteral("bluetooth"),
                                   .mac = QStringLiteral("00:11:22:33:44:55"),
                                   .name = QStringLiteral("MTP-II"),
                                   .autoPrint = true}));
    EXPECT_EQ(settings(), (PrinterSettings{QStringLiteral("bluetooth"), QStringLiteral("00:11:22:33:44:55"),
                                           QStringLiteral("MTP-II"), QStringLiteral("58"), true}));

    // A field left unset in the change means keep, not clear: kind, mac, name and autoPrint come
    // through from the first save.
    await(savePrinter(*container, {.paper = QStringLiteral("a4")}));
    EXPECT_EQ(settings(), (PrinterSettings{QStringLiteral("bluetooth"), QStringLiteral("00:11:22:33:44:55"),
                                           QStringLiteral("MTP-II"), QStringLiteral("a4"), true}));
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.auto"))), QStringLiteral("1"));

    // An explicit false differs from an unset autoPrint: it overwrites the stored "1" with "0",
    // where the paper save above left it alone.
    await(savePrinter(*container, {.autoPrint = false}));
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.auto"))), QStringLiteral("0"));
    EXPECT_EQ(await(database->getValue(QStringLiteral("printer.kind"))), QStringLiteral("bluetooth"));
}

TEST_F(PrinterSettingsTest, ASaveIsSeenByWhoeverWatchesTheSettings) {
    EXPECT_EQ(settings().kind, std::nullopt);
    int heard = 0;
    auto subscription = container->listen(printerSettingsProvider, [&heard](const auto& value) {
        // hasValue comes first because the listener may be called with a state that holds no
        // settings yet.
        if (value.hasValue() && value.valueOrNull()->kind == QStringLiteral("system"))
            ++heard;
    });
    await(savePrinter(*container, {.kind = QStringLiteral("system")}));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return heard == 1;
    }));
}
