/*
 * Drives the users screen with mouse, keyboard and refresh key against the backend, and checks
 * what it shows together with the requests it sends. The shop has three members: Ana, the
 * signed-in owner, Luis, an active seller, and Eva, a paused seller with no profile name. A test
 * opens the screen, acts on a row and then runs the loop until the answer has reached the widgets.
 * Timeouts are reached by moving the fake clock, and only after the hanging request has been
 * logged by the backend. Rows, lines and switches share one index, which is looked up by user id.
 */
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/skeleton.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "features/team/data/team_repository.h"
#include "features/team/ui/sellers_receive_switch.h"
#include "features/team/ui/users_flow.h"
#include "features/team/ui/users_screen.h"
#include "team_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class UsersScreenTest : public TeamTest {
protected:
    // Built on the container of the base fixture, so it must not outlive it.
    std::unique_ptr<UsersScreen> screen;
    QString evaId;

    void SetUp() override {
        TeamTest::SetUp();
        // A paused seller without a profile name.
        evaId = backend.addUser(QStringLiteral("eva@example.com"), kPassword);
        addMember(backend, shop.businessId, evaId, "seller", "2026-11-03T09:00:00Z");
        // The row just added is the last one of the table, so this pauses Eva and nobody else.
        backend.table(QStringLiteral("business_members")).back()["is_active"] = false;
    }
    void TearDown() override {
        // The screen goes first because the base class then disposes and frees the container the
        // screen was given.
        screen.reset();
        TeamTest::TearDown();
    }

    // Returns once loading has ended, whether with the list or with an error, so tests of failed
    // reads can use it too. It cannot be used where the read hangs until the clock is moved.
    void open() {
        screen = std::make_unique<UsersScreen>(*container);
        screen->resize(480, 900);
        // Qt reports a child as visible only when its window is shown, and many checks here ask
        // isVisible().
        screen->show();
        ASSERT_TRUE(waitFor([&] { return screen->flow()->content() != UsersFlow::Content::Loading; }));
        settleLayouts();
    }
    // The titles of the rows in order.
    QStringList titles() const {
        QStringList shown;
        for (const UsersFlow::Line& line : screen->flow()->lines())
            shown << line.title;
        return shown;
    }
    // The result also indexes rows() and switches(), which follow the order of the lines; -1 means
    // the user is not listed.
    int rowOf(const QString& userId) const {
        const QList<UsersFlow::Line> lines = screen->flow()->lines();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].userId == userId)
                return int(i);
        return -1;
    }
    // Types `name` in the rename dialog of `row` and closes it with `button` ("save" or "cancel").
    void renameTo(int row, const QString& name, const char* button) {
        // Opens the dialog by a direct call, without a click on the row. The wait at the end keeps
        // a closing dialog from being found by the next findChild.
        screen->openRename(row);
        SoftDialog* dialog = screen->findChild<SoftDialog*>();
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
        closed();
    }
    // Waits until no dialog is left over the screen (a closing one goes after its animation).
    void closed() {
        ASSERT_TRUE(waitFor([&] { return screen->findChild<SoftDialog*>() == nullptr; }));
    }
};

} // namespace

TEST_F(UsersScreenTest, ListsEveryMemberWithTheirNameRoleAndAccess) {
    open();
    ASSERT_EQ(screen->flow()->content(), UsersFlow::Content::List);
    // Eva has no profile, so her title is the placeholder for a seller without a name.
    EXPECT_EQ(titles(), (QStringList{u("Ana Pérez"), u("Luis Gómez"), u("Vendedor sin nombre")}));
    const QList<UsersFlow::Line> lines = screen->flow()->lines();
    EXPECT_EQ(lines[0].subtitle, u("Administrador · toca para cambiar el nombre"));
    EXPECT_EQ(lines[1].subtitle, u("Vendedor · toca para cambiar el nombre"));
    ASSERT_EQ(screen->switches().size(), 3);
    // The user's own access cannot be switched; a paused member stays, switched off.
    EXPECT_FALSE(screen->switches()[0]->isEnabled());
    EXPECT_TRUE(screen->switches()[1]->isEnabled());
    EXPECT_TRUE(screen->switches()[1]->isChecked());
    EXPECT_FALSE(screen->switches()[2]->isChecked());
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_TRUE(screen->receiveSwitch()->isVisible());
    EXPECT_TRUE(screen->inviteButton()->isVisible());
    // The read asks for the three columns of the business's rows only.
    int reads = 0;
    // The table can be read for other purposes as well, so only requests filtered by business are
    // looked at. The comma between the columns appears percent-encoded as %2C in the logged query.
    for (const LoggedRequest& request : backend.requests())
        if (request.path == u("/rest/v1/business_members") && request.query.contains(u("business_id=eq."))) {
            ++reads;
            EXPECT_TRUE(request.query.contains(u("select=user_id%2Crole%2Cis_active")))
                << request.query.toStdString();
        }
    // Without this, a run with no matching request would pass, because the check inside the loop
    // would never be reached.
    EXPECT_GE(reads, 1);
}

