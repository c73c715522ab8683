/*
 * Exercises the export flow without its screen: a test sets kind and format, runs exportNow and
 * looks at the outcome and at the files the share sheet kept. The choices depend on the member's
 * role, and the kind decides whether a period and a format are offered. An export ends as shared,
 * failed or ignored, and the busy flag holds from its start to its end. Faults that hang, together
 * with a clock moved by hand, show what happens while an export is under way.
 */
#include "exports_fixture.h"

#include "core/notifications/share_file.h"
#include "features/exports/data/export_flow.h"
#include "support/keeping_share_sheet.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

class ExportFlowTest : public ExportsTest {
protected:
    std::unique_ptr<ExportFlow> flow;
    std::shared_ptr<KeepingShareSheet> sheet = std::make_shared<KeepingShareSheet>();

    void SetUp() override {
        ExportsTest::SetUp();
        // The flow needs the container the base class sets up. The flush lets pending updates
        // through, so that tests read settled choices.
        flow = std::make_unique<ExportFlow>(*container);
        container->flush();
    }
    void TearDown() override {
        // The flow was built on the container, so it goes before the base class takes that down.
        flow.reset();
        ExportsTest::TearDown();
    }

    ExportOutcome exportNow() { return await(flow->exportNow(sheet), 60s); }
};

TEST_F(ExportFlowTest, AnAdministratorStartsWithTheSalesOfThisMonthInExcel) {
    EXPECT_EQ(flow->kind(), ExportKind::sales);
    EXPECT_EQ(flow->format(), ExportFormat::xlsx);
    EXPECT_EQ(flow->period(), Period::month(QDate(2026, 12, 15)));
    EXPECT_FALSE(flow->isBusy());
    EXPECT_EQ(flow->kinds(), exportKinds());
    EXPECT_TRUE(flow->showsPeriod());
    // Kind, period and format are the three steps; a kind without a period makes the format the
    // second.
    EXPECT_EQ(flow->formatStep(), 3);

    recordSale(kRice, "2", utc(2026, 12, 3));
    const ExportOutcome outcome = exportNow();
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::Shared);
    ASSERT_EQ(sheet->shared.size(), 1);
    const KeepingShareSheet::Shared& file = sheet->shared[0];
    EXPECT_EQ(QFileInfo(file.path).fileName(), u("Ventas diciembre 2026.xlsx"));
    EXPECT_EQ(file.mime, u("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_EQ(file.subject, u("Ventas · Diciembre 2026"));
    // An xlsx file is a zip package, and those begin with the letters PK.
    EXPECT_TRUE(file.bytes.startsWith("PK"));
    // Written where only this user can read it, in a folder of this run's own: never a name others can
    // predict in the shared temporary folder.
    const QFileInfo folder(QFileInfo(file.path).absolutePath());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(folder.fileName().startsWith(u("verallo-share-")));
    // Masking with the six group and other flags must leave nothing; the owner's own permissions
    // are not looked at.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                      QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(ExportFlowTest, ASellerChoosesAmongSalesAndProductsOnly) {
    flow->setKind(ExportKind::ipv);
    becomeSeller();
    // Lets the change of role reach the flow before its kind is read.
    container->flush();
    // What an administrator had chosen does not stay for a seller.
    EXPECT_EQ(flow->kind(), ExportKind::sales);
    EXPECT_EQ(flow->kinds(), QList<ExportKind>({ExportKind::sales, ExportKind::products}));
    flow->setKind(ExportKind::report);
    // A kind outside the seller's list is ignored and the current one stays.
    EXPECT_EQ(flow->kind(), ExportKind::sales);
    flow->setKind(ExportKind::products);
    EXPECT_FALSE(flow->showsPeriod());
    EXPECT_EQ(flow->formatStep(), 2);
}

TEST_F(ExportFlowTest, TheReportIsAPdfAndTheFormatChosenBeforeStays) {
    flow->setFormat(ExportFormat::csv);
    flow->setKind(ExportKind::report);
    EXPECT_FALSE(flow->offersFormats());
    EXPECT_EQ(exportNow().kind, ExportOutcome::Kind::Shared);
    ASSERT_EQ(sheet->shared.size(), 1);
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), u("Estadísticas mensuales diciembre 2026.pdf"));
    EXPECT_EQ(sheet->shared[0].mime, u("application/pdf"));
    EXPECT_TRUE(sheet->shared[0].bytes.startsWith("%PDF"));
    EXPECT_EQ(sheet->shared[0].subject, u("Reporte · Diciembre 2026"));

    flow->setKind(ExportKind::sales);
    EXPECT_TRUE(flow->offersFormats());
    // The report went out as a PDF without overwriting the stored csv choice, which applies again
    // as soon as the kind allows it.
    EXPECT_EQ(flow->format(), ExportFormat::csv);
    EXPECT_EQ(exportNow().kind, ExportOutcome::Kind::Shared);
    ASSERT_EQ(sheet->shared.size(), 2);
    EXPECT_EQ(QFileInfo(sheet->shared[1].path).fileName(), u("Ventas diciembre 2026.csv"));
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding and show
    // accents correctly.
    EXPECT_TRUE(sheet->shared[1].bytes.startsWith("\xEF\xBB\xBF"));
}

