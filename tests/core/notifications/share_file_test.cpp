/*
 * Checks how bytes become a named file on disk and are handed to a share sheet. The name is first
 * reduced to a harmless base name, then the file is written, and finally the sheet receives its
 * path. A recording sheet stands at the end of that path and can be told to fail. Some tests pass
 * the sheet and folder directly; others install the sheet globally and let the sharing code choose
 * the folder, so they must uninstall it again.
 */
#include "core/errors.h"
#include "core/notifications/share_file.h"
#include "support/documents_folder.h"
#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace verallo;

namespace {

class RecordingShareSheet : public ShareSheet {
public:
    struct Shared {
        QString path;
        QString mime;
        QString subject;
        QByteArray content; // as on disk when the sheet opened
    };
    QCoro::Task<> share(QString filePath, QString mimeType, QString subject) override {
        // The file is read at once because a later share may replace it under the same path. The
        // record is made before the failure, so a refused share is listed too.
        QFile file(filePath);
        file.open(QIODevice::ReadOnly);
        shared.push_back({filePath, mimeType, subject, file.readAll()});
        if (fails)
            throw std::runtime_error("share sheet closed");
        co_return;
    }
    bool fails = false;
    std::vector<Shared> shared;
};

class ShareFileTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // One level below the temporary root, so that a file escaping through "../" would land in the
    // root, where a test can look for it.
    QString folder = root.filePath(QStringLiteral("tmp"));
    std::shared_ptr<RecordingShareSheet> sheet = std::make_shared<RecordingShareSheet>();

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    // Reads the folder member at the time of the call, which lets a test redirect it first.
    void share(const QByteArray& bytes, const QString& name) {
        test::await(
            shareFileBytes(sheet, folder, bytes, name, QStringLiteral("text/csv"), QStringLiteral("Ventas")));
    }
};

TEST(SafeShareFileNameTest, KeepsOnlyASafeBaseName) {
    struct Row {
        QString name;
        QString safe; // empty: rejected
    };
    const std::vector<Row> rows{
        {QStringLiteral("ventas 2026-12.xlsx"), QStringLiteral("ventas 2026-12.xlsx")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\Windows\\win.ini"), QStringLiteral("win.ini")},
        {QStringLiteral("/abs/recibo.pdf"), QStringLiteral("recibo.pdf")},
        {QStringLiteral("C:recibo.pdf"), QStringLiteral("C_recibo.pdf")},
        {QStringLiteral("recibo.pdf:flujo"), QStringLiteral("recibo.pdf_flujo")},
        {QStringLiteral("a\nb\u202Efdp.exe"), QStringLiteral("a_b_fdp.exe")},
        {QStringLiteral("NUL.txt"), QStringLiteral("_NUL.txt")},
        {QStringLiteral("informe. "), QStringLiteral("informe")},
        {QStringLiteral(".oculto"), QStringLiteral(".oculto")},
        {QStringLiteral(""), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("..."), QString()},
        {QStringLiteral(". ."), QString()},
        {QStringLiteral("carpeta/"), QString()},
        {QStringLiteral("a/.."), QString()},
        {QStringLiteral("   "), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        if (row.safe.isEmpty())
            EXPECT_THROW(safeShareFileName(row.name), ArgumentError);
        else
            EXPECT_EQ(safeShareFileName(row.name), row.safe);
    }
}

TEST_F(ShareFileTest, WritesReplacingThenShares) {
    share("a;b;c\n1;2;3\n", QStringLiteral("ventas.csv"));
    // The second content is 2 bytes against 12 before, so any remainder of the longer file would
    // show in the content check.
    share("x\n", QStringLiteral("ventas.csv"));

    ASSERT_EQ(sheet->shared.size(), 2u);
    const auto& last = sheet->shared[1];
    EXPECT_EQ(last.path, QDir(folder).absoluteFilePath(QStringLiteral("ventas.csv")));
    EXPECT_EQ(last.mime, QStringLiteral("text/csv"));
    EXPECT_EQ(last.subject, QStringLiteral("Ventas"));
    EXPECT_EQ(last.content, QByteArray("x\n"));
}

TEST_F(ShareFileTest, AHostileNameNeverLeavesTheFolder) {
    // The name is reduced to "fuera.csv" and not refused, so the file is still written, inside the
    // folder.
    share("secreto", QStringLiteral("../fuera.csv"));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("fuera.csv"))));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("fuera.csv"))));
}

#ifdef Q_OS_UNIX
// Limited to Unix because on Windows QFile::link creates a shortcut file, not a symbolic link.
TEST_F(ShareFileTest, ALinkLeftUnderTheNameIsReplacedNotFollowed) {
    const QString victim = root.filePath(QStringLiteral("victima.txt"));
    QFile original(victim);
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("intacto");
    original.close();
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(QStringLiteral("recibo.pdf"))));

    share("pdf", QStringLiteral("recibo.pdf"));

    QFile check(victim);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Writing through the link would have put "pdf" into this file, which lies outside the share
    // folder.
    EXPECT_EQ(check.readAll(), QByteArray("intacto"));
    EXPECT_EQ(sheet->shared.at(0).content, QByteArray("pdf"));
}
#endif

