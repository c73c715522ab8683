/*
 * Checks the sheet that saves a shared file where the user chooses. It offers the file's name in a
 * dialog, copies the file to the path answered, remembers that path and then passes it to a second
 * sheet that shows it. The dialog and the second sheet are doubles, so each step can be made to
 * answer, cancel or fail.
 */
#include "app/notifications/save_as_share_sheet.h"
#include "app/notifications/save_file_dialog.h"

#include "core/errors.h"
#include "support/answering_save_dialog.h"
#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Stands in for the sheet that shows the saved file. It notes the path before it fails, so a
// failed attempt is recorded as well.
class ShowingSheet : public ShareSheet {
public:
    QStringList shown;
    bool fails = false;
    QCoro::Task<> share(QString filePath, QString, QString) override {
        shown << filePath;
        if (fails)
            throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
        co_return;
    }
};

class SaveAsShareSheetTest : public ::testing::Test {
protected:
    // Source and target lie in separate folders, so an empty target folder proves that nothing was
    // copied.
    QTemporaryDir from;
    QTemporaryDir to;
    std::shared_ptr<AnsweringSaveDialog> dialog = std::make_shared<AnsweringSaveDialog>();
    std::shared_ptr<ShowingSheet> then = std::make_shared<ShowingSheet>();
    // Built from the two doubles above, which therefore have to be declared before it.
    SaveAsShareSheet sheet{dialog, nullptr, then};

    // The file is closed when the function returns, so its bytes are on disk before the sheet
    // copies it.
    QString made(const QByteArray& bytes) {
        const QString path = from.filePath(QStringLiteral("Ventas marzo 2025.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, which fails a comparison with the expected
    // content.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SaveAsShareSheetTest, TheFileIsKeptWhereTheUserSaysAndThenShownThere) {
    const QString target = to.filePath(QStringLiteral("ventas.csv"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the four new bytes, so a copy that did not cut the old file short would leave
    // its tail behind.
    old.write("an older, longer file that the copy replaces whole");
    old.close();
    dialog->answer = target;
    await(sheet.share(made("a;b\n"), QStringLiteral("text/csv"), QStringLiteral("Ventas · Marzo 2025")));
    EXPECT_EQ(dialog->offered, QStringList{QStringLiteral("Ventas marzo 2025.csv")});
    EXPECT_EQ(read(target), QByteArray("a;b\n"));
    EXPECT_EQ(sheet.savedPath(), target);
    EXPECT_EQ(then->shown, QStringList{target});
}

TEST_F(SaveAsShareSheetTest, ClosingTheDialogKeepsAndShowsNothing) {
    // The dialog has no answer set, which stands for the user closing it. That is no error: the
    // call ends normally.
    await(sheet.share(made("a;b\n"), QStringLiteral("text/csv"), QString()));
    EXPECT_FALSE(sheet.savedPath().has_value());
    EXPECT_TRUE(then->shown.isEmpty());
    EXPECT_TRUE(QDir(to.path()).isEmpty());
}

TEST_F(SaveAsShareSheetTest, ACopyThatCannotBeWrittenIsAFailureAndShowsNothing) {
    // The parent folders do not exist, so the copy fails after the user has already answered.
    dialog->answer = to.filePath(QStringLiteral("no/such/folder/ventas.csv"));
    EXPECT_THROW(await(sheet.share(made("a;b\n"), QStringLiteral("text/csv"), QString())), StateError);
    EXPECT_FALSE(sheet.savedPath().has_value());
    EXPECT_TRUE(then->shown.isEmpty());
}

TEST_F(SaveAsShareSheetTest, AFolderThatCannotBeShownDoesNotUndoTheSave) {
    then->fails = true;
    dialog->answer = to.filePath(QStringLiteral("ventas.csv"));
    // The second sheet's error must stop inside the sheet; if it came through, this await would
    // throw.
    await(sheet.share(made("a;b\n"), QStringLiteral("text/csv"), QString()));
    EXPECT_EQ(read(*dialog->answer), QByteArray("a;b\n"));
    EXPECT_EQ(sheet.savedPath(), dialog->answer);
}

} // namespace
