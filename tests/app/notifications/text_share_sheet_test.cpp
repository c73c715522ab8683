/*
 * Checks the sheet that offers a text to copy, save as a file or open as a link. Tests open it in
 * a soft dialog, make a choice directly and then read the outcome in three places: what the
 * recording targets received, whether the dialog's result is ready and what the message bar of the
 * window says. The link builder is checked on its own at the end.
 */
#include "app/notifications/text_share_sheet.h"

#include "app/messages/message_bar.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"

#include "support/event_loop.h"
#include "support/recording_share_targets.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

using Targets = RecordingShareTargets;

class TextShareSheetTest : public ::testing::Test {
protected:
    // The window must be there first, since both the dialog and the message bars are placed on it.
    void SetUp() override {
        window.resize(480, 800);
        window.show();
    }

    TextShareSheet* open(const QString& text = QStringLiteral("Hola Marta, ¿todo bien?")) {
        auto* dialog = openSoftDialog(&window, [&](SoftDialog& shown) -> QWidget* {
            return new TextShareSheet(shown, targets,
                                      TextShare{QStringLiteral("Recordar por WhatsApp"), text,
                                                QStringLiteral("recordatorio.txt"), whatsAppLink(text),
                                                QStringLiteral("Abrir en WhatsApp")},
                                      &window);
        });
        // Kept in the fixture because it becomes ready when the sheet closes, which is how the
        // tests tell a closed sheet from an open one.
        result = dialog->result();
        return dialog->findChild<TextShareSheet*>();
    }
    // Empty when no bar is on show, so a test can also check that nothing was said.
    QString barText() {
        MessageBarManager* bars = MessageBarManager::forContext(&window);
        return bars && bars->current() ? bars->current()->text() : QString();
    }
    bool barIsError() {
        MessageBarManager* bars = MessageBarManager::forContext(&window);
        return bars && bars->current() && bars->current()->isError();
    }

    // Declared first, so motion is reduced before the window exists and until it is gone. The
    // tests look at results straight after a choice, without waiting for an animation.
    ScopedReduceMotion still{true};
    QWidget window;
    std::shared_ptr<Targets> targets = std::make_shared<Targets>();
    SharedFuture<QVariant> result;
};

TEST_F(TextShareSheetTest, ShowsTheTextAndCopiesIt) {
    TextShareSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->preview()->toPlainText(), QStringLiteral("Hola Marta, ¿todo bien?"));
    EXPECT_TRUE(sheet->preview()->isReadOnly());
    sheet->choose(TextShareSheet::Choice::Copy);
    EXPECT_EQ(targets->copied, QStringList{"Hola Marta, ¿todo bien?"});
    EXPECT_TRUE(result.isReady());
    EXPECT_EQ(barText(), QStringLiteral("Texto copiado. Pégalo en el chat o el correo."));
}

TEST_F(TextShareSheetTest, SavesTheTextAsAFileOrSaysItCouldNot) {
    QTemporaryDir folder;
    // The path that the save step gets as the user's choice.
    targets->file = folder.filePath(QStringLiteral("recordatorio.txt"));
    open()->choose(TextShareSheet::Choice::Save);
    QFile saved(*targets->file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("Hola Marta, ¿todo bien?"));
    EXPECT_EQ(barText(), QStringLiteral("Guardado en recordatorio.txt"));
    // Bars queue, so the first has to go before the next message can show; otherwise barText()
    // would still read the old one.
    MessageBarManager::forContext(&window)->closeCurrent();

    // The folder does not exist, so writing the file fails.
    targets->file = folder.filePath(QStringLiteral("no-such-folder/recordatorio.txt"));
    open()->choose(TextShareSheet::Choice::Save);
    EXPECT_EQ(barText(), QStringLiteral("No pude guardar el archivo. Prueba en otra carpeta."));
    EXPECT_TRUE(barIsError());
}

TEST_F(TextShareSheetTest, AFileDialogCancelledKeepsTheSheetOpen) {
    TextShareSheet* sheet = open();
    // No file is set, which stands for a cancelled file dialog. The sheet stays open and silent,
    // so the user can choose again.
    sheet->choose(TextShareSheet::Choice::Save);
    EXPECT_FALSE(result.isReady());
    EXPECT_TRUE(barText().isEmpty());
}

TEST_F(TextShareSheetTest, OpensTheChatLinkOrSaysItCouldNot) {
    // The link still reaches the targets, which refuse it; the bar then points the user to copying
    // the text instead.
    targets->opens = false;
    open()->choose(TextShareSheet::Choice::Link);
    ASSERT_EQ(targets->links.size(), 1);
    EXPECT_EQ(barText(), QStringLiteral("No pude abrir el enlace. Copia el texto y pégalo en el chat."));
}

TEST(WhatsAppLink, CarriesTheTextEncodedAndThePhoneDigits) {
    // The phone keeps its digits alone: "+53 5-234 5678" becomes 5352345678. In the text the space
    // becomes %20, and the comma, the marks and the percent sign are encoded too.
    EXPECT_EQ(
        whatsAppLink(QStringLiteral("Hola María, ¡gracias! 50%"), QStringLiteral("+53 5-234 5678"))
            .toString(QUrl::FullyEncoded),
        QStringLiteral("https://wa.me/5352345678?text=Hola%20Mar%C3%ADa%2C%20%C2%A1gracias%21%2050%25"));
    // Without a phone the path is empty. The & and = must be encoded, or the text would be cut at
    // the & and the rest read as another parameter.
    EXPECT_EQ(whatsAppLink(QStringLiteral("a&b=c")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://wa.me/?text=a%26b%3Dc"));
}

} // namespace
