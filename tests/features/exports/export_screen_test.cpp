/*
 * Drives the export screen as it works on a desktop: choose a kind, perhaps a period and a format,
 * then save to a path the user gives and show the saved copy. The save dialog and the share sheet
 * are replaced by objects that answer and record, so that no system window opens. The rows and
 * step numbers follow the role and the chosen kind, and the button shows the progress. Exports run
 * while the tests poll, and the outcome is read from the message bar and the disk.
 */
#include "exports_fixture.h"

#include "app/notifications/save_file_dialog.h"
#include "app/ui/animated_size.h"
#include "app/ui/focus_stops.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/notifications/share_file.h"
#include "features/exports/data/export_flow.h"
#include "features/exports/ui/export_kind_row.h"
#include "features/exports/ui/export_screen.h"
#include "app/ui/hub_page_bar.h"
#include "features/reports/ui/period_selector.h"
#include "support/answering_save_dialog.h"
#include "support/keeping_share_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

class ExportScreenTest : public ExportsUiTest {
protected:
    QTemporaryDir saveTo;
    // The program's stand-in after the save.
    std::shared_ptr<KeepingShareSheet> reveal = std::make_shared<KeepingShareSheet>();
    // The answer is the path the user would pick; without one, the dialog counts as closed.
    std::shared_ptr<AnsweringSaveDialog> saveDialog = std::make_shared<AnsweringSaveDialog>();

    void SetUp() override {
        ExportsUiTest::SetUp();
        // The save dialog has to be overridden when a container is constructed, so the base
        // class's container is disposed of and a new one built over the same client, database and
        // sync service.
        container->dispose();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync),
            saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(saveDialog))});
        membership();
        installShareSheet(reveal);
        // Later steps must follow the new container, not the one just disposed of.
        followContainer(container.get());
    }
    void TearDown() override {
        // Undoes the installation made in SetUp, so this test's sheet is not left in place.
        installShareSheet(nullptr);
        ExportsUiTest::TearDown();
    }

    ExportScreen* open() {
        auto* screen = show(new ExportScreen(*container));
        EXPECT_TRUE(until([&] { return screen->isVisible() && !screen->kindRows().isEmpty(); }));
        return screen;
    }

    static QStringList labels(const ExportScreen* screen) {
        QStringList shown;
        for (const ExportKindRow* row : screen->kindRows())
            shown << row->label();
        return shown;
    }
    // A null string when no row is chosen, which equals none of the labels, so comparisons fail
    // instead of crashing.
    static QString chosen(const ExportScreen* screen) {
        for (const ExportKindRow* row : screen->kindRows())
            if (row->isChosen())
                return row->label();
        return QString();
    }
    // Tab from where the keys are until `target` has them; false when it never does.
    static bool tabTo(QWidget* target) {
        // The limit ends the walk when the target is not in the tab order, which would otherwise
        // go round for ever. Something must hold the focus beforehand, since each Tab is sent to
        // the focused widget.
        for (int i = 0; i < 40; ++i) {
            if (QApplication::focusWidget() == target)
                return true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Counts a target reached by the fortieth Tab, which the loop no longer looks at.
        return QApplication::focusWidget() == target;
    }
};

TEST_F(ExportScreenTest, ASellerSeesSalesAndProductsAndTheStepsFollowTheChoice) {
    becomeSeller();
    ExportScreen* screen = open();
    // The rows may first appear before the role has taken effect, so wait for the seller's two.
    ASSERT_TRUE(until([&] { return screen->kindRows().size() == 2; }));
    EXPECT_EQ(labels(screen), QStringList({u("Ventas"), u("Productos")}));
    EXPECT_EQ(chosen(screen), u("Ventas"));
    EXPECT_TRUE(screen->periodBlock()->isOpen());
    EXPECT_EQ(screen->formatLabel()->text(), u("3. FORMATO"));

    click(screen->rowOf(ExportKind::products));
    ASSERT_TRUE(until([&] { return chosen(screen) == u("Productos"); }));
    EXPECT_FALSE(screen->periodBlock()->isOpen());
    // With the period folded away, the format moves up from step 3 to step 2.
    EXPECT_EQ(screen->formatLabel()->text(), u("2. FORMATO"));
}