TEST_F(ShareFileTest, FailuresReachTheCaller) {
    sheet->fails = true;
    try {
        share("x", QStringLiteral("a.csv"));
        // Without this, a share that returned normally would skip the catch block and the test
        // would pass.
        FAIL() << "expected an error";
    } catch (const FileNotShared& failed) {
        // The file is still where it was written, and the error says where.
        EXPECT_EQ(failed.savedPath(), QDir(folder).absoluteFilePath(QStringLiteral("a.csv")));
        EXPECT_TRUE(QFileInfo::exists(failed.savedPath()));
        EXPECT_EQ(failed.message(), QStringLiteral("SHARE_NOT_AVAILABLE"));
        // The message is a fixed code, so the sheet's own error text has to survive in the full
        // description.
        EXPECT_TRUE(failed.toString().contains(QStringLiteral("share sheet closed")));
    }

    sheet->fails = false;
    // Emptied so that the last check proves neither of the next two failures got as far as the
    // sheet.
    sheet->shared.clear();
    EXPECT_THROW(share("x", QStringLiteral("..")), ArgumentError);
    // A missing folder is reported and not created.
    folder = root.filePath(QStringLiteral("no-existe"));
    EXPECT_THROW(share("x", QStringLiteral("a.csv")), StateError);
    EXPECT_TRUE(sheet->shared.empty());
}

// A receipt's file name is predictable; it goes into a folder only this user can enter, made for this run.
TEST_F(ShareFileTest, TheInstalledSheetGetsItsFilesFromAPrivateFolder) {
    installShareSheet(sheet);
    test::await(shareFileBytes("%PDF-1", QStringLiteral("comprobante-12.pdf"),
                               QStringLiteral("application/pdf"), QStringLiteral("Venta N.º 12")));
    test::await(shareFileBytes("%PDF-2", QStringLiteral("comprobante-13.pdf"),
                               QStringLiteral("application/pdf"), QString()));
    // Uninstalled before the assertions: a failed ASSERT leaves the test at once, and the sheet
    // would stay installed for the next one.
    installShareSheet(nullptr);
    ASSERT_EQ(sheet->shared.size(), 2u);
    const QFileInfo file(sheet->shared[0].path);
    EXPECT_EQ(file.fileName(), QStringLiteral("comprobante-12.pdf"));
    EXPECT_EQ(sheet->shared[0].content, QByteArray("%PDF-1"));
    EXPECT_NE(file.absolutePath(), QDir(QDir::tempPath()).absolutePath());
    // The folder sits directly inside the system's temporary directory, and the second file goes
    // into the same one.
    EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_EQ(QFileInfo(sheet->shared[1].path).absolutePath(), file.absolutePath());
    // The mask leaves out the owner's bits; no right for the group or for others may remain.
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFileDevice::Permissions());
}

// The private folder goes with the program: a file no program took is kept in the documents, never over a
// file the user has there.
TEST_F(ShareFileTest, AFileTheInstalledSheetCouldNotHandOnIsKeptInTheDocuments) {
    const test::DocumentsFolder documents;
    // The user's file takes the name first, so the kept copy has to move to "comprobante-12
    // (2).pdf".
    QFile mine(documents.filePath(QStringLiteral("comprobante-12.pdf")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();

    sheet->fails = true;
    installShareSheet(sheet);
    // Stays empty if nothing is thrown, and the comparison with the expected path then fails.
    QString kept;
    try {
        test::await(shareFileBytes("%PDF-1", QStringLiteral("comprobante-12.pdf"),
                                   QStringLiteral("application/pdf"), QString()));
    } catch (const FileNotShared& failed) {
        kept = failed.savedPath();
        EXPECT_EQ(keptFileText(failed),
                  QStringLiteral("Quedó guardado en ") + QDir::toNativeSeparators(kept) + QLatin1Char('.'));
    }
    installShareSheet(nullptr);

    EXPECT_EQ(kept, documents.filePath(QStringLiteral("comprobante-12 (2).pdf")));
    QFile copy(kept);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
}

TEST_F(ShareFileTest, ASheetThatTakesNoTextsRefusesThem) {
    // The recording sheet defines nothing for texts, so this exercises the answer a sheet gives by
    // default. The second call has no sheet at all and must end in the same type of error.
    installShareSheet(sheet);
    EXPECT_THROW(test::await(shareText(QStringLiteral("Venta N.º 12"), QString())), StateError);
    installShareSheet(nullptr);
    EXPECT_THROW(test::await(shareText(QStringLiteral("Venta N.º 12"), QString())), StateError);
}

TEST_F(ShareFileTest, WithoutAnInstalledSheetSharingIsNotAvailable) {
    installShareSheet(nullptr);
    try {
        test::await(shareFileBytes("x", QStringLiteral("a.csv"), QStringLiteral("text/csv"), QString()));
        FAIL() << "expected an error";
    } catch (const StateError& error) {
        // The same code a failing sheet produces, so callers can show one message for both.
        EXPECT_EQ(error.message(), QStringLiteral("SHARE_NOT_AVAILABLE"));
    }
}

} // namespace
