/*
 * Drives the owner's invitation path through the real widgets: press the button on the members
 * screen, answer the dialog, then read the sheet with its code, QR and share button. SetUp shows
 * the screen, and helpers wait for the dialog and the sheet to appear below it, since they are
 * created after the click. The expected link is rebuilt from the invitation stored in the backend.
 * Failed attempts are judged by the message, the absence of a sheet and an invite button that
 * works again.
 */
#include "app/notifications/reveal_share_sheet.h"
#include "app/ui/key_button.h"
#include "app/ui/qr_code.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/backend/backend_client.h"
#include "core/notifications/share_file.h"
#include "features/team/data/invite_codes.h"
#include "features/team/ui/invite_seller.h"
#include "features/team/ui/invite_sheet.h"
#include "features/team/ui/users_screen.h"
#include "support/qr_reader.h"
#include "team_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// "Invitar vendedor" pressed on the members screen of the owner.
class InviteSellerTest : public TeamTest {
protected:
    std::unique_ptr<UsersScreen> screen;

    void SetUp() override {
        TeamTest::SetUp();
        // The share sheet is installed through a free function and so outlasts this fixture;
        // TearDown passes nullptr to stop it from reaching the next test. The membership is
        // resolved before the screen is built.
        installShareSheet(std::make_shared<RevealShareSheet>());
        membership();
        screen = std::make_unique<UsersScreen>(*container);
        screen->resize(480, 900);
        screen->show();
        settleLayouts();
    }
    void TearDown() override {
        screen.reset();
        installShareSheet(nullptr);
        TeamTest::TearDown();
    }

    // The dialog, once open after pressing the screen's button.
    SoftDialog* pressInvite() {
        QTest::mouseClick(screen->inviteButton(), Qt::LeftButton);
        SoftDialog* dialog = nullptr;
        // The pointer is assigned inside the condition, so the dialog found by the wait is the one
        // returned. EXPECT is used because ASSERT cannot stand in a function that returns a value;
        // on a timeout the caller gets null.
        EXPECT_TRUE(waitFor([&] { return (dialog = screen->findChild<SoftDialog*>()) != nullptr; }));
        return dialog;
    }
    // Gives null when no sheet appears in time, which is why callers assert on the result.
    InviteSheet* openedSheet() {
        InviteSheet* sheet = nullptr;
        EXPECT_TRUE(waitFor([&] { return (sheet = screen->findChild<InviteSheet*>()) != nullptr; }));
        return sheet;
    }
    // Finds the button by its object name, such as create or cancel. The dialog must not be null.
    static void choose(SoftDialog* dialog, const char* button) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
};

} // namespace

