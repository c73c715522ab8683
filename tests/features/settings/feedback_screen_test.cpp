/*
 * Drives the feedback form on its screen, from choosing a kind and typing to the call the backend
 * receives and the thanks or error shown afterwards. Sending clears the text, while a problem
 * keeps it so that the user can try again.
 */
#include "settings_fixture.h"

#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "features/account/feedback_form.h"
#include "features/settings/ui/feedback_screen.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace verallo::test {
namespace {

using FeedbackScreenTest = SettingsTest;

// The counter takes the text as typed, 2 + 8 + 2 = 12 characters, while the message sent is
// trimmed to the 8 of "Me gusta". The third segment is sent as "otro".
TEST_F(FeedbackScreenTest, TheFormSendsTheChosenKindAndThanksUntilTheUserWritesAgain) {
    auto* screen = place(new FeedbackScreen(*container));
    EXPECT_EQ(screen->kinds()->selected(), 0);
    screen->kinds()->segment(2)->click();
    screen->field()->setFocus();
    QTest::keyClicks(screen->field(), QStringLiteral("  Me gusta  "));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("counter"))->text(), QStringLiteral("12/2000"));
    screen->sendButton()->spec().onPressed();
    ASSERT_TRUE(until([&] { return screen->flow()->isSent(); }));
    EXPECT_EQ(lastParams("send_feedback"),
              (Json{{"p_kind", "otro"}, {"p_message", "Me gusta"}, {"p_app_version", "0.26.0"}}));
    EXPECT_TRUE(screen->field()->toPlainText().isEmpty());
    EXPECT_TRUE(screen->thanks()->isVisibleTo(screen));
    // Choosing a kind is enough to hide the thanks; no text has to be typed.
    screen->kinds()->segment(0)->click();
    EXPECT_FALSE(screen->thanks()->isVisibleTo(screen));
}

// Empty text is refused on the device, so no call is made. The second attempt does reach the
// server, whose refusal appears in the same label.
TEST_F(FeedbackScreenTest, AProblemShowsUnderTheFieldAndTheTextStays) {
    auto* screen = place(new FeedbackScreen(*container));
    screen->sendButton()->spec().onPressed();
    ASSERT_TRUE(until([&] { return screen->errorLabel()->isVisibleTo(screen); }));
    EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("Escribe tu comentario."));
    EXPECT_EQ(calls("send_feedback"), 0);
    QTest::keyClicks(screen->field(), QStringLiteral("Hola"));
    EXPECT_FALSE(screen->errorLabel()->isVisibleTo(screen)) << "typing clears the error";
    refuse("send_feedback", "RATE_LIMITED", 429);
    screen->sendButton()->spec().onPressed();
    ASSERT_TRUE(until([&] { return screen->errorLabel()->isVisibleTo(screen); }));
    EXPECT_EQ(screen->errorLabel()->text(),
              QStringLiteral("Has enviado muchos comentarios. Inténtalo más tarde."));
    EXPECT_EQ(screen->field()->toPlainText(), QStringLiteral("Hola"));
    // The field takes no more than the limit, pasted text included.
    screen->field()->setPlainText(QString(2100, u'a'));
    // Of the 2100 letters, those beyond the limit are cut off.
    EXPECT_EQ(screen->field()->toPlainText().size(), kFeedbackLimit);
}

} // namespace
} // namespace verallo::test