TEST_F(ExportScreenTest, TheReportIsAPdfAndTheEarlierFormatWaitsForTheOtherKinds) {
    ExportScreen* screen = open();
    EXPECT_EQ(labels(screen), QStringList({u("Ventas"), u("Productos"), u("Inventario"), u("Gastos"),
                                           u("Reporte del período"), u("IPV (Informe de punto de venta)")}));
    // Dividers stand between rows only: six rows, five dividers.
    EXPECT_EQ(screen->kindSection()->dividerCount(), 5);
    click(screen->formats()->segment(1));
    ASSERT_EQ(screen->flow()->format(), ExportFormat::csv);
    click(screen->rowOf(ExportKind::report));
    ASSERT_TRUE(until([&] { return chosen(screen) == u("Reporte del período"); }));
    EXPECT_TRUE(screen->formats()->isHidden());
    EXPECT_FALSE(screen->pdfNotice()->isHidden());
    EXPECT_TRUE(screen->periodBlock()->isOpen());
    click(screen->rowOf(ExportKind::sales));
    ASSERT_TRUE(until([&] { return chosen(screen) == u("Ventas"); }));
    EXPECT_FALSE(screen->formats()->isHidden());
    EXPECT_TRUE(screen->pdfNotice()->isHidden());
    // The format control was hidden for the report, not reset, so the csv segment is still
    // selected.
    EXPECT_EQ(screen->formats()->selected(), 1);
}

TEST_F(ExportScreenTest, TheProductsAreSavedWhereTheUserSaysByKeyboardAlone) {
    // Deliberately not the name the screen offers, so a file found here proves that the user's
    // path was used.
    saveDialog->answer = saveTo.filePath(u("mis productos.xlsx"));
    ExportScreen* screen = open();
    focusFirstIn(screen);
    // Down the page as drawn: the arrow back, then the rows.
    HubPageBar* pageBar = screen->findChild<HubPageBar*>();
    ASSERT_NE(pageBar, nullptr);
    // EXPECT_EQ prints and compares both sides, and the cast gives them the same pointer type.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(pageBar->backButton()));
    EXPECT_TRUE(tabTo(screen->rowOf(ExportKind::sales)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), screen->rowOf(ExportKind::products));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return chosen(screen) == u("Productos"); }));
    ASSERT_TRUE(tabTo(screen->exportButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(barSays(u("Guardado en mis productos.xlsx")));
    EXPECT_EQ(saveDialog->offered, QStringList{u("Productos del negocio diciembre 2026.xlsx")});
    QFile saved(*saveDialog->answer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("PK"));
    // Then the program's stand-in shows the saved copy in its folder.
    ASSERT_EQ(reveal->shared.size(), 1);
    // The sheet receives the saved path itself, not a temporary copy.
    EXPECT_EQ(reveal->shared[0].path, *saveDialog->answer);
    EXPECT_EQ(screen->exportButton()->spec().label, u("Exportar y compartir"));
}

TEST_F(ExportScreenTest, ClosingTheSaveDialogExportsNothingAndSaysNothing) {
    saveDialog->answer.reset();
    ExportScreen* screen = open();
    fireAndForget(screen->exportNow(), lcApp(), u("exporting"));
    // Both conditions are needed: the flow is also idle before the export starts, and the request
    // alone is counted while it is still running.
    ASSERT_TRUE(
        until([&] { return backend.count("GET", "/rest/v1/sales") == 1 && !screen->flow()->isBusy(); }));
    QFile nothing(saveTo.filePath(u("mis productos.xlsx")));
    EXPECT_FALSE(nothing.exists());
    // Closing the dialog is the user's choice, so it brings neither a success message nor an
    // error.
    EXPECT_EQ(bar(), nullptr);
    EXPECT_TRUE(reveal->shared.isEmpty());
}

TEST_F(ExportScreenTest, WithoutAConnectionTheExportSaysSoAndTheButtonComesBack) {
    backend.addFault("GET", "/rest/v1/sales", Fault::hanging());
    ExportScreen* screen = open();
    fireAndForget(screen->exportNow(), lcApp(), u("exporting"));
    ASSERT_TRUE(until([&] { return backend.count("GET", "/rest/v1/sales") == 1; }));
    EXPECT_TRUE(screen->flow()->isBusy());
    // While the read hangs, the button changes its label and gains a leading element; both must be
    // gone once the export fails.
    EXPECT_EQ(screen->exportButton()->spec().label, u("Preparando…"));
    EXPECT_NE(screen->exportButton()->leading(), nullptr);
    // Moves the test clock past the 30 seconds a page read is given, without really waiting.
    clock.advance(std::chrono::seconds(31));
    ASSERT_TRUE(barSays(kExportFailed));
    EXPECT_EQ(screen->exportButton()->spec().label, u("Exportar y compartir"));
    EXPECT_EQ(screen->exportButton()->leading(), nullptr);
    // Nothing on a desktop speaks of a phone's share menu.
    EXPECT_FALSE(screen->helpText()->text().contains(u("Android")));
}

} // namespace