TEST_F(InviteSellerTest, TheSheetShowsTheCodeAndAQrThatDecodesBackToTheJoinLink) {
    SoftDialog* dialog = pressInvite();
    ASSERT_NE(dialog, nullptr);
    auto* discount = dialog->findChild<QCheckBox*>(QStringLiteral("discount"));
    ASSERT_NE(discount, nullptr);
    EXPECT_EQ(discount->text(), u("Puede aplicar descuentos"));
    EXPECT_FALSE(discount->isChecked());
    choose(dialog, "create");
    InviteSheet* sheet = openedSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(lastParams("create_invite"), (Json{{"p_business", sstr(shop.businessId)},
                                                 {"p_days", 7},
                                                 {"p_permissions", {{"discount", false}}}}));
    // The backend makes up the code, so it is read from the newest row of its table.
    const QString code =
        qstr(backend.table(QStringLiteral("business_invites")).back()["code"].get<std::string>());
    const QString link = backend.url() + u("/unirse/") + code;
    EXPECT_EQ(sheet->link(), link);
    EXPECT_EQ(sheet->codeLabel()->text(), prettyInviteCode(code));
    // With plain text Qt shows the characters as they are instead of guessing whether they are
    // rich text.
    EXPECT_EQ(sheet->codeLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(sheet->codeLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QStringList texts;
    for (TextBlock* block : sheet->findChildren<TextBlock*>())
        texts << block->text();
    EXPECT_TRUE(texts.contains(u("Invitación para Bodega La Esquina")));
    EXPECT_TRUE(texts.contains(u("Código de un solo uso · caduca en 7 días")));

    // The QR as drawn, read back from its pixels.
    QrCodeView* qr = sheet->qr();
    EXPECT_EQ(qr->size(), QSize(220, 220));
    const QImage shot = qr->grab().toImage();
    // The sampled area leaves 6 pixels free on each side of the 220 pixel view. A QRect made from
    // two points includes both, so it is 213 - 6 + 1 = 208 pixels wide.
    const std::optional<QrMatrix> sampled = sampleQr(shot, QRect(QPoint(6, 6), QPoint(213, 213)));
    ASSERT_TRUE(sampled);
    const std::optional<QrReading> read = readQr(*sampled);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, link);
    EXPECT_EQ(read->level, 'L');
    // The QR must be the smallest that holds the link: encoded one version down, the data needs
    // more bits than that version's codewords offer at 8 bits each. Version 1 has nothing below it
    // to compare with.
    if (read->version > 1)
        EXPECT_GT(read->segmentBitsOneVersionDown, qrLevelLDataCodewords(read->version - 1) * 8);

    // On the desktop the text goes to the clipboard, and the user is told so.
    QTest::mouseClick(sheet->shareButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownMessage(sheet) != nullptr; }));
    EXPECT_EQ(shownMessage(sheet)->text(), u("Invitación copiada: pégala en el chat."));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), inviteShareText(kShopName, link, code));
}

TEST_F(InviteSellerTest, TheDiscountChoiceTravelsAndCancellingCreatesNothing) {
    SoftDialog* dialog = pressInvite();
    choose(dialog, "cancel");
    // The cancelled dialog has to be gone before the button is pressed again, or pressInvite()
    // could find the old one and return it.
    ASSERT_TRUE(waitFor([&] { return screen->findChild<SoftDialog*>() == nullptr; }));
    EXPECT_TRUE(screen->inviteButton()->isEnabledButton());
    EXPECT_EQ(calls("create_invite"), 0);

    dialog = pressInvite();
    // Space toggles the checkbox, which starts unchecked, so the request must now carry true.
    QTest::keyClick(dialog->findChild<QCheckBox*>(QStringLiteral("discount")), Qt::Key_Space);
    choose(dialog, "create");
    ASSERT_NE(openedSheet(), nullptr);
    EXPECT_EQ(lastParams("create_invite")["p_permissions"], (Json{{"discount", true}}));
}

TEST_F(InviteSellerTest, AFailureShowsItsFriendlyTextAndNoSheet) {
    refuse("create_invite", "TOO_MANY_INVITES");
    choose(pressInvite(), "create");
    ASSERT_TRUE(waitFor([&] { return shownMessage(screen.get()) != nullptr; }));
    EXPECT_EQ(shownMessage(screen.get())->text(),
              u("Hay demasiadas invitaciones abiertas. Cancela alguna y prueba de nuevo."));
    EXPECT_TRUE(shownMessage(screen.get())->isError());
    EXPECT_EQ(screen->findChild<InviteSheet*>(), nullptr);
    EXPECT_TRUE(screen->inviteButton()->isEnabledButton());
}

TEST_F(InviteSellerTest, ACreationThatHangsGivesUpAfterFifteenSeconds) {
    hang("create_invite");
    choose(pressInvite(), "create");
    // Once the call is on its way, the button can be seen disabled, and the 15 seconds run against
    // a call that has begun.
    ASSERT_TRUE(waitFor([&] { return calls("create_invite") == 1; }));
    EXPECT_FALSE(screen->inviteButton()->isEnabledButton());
    clock.advance(15s);
    ASSERT_TRUE(waitFor([&] { return screen->inviteButton()->isEnabledButton(); }));
    ASSERT_NE(shownMessage(screen.get()), nullptr);
    EXPECT_TRUE(shownMessage(screen.get())->isError());
    EXPECT_EQ(screen->findChild<InviteSheet*>(), nullptr);
}