TEST_F(UsersScreenTest, ASwitchMovesOnceTheListIsReadAgain) {
    open();
    const int luis = rowOf(sellerId);
    QTest::mouseClick(screen->switches()[luis], Qt::LeftButton);
    // Right after the click the switch still shows the old value and is locked; it changes only
    // when the new state has been read from the server.
    EXPECT_TRUE(screen->switches()[luis]->isChecked());
    EXPECT_FALSE(screen->switches()[luis]->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !screen->switches()[luis]->isChecked(); }));
    EXPECT_EQ(lastParams("set_member_active"),
              (Json{{"p_business", sstr(shop.businessId)}, {"p_user", sstr(sellerId)}, {"p_active", false}}));

    // Refused: the friendly text, and the list stays as it was.
    refuse("set_member_active", "ADMIN_REQUIRED", 403);
    // Eva is paused, so this click asks to resume her. After the refusal her switch must be usable
    // again and still off.
    const int eva = rowOf(evaId);
    QTest::mouseClick(screen->switches()[eva], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownMessage(screen.get()) != nullptr; }));
    EXPECT_EQ(shownMessage(screen.get())->text(), u("Esto solo lo puede hacer el dueño o administrador."));
    EXPECT_TRUE(shownMessage(screen.get())->isError());
    ASSERT_TRUE(waitFor([&] { return screen->switches()[eva]->isEnabled(); }));
    EXPECT_FALSE(screen->switches()[eva]->isChecked());
}

TEST_F(UsersScreenTest, ASwitchThatHangsIsUsableAgainAfterFifteenSeconds) {
    open();
    hang("set_member_active");
    const int luis = rowOf(sellerId);
    QTest::mouseClick(screen->switches()[luis], Qt::LeftButton);
    // The first request has to reach the backend before the second click and the clock step,
    // otherwise the test would not be about a call in progress.
    ASSERT_TRUE(waitFor([&] { return calls("set_member_active") == 1; }));
    // A click on the locked switch must send nothing; the count of one at the end proves it.
    QTest::mouseClick(screen->switches()[luis], Qt::LeftButton);
    clock.advance(15s);
    ASSERT_TRUE(waitFor([&] { return screen->switches()[luis]->isEnabled(); }));
    // Luis was active and the pause was never confirmed, so giving up leaves him switched on.
    EXPECT_TRUE(screen->switches()[luis]->isChecked());
    EXPECT_EQ(calls("set_member_active"), 1);
}

TEST_F(UsersScreenTest, RenamingSendsTheTrimmedNameAndReadsTheNamesAgain) {
    open();
    const int eva = rowOf(evaId);
    screen->openRename(eva);
    SoftDialog* dialog = screen->findChild<SoftDialog*>();
    ASSERT_NE(dialog, nullptr);
    // A member without a name: the dialog opens empty, with room for 60 characters.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->maxLength(), 60);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    closed();

    // Three spaces trim to nothing, so saving them closes the dialog without a call. Cancelling a
    // proper name sends nothing either.
    renameTo(eva, u("   "), "save");
    EXPECT_EQ(calls("set_member_name"), 0);
    renameTo(eva, u("Eva"), "cancel");
    EXPECT_EQ(calls("set_member_name"), 0);

    // This time the dialog is opened by clicking the row, which covers the path a user takes. The
    // pointer is cleared first because the earlier dialogs are gone, and it is set inside the
    // wait.
    QTest::mouseClick(screen->rows()[eva]->findChild<QWidget*>(QStringLiteral("rename")), Qt::LeftButton);
    dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = screen->findChild<SoftDialog*>()) != nullptr; }));
    dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(u("  Eva Ruiz "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
    // The title has lost the outer spaces and comes from the names read again after the call.
    ASSERT_TRUE(waitFor([&] { return titles().contains(u("Eva Ruiz")); }));
    closed();
    EXPECT_EQ(lastParams("set_member_name"),
              (Json{{"p_business", sstr(shop.businessId)}, {"p_user", sstr(evaId)}, {"p_name", "Eva Ruiz"}}));

    // The user's own row can be renamed too, and its dialog starts with the name it has.
    screen->openRename(rowOf(shop.userId));
    dialog = screen->findChild<SoftDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("name"))->text(), u("Ana Pérez"));
}