TEST_F(ExportFlowTest, ProductsAreNamedAfterThisMonthAndDatedToday) {
    flow->setKind(ExportKind::products);
    flow->setFormat(ExportFormat::pdf);
    EXPECT_EQ(exportNow().kind, ExportOutcome::Kind::Shared);
    ASSERT_EQ(sheet->shared.size(), 1);
    EXPECT_EQ(QFileInfo(sheet->shared[0].path).fileName(), u("Productos del negocio diciembre 2026.pdf"));
    // Products have no period, so the subject gives the day they were read, while the file name
    // still carries the current month.
    EXPECT_EQ(sheet->shared[0].subject, u("Productos · al 15/12/2026"));
}

TEST_F(ExportFlowTest, AnyFailureIsTheOneMessageAndTheFlowIsReadyAgain) {
    goOffline();
    flow->setKind(ExportKind::inventory);
    const ExportOutcome offline = exportNow();
    EXPECT_EQ(offline.kind, ExportOutcome::Kind::Failed);
    EXPECT_EQ(offline.message, kExportFailed);
    EXPECT_TRUE(sheet->shared.isEmpty());
    EXPECT_FALSE(flow->isBusy());

    // Back online, a share sheet that cannot open is a failure too.
    backend.clearFaults();
    // The connection is back, so the failure can only come from handing the finished file to a
    // null sheet.
    EXPECT_EQ(await(flow->exportNow(nullptr), 60s).message, kExportFailed);
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(ExportFlowTest, OneExportAtATime) {
    backend.addFault("GET", "/rest/v1/sales", Fault::hanging());
    auto first = SharedFuture<ExportOutcome>::start(flow->exportNow(sheet));
    // Wait until the first export is stuck in its read; before that, the calls below would not
    // meet a running export.
    ASSERT_TRUE(runUntil([&] { return backend.count("GET", "/rest/v1/sales") == 1; }));
    EXPECT_TRUE(flow->isBusy());
    // Ignored comes back at once although the first export is still hanging, so it needs no long
    // limit.
    EXPECT_EQ(await(flow->exportNow(sheet)).kind, ExportOutcome::Kind::Ignored);
    // The choices still change; they are for the next export.
    flow->setKind(ExportKind::products);
    EXPECT_EQ(flow->kind(), ExportKind::products);
    // The page read gives up after its 30 s.
    clock.advance(std::chrono::seconds(31));
    ASSERT_TRUE(runUntil([&] { return first.isReady(); }, 60s));
    EXPECT_EQ(first.result().kind, ExportOutcome::Kind::Failed);
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(ExportFlowTest, AnExportWhoseFlowWentEndsWithoutIt) {
    backend.addFault("GET", "/rest/v1/sales", Fault::hanging());
    auto running = SharedFuture<ExportOutcome>::start(flow->exportNow(sheet));
    ASSERT_TRUE(runUntil([&] { return backend.count("GET", "/rest/v1/sales") == 1; }));
    // The export is still waiting for its page at this point. When it resumes it must not touch
    // the destroyed flow, and whoever awaits it must still get an outcome.
    flow.reset();
    clock.advance(std::chrono::seconds(31));
    ASSERT_TRUE(runUntil([&] { return running.isReady(); }, 60s));
    EXPECT_EQ(running.result().kind, ExportOutcome::Kind::Failed);
    EXPECT_TRUE(sheet->shared.isEmpty());
}

} // namespace
