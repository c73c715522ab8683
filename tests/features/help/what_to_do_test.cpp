/*
 * Opens the job list at "/mas/que-hacer" through the app's own router and checks which jobs a role
 * sees, what a job's sheet holds and where its buttons lead. The path is the same in the tests
 * that use a sheet: openTasks signs in and waits for the list, openTask taps the card with a given
 * title, and sheet() finds what opened. Screen and sheet are looked up through the router instead
 * of being stored, so a null result means that one is not there now. Navigation settles over
 * several event loop turns, so waits and settle() come before the reads that depend on it.
 */
#include "features/tour/tour_fixture.h"

#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/soft_dialog.h"
#include "features/help/data/help_topics.h"
#include "features/help/ui/step_rows.h"
#include "features/help/ui/what_to_do_screen.h"

#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

class WhatToDoTest : public TourTest {
protected:
    // Lands on "/mas" first and only then opens the list above it. The EXPECT does not stop the
    // test, so when the list never appears the failure is recorded and null is returned.
    WhatToDoScreen* openTasks(const char* role) {
        openAt(role, {1280, 800}, QStringLiteral("/mas"));
        openLocation(*container, QStringLiteral("/mas/que-hacer"));
        EXPECT_TRUE(waitFor([&] { return tasks() != nullptr; }));
        settle();
        return tasks();
    }
    // The cast gives null while another screen is current, which is how the tests tell that the
    // list is back after a pop.
    WhatToDoScreen* tasks() const { return qobject_cast<WhatToDoScreen*>(router().currentScreen()); }
    // Null once the sheet has been destroyed, so the tests also use it to wait for closing.
    WhatToDoSheet* sheet() const { return router().findChild<WhatToDoSheet*>(); }

    // Opens the sheet of the task titled `title` by its card.
    WhatToDoSheet* openTask(const char* title) {
        WhatToDoScreen* screen = tasks();
        // Tasks and cards run in parallel: the position of the title in tasks() is the position of
        // its card in cards().
        for (qsizetype i = 0; i < screen->tasks().size(); ++i)
            if (screen->tasks()[i].title == QString::fromUtf8(title)) {
                tap(screen->cards()[i]);
                settle();
                return sheet();
            }
        // Records the failure without ending the test; callers that check the result for null stop
        // there.
        ADD_FAILURE() << "no task " << title;
        return nullptr;
    }

    static QStringList titles(const QList<WhatToDoTask>& list) {
        QStringList names;
        for (const WhatToDoTask& task : list)
            names << task.title;
        return names;
    }
};

TEST_F(WhatToDoTest, ASellerSeesFiveJobsAndAnAdministratorThirteen) {
    WhatToDoScreen* screen = openTasks("seller");
    EXPECT_EQ(titles(screen->tasks()),
              QStringList({"Quiero vender", "Alguien me debe", "Quiero saber cuánto vendí",
                           "Quiero cerrar mi caja", "Tengo un problema"}));
    EXPECT_EQ(screen->cards().size(), 5);
    // The administrator's list is read straight from the data, with no second sign-in: true asks
    // for the jobs of an administrator.
    EXPECT_EQ(shownTasks(true).size(), 13);
    EXPECT_EQ(screen->cards().first()->accessibleName(), QStringLiteral("Quiero vender"));
}

TEST_F(WhatToDoTest, EveryJobWithoutStepsOfItsOwnNamesAHelpTopic) {
    for (const WhatToDoTask& task : whatToDoTasks()) {
        // A job with steps of its own may do without a topic, so it is left out here.
        if (!task.ownSteps.isEmpty())
            continue;
        ASSERT_TRUE(task.topic.has_value()) << task.title.toStdString();
        EXPECT_NE(helpTopic(*task.topic), nullptr) << task.title.toStdString();
        EXPECT_EQ(taskSteps(task), helpTopic(*task.topic)->steps);
    }
}

TEST_F(WhatToDoTest, PayingAnEmployeeHasItsOwnThreeStepsAndNoSecondButton) {
    openTasks("admin");
    WhatToDoSheet* shown = openTask("Quiero pagarle a un empleado");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->findChild<StepRows*>()->steps(),
              QStringList({"Abre «Salario y comisiones».", "Elige al vendedor y mira cuánto le toca cobrar.",
                           "Págale y márcalo como pagado."}));
    EXPECT_EQ(shown->secondButton(), nullptr);
    EXPECT_EQ(shown->doButton()->spec().label, QStringLiteral("Hacerlo ahora"));
}

TEST_F(WhatToDoTest, HowMuchIEarnedOffersHowMyDayGoes) {
    openTasks("admin");
    WhatToDoSheet* shown = openTask("Quiero saber cuánto gané");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->secondButton(), nullptr);
    EXPECT_EQ(shown->secondButton()->text(), QStringLiteral("Ver cómo va mi día"));
    tap(shown->secondButton());
    // "/mas/mi-dia" is the figures screen's tab of today.
    EXPECT_TRUE(waitFor([&] {
        return router().currentLocation() == QStringLiteral("/mas/mis-numeros?tab=hoy");
    })) << router().currentLocation().toStdString();
    // The second button must also take the sheet away, not just navigate beneath it.
    EXPECT_TRUE(waitFor([&] { return sheet() == nullptr; }));
}

TEST_F(WhatToDoTest, SellingSwitchesToTheSaleTabAndADebtOpensAboveTheList) {
    openTasks("seller");
    tap(openTask("Alguien me debe")->doButton());
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/mas/por-cobrar"); }));
    router().pop();
    // Both conditions matter before the next tap: with the first sheet still closing, sheet()
    // could return that one instead of the sheet for "Quiero vender".
    ASSERT_TRUE(waitFor([&] { return tasks() != nullptr && sheet() == nullptr; }));

    tap(openTask("Quiero vender")->doButton());
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/venta"); }));
    // Selling changes the tab and leaves nothing to go back to, while the debt screen above was
    // pushed and could be popped.
    EXPECT_EQ(router().currentBranch(), 1);
    EXPECT_FALSE(router().canPop());
}

TEST_F(WhatToDoTest, AJobWhoseTopicIsMissingShowsItsTitleAndButtonsOnly) {
    openTasks("admin");
    // Works on a copy, so the topic changed here does not reach the list other tests read.
    WhatToDoTask lost = whatToDoTasks().first();
    lost.topic = QStringLiteral("no-existe");
    ASSERT_NE(showTask(tasks(), *container, lost), nullptr);
    settle();
    ASSERT_NE(sheet(), nullptr);
    // Without steps no StepRows is built at all, instead of an empty one.
    EXPECT_EQ(sheet()->findChild<StepRows*>(), nullptr);
    EXPECT_NE(sheet()->doButton(), nullptr);
}

} // namespace

namespace {

TEST_F(WhatToDoTest, TheKeyboardGoesDownTheJobsAndOpensOne) {
    WhatToDoScreen* screen = openTasks("seller");
    QWidget* window = screen->window();
    screen->cards().first()->setFocus(Qt::TabFocusReason);
    // Keys go to whatever holds the focus now, not to a chosen card, so the test follows the real
    // tab order.
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), static_cast<QWidget*>(screen->cards()[1]));
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_NE(sheet(), nullptr);
    // The second card of a seller is "Alguien me debe", whose steps come from this topic.
    EXPECT_EQ(sheet()->findChild<StepRows*>()->steps(), helpTopic(QStringLiteral("cobrar-fiado"))->steps);
}

} // namespace