TEST_F(UsersScreenTest, AFailedReadShowsItsFriendlyTextAndTheListComesBackOnRefresh) {
    // The last argument limits the fault to queries holding that text, so it strikes the read of
    // the business's members.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                     Fault::answer(503, Json{{"message", "down"}}), QStringLiteral("business_id=eq."));
    open();
    ASSERT_EQ(screen->flow()->content(), UsersFlow::Content::Error);
    EXPECT_TRUE(screen->errorState()->isVisible());
    EXPECT_FALSE(screen->errorState()->message().isEmpty());
    // The fault stays in force until it is cleared, so it has to go before the refresh key asks
    // again.
    backend.clearFaults();
    QTest::keyClick(screen.get(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return screen->flow()->content() == UsersFlow::Content::List; }));
    EXPECT_EQ(titles().size(), 3);
}

TEST_F(UsersScreenTest, AListThatHangsGivesUpAfterFifteenSeconds) {
    // Known before the screen asks: the list is then read once.
    membership();
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"), Fault::hanging(1),
                     QStringLiteral("business_id=eq."));
    // Built by hand instead of with open(), which waits for loading to end; here that happens only
    // after the clock is moved further down.
    screen = std::make_unique<UsersScreen>(*container);
    screen->resize(480, 900);
    screen->show();
    // Waits for the request to be logged, so that the fifteen seconds are spent on a read already
    // under way.
    ASSERT_TRUE(waitFor([&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                             u("business_id=eq.")) == 1;
    }));
    EXPECT_TRUE(screen->skeleton()->isVisible());
    clock.advance(15s);
    ASSERT_TRUE(waitFor([&] { return screen->flow()->content() == UsersFlow::Content::Error; }));
    EXPECT_FALSE(screen->skeleton()->isVisible());
}

TEST_F(UsersScreenTest, ASellerSeesTheTeamButNoneOfTheAdministratorsActions) {
    signInAs(kSellerEmail);
    open();
    EXPECT_FALSE(screen->inviteButton()->isVisible());
    EXPECT_FALSE(screen->receiveSwitch()->isVisible());
    for (QCheckBox* toggle : screen->switches())
        EXPECT_FALSE(toggle->isVisible());
    // Hiding the buttons is not enough: the rename itself gives a seller no dialog, even when
    // called directly.
    EXPECT_EQ(screen->openRename(0), nullptr);
}

TEST_F(UsersScreenTest, WithoutAMembershipOnlyTheIntroShows) {
    signInNewcomer();
    open();
    // Having no membership counts as a finished, empty list and not as an error, so open() returns
    // normally.
    EXPECT_EQ(screen->flow()->content(), UsersFlow::Content::List);
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_TRUE(screen->intro()->isVisible());
    EXPECT_EQ(calls("set_member_active"), 0);
}

TEST_F(UsersScreenTest, ByKeyboardTheSwitchesAndTheRowsAreReachedInTheOrderDrawn) {
    open();
    const int luis = rowOf(sellerId);
    QWidget* rename = screen->rows()[luis]->findChild<QWidget*>(QStringLiteral("rename"));
    QCheckBox* access = screen->switches()[luis];
    rename->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rename, Qt::Key_Tab);
    // From the name of a row, Tab goes to the access switch of the same row before any other row.
    EXPECT_EQ(QApplication::focusWidget(), access);
    // Space switches the member's access.
    QTest::keyClick(access, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return calls("set_member_active") == 1; }));
    ASSERT_TRUE(waitFor([&] { return !screen->switches()[luis]->isChecked(); }));
    // Enter on a row opens its name.
    rename = screen->rows()[luis]->findChild<QWidget*>(QStringLiteral("rename"));
    rename->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rename, Qt::Key_Return);
    SoftDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = screen->findChild<SoftDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("name"))->text(), u("Luis Gómez"));
    // Escape leaves the name as it was, which the count of zero calls confirms.
    QTest::keyClick(dialog, Qt::Key_Escape);
    closed();
    EXPECT_EQ(calls("set_member_name"), 0);
}
