/*
 * Checks the two yes-or-no dialogs, for leaving unsaved work and for a price below cost: their
 * texts, and the bool each way of answering gives. Each dialog is opened once per answer in a
 * fresh window, its texts are compared with the table, the answer is given by mouse or key, and
 * the task returned at opening is awaited for the result. Only the confirm button and Enter give
 * true.
 */
#include "app/messages/confirm_dialogs.h"

#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"

#include "support/event_loop.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace verallo;

namespace {

// One row per dialog: how to open it and the exact texts it must show. A new confirmation with the
// same shape is covered by adding a row.
struct DialogCase {
    const char* name;
    std::function<QCoro::Task<bool>(QWidget*)> open;
    QString title;
    QString content;
    QString decline;
    QString confirm;
};

// The order shows in failure messages, which print the number: "belowCost answer 3" is Escape on
// the second dialog.
enum class Answer { Decline, Confirm, Enter, Escape, Outside };

const DialogCase kDialogs[] = {
    {"discard", confirmDiscard, QStringLiteral("¿Salir sin guardar?"),
     QStringLiteral("Perderás lo que escribiste."), QStringLiteral("Seguir editando"),
     QStringLiteral("Salir sin guardar")},
    {"belowCost", confirmBelowCost, QStringLiteral("El precio queda por debajo del costo"),
     QStringLiteral("Venderías perdiendo dinero con este producto. ¿Confirmar de todos modos?"),
     QStringLiteral("No, revisar"), QStringLiteral("Confirmar")},
};

// Texts are compared whole by contains() on the list, so a label with extra words around the
// expected text does not count.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

TEST(ConfirmDialogs, EachButtonGivesItsResultAndDismissingGivesFalse) {
    ScopedReduceMotion reduced(true);
    const std::pair<Answer, bool> answers[] = {{Answer::Decline, false},
                                               {Answer::Confirm, true},
                                               {Answer::Enter, true},
                                               {Answer::Escape, false},
                                               {Answer::Outside, false}};
    for (const auto& dialogCase : kDialogs) {
        // Two dialogs with five answers each make ten rounds.
        for (const auto& [answer, expected] : answers) {
            SCOPED_TRACE(std::string(dialogCase.name) + " answer " + std::to_string(int(answer)));
            // A new window each round, so findChild cannot meet a dialog left from the round
            // before.
            QWidget window;
            window.resize(500, 400);
            window.show();
            // The task runs as soon as it is called, up to its first wait, so the dialog is
            // already a child of the window on the next line. The result is collected only after
            // the answer.
            auto task = dialogCase.open(&window);
            auto* dialog = window.findChild<SoftDialog*>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(labelTexts(dialog).contains(dialogCase.title));
            EXPECT_TRUE(labelTexts(dialog).contains(dialogCase.content));
            auto* decline = dialog->findChild<QPushButton*>(QStringLiteral("decline"));
            auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirm"));
            ASSERT_NE(decline, nullptr);
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(decline->text(), dialogCase.decline);
            EXPECT_EQ(confirm->text(), dialogCase.confirm);
            switch (answer) {
            case Answer::Decline:
                QTest::mouseClick(decline, Qt::LeftButton);
                break;
            case Answer::Confirm:
                QTest::mouseClick(confirm, Qt::LeftButton);
                break;
            case Answer::Enter: {
                // As the dialog opened, with no control of its own chosen yet: Enter takes the default
                // button.
                QWidget* focused = window.focusWidget();
                // With nothing focused, focusWidget() gives null and the key goes to the dialog
                // itself.
                QTest::keyClick(focused ? focused : dialog, Qt::Key_Return);
                break;
            }
            case Answer::Escape:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            case Answer::Outside:
                // The click lands on the barrier around the card, 4 pixels in from its top left
                // corner, where the card does not reach.
                QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(4, 4));
                break;
            }
            // The task can be moved but not copied, so it is given up here; nothing may use it
            // after this.
            EXPECT_EQ(test::await(std::move(task)), expected);
        }
    }
}
