/*
 * Checks the feedback form in two steps: first the plain validation of a kind and a text, then the
 * sending flow run against the test backend with the settings procedures installed. The flow tests
 * set a text, await the send and compare the flow's error, sent and busy states with the calls the
 * backend recorded. The timeout and the hourly limit are reached by moving the fixture's clock,
 * not by waiting.
 */
#include "features/account/feedback_form.h"

#include "../team/team_fixture.h"
#include "core/analytics/analytics.h"
#include "support/backend/settings_procedures.h"

#include <gtest/gtest.h>

namespace verallo::test {
namespace {

TEST(FeedbackForm, AKindOfTheThreeAndATrimmedTextOfAtMost2000Characters) {
    struct Case {
        const char* name;
        QString kind;
        QString text;
        std::optional<QString> error;
    };
    // The last two rows fix where the limit is measured: 2000 letters plus three blanks are 2003
    // characters as typed and pass, while 2001 letters without blanks fail.
    const Case cases[] = {
        {"an idea", QStringLiteral("idea"), QStringLiteral("Más colores"), std::nullopt},
        {"another kind", QStringLiteral("queja"), QStringLiteral("Algo"),
         QStringLiteral("Elige qué tipo de comentario es.")},
        {"only blanks", QStringLiteral("error"), QStringLiteral("  \n\t "),
         QStringLiteral("Escribe tu comentario.")},
        {"2000 once trimmed", QStringLiteral("otro"),
         QStringLiteral("  ") + QString(2000, u'a') + QStringLiteral(" "), std::nullopt},
        {"2001", QStringLiteral("otro"), QString(2001, u'a'),
         QStringLiteral("El comentario es demasiado largo (máximo 2000 letras).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feedbackError(c.kind, c.text), c.error);
    }
    QStringList codes;
    for (const FeedbackKind& kind : feedbackKinds())
        codes << kind.code + QLatin1Char('=') + kind.label;
    EXPECT_EQ(codes, (QStringList{"idea=Una idea", "error=Un error", "otro=Otra cosa"}));
}

class FeedbackFormTest : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        installSettingsProcedures(backend);
    }
    int sent() const { return calls("send_feedback"); }
    // Sums the pending counts kept under this key. The analytics instance is shared by the whole
    // process and may already hold some, so a test compares with a figure taken beforehand instead
    // of with a fixed number.
    int counted() {
        int count = 0;
        for (const auto& [key, times] : Analytics::instance().pendingCounts())
            if (key == QLatin1String("app:feedback"))
                count += times;
        return count;
    }
};

TEST_F(FeedbackFormTest, ACommentGoesTrimmedWithTheVersionAndIsThankedUntilTheUserWritesAgain) {
    FeedbackFormFlow flow(*container);
    int cleared = 0;
    QObject::connect(&flow, &FeedbackFormFlow::textCleared, [&cleared] { ++cleared; });
    flow.setKind(QStringLiteral("error"));
    flow.setText(QStringLiteral("  La caja no suma bien \n"));
    const int before = counted();
    await(flow.send());
    EXPECT_EQ(
        lastParams("send_feedback"),
        (Json{{"p_kind", "error"}, {"p_message", "La caja no suma bien"}, {"p_app_version", "0.26.0"}}));
    EXPECT_TRUE(flow.isSent());
    EXPECT_FALSE(flow.isBusy());
    EXPECT_TRUE(flow.text().isEmpty());
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(counted(), before + 1);

    // One letter is enough to drop the thanks. The text is then emptied, so the next send fails
    // validation before any request and the backend still has its single call.
    flow.setText(QStringLiteral("O"));
    EXPECT_FALSE(flow.isSent());
    flow.setText(QString());
    await(flow.send());
    EXPECT_EQ(flow.error(), QStringLiteral("Escribe tu comentario."));
    EXPECT_EQ(sent(), 1);
}

TEST_F(FeedbackFormTest, AFailedSendingSaysWhyAndKeepsTheText) {
    struct Case {
        const char* name;
        std::function<void(TestBackend&)> fault;
        QString error;
    };
    const QString path = rpcPath(QStringLiteral("send_feedback"));
    const Case cases[] = {
        {"too many comments",
         [path](TestBackend& b) {
             b.addFault(QStringLiteral("POST"), path, Fault::answer(429, Json{{"message", "RATE_LIMITED"}}));
         },
         QStringLiteral("Has enviado muchos comentarios. Inténtalo más tarde.")},
        {"another refusal",
         [path](TestBackend& b) {
             b.addFault(QStringLiteral("POST"), path,
                        Fault::answer(400, Json{{"message", "INVALID_MESSAGE"}}));
         },
         QStringLiteral("No pude enviarlo. Inténtalo otra vez.")},
        {"no connection",
         [path](TestBackend& b) { b.addFault(QStringLiteral("POST"), path, Fault::dropped()); },
         QStringLiteral("Sin conexión: no se envió. Tu texto sigue aquí; inténtalo cuando tengas internet.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault left from the previous row would still match the same path, so the list is
        // emptied before the next one is added.
        backend.clearFaults();
        c.fault(backend);
        FeedbackFormFlow flow(*container);
        // No kind is chosen, and the send still reaches the server: a new flow starts with a kind
        // that passes validation.
        flow.setText(QStringLiteral("Quiero pagar con tarjeta"));
        await(flow.send());
        EXPECT_EQ(flow.error(), c.error);
        EXPECT_FALSE(flow.isSent());
        EXPECT_FALSE(flow.isBusy());
        EXPECT_EQ(flow.text(), QStringLiteral("Quiero pagar con tarjeta"));
    }
}

TEST_F(FeedbackFormTest, AnUnansweredSendingEndsAfterFifteenSeconds) {
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("send_feedback")), Fault::hanging());
    FeedbackFormFlow flow(*container);
    flow.setText(QStringLiteral("Hola"));
    auto sending = SharedFuture<void>::start(flow.send());
    // The request has to be on its way before the clock moves, so that the advance counts against
    // its time limit.
    ASSERT_TRUE(runUntil([&] { return calls("send_feedback") == 1; }));
    // A second press while it runs sends nothing more.
    await(flow.send());
    EXPECT_TRUE(flow.isBusy());
    // 14999 ms is one short of the limit; events are processed so that a timer due too early would
    // show. Two more make 15001 ms, just past it.
    clock.advance(std::chrono::milliseconds(14999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sending.isReady());
    clock.advance(std::chrono::milliseconds(2));
    ASSERT_TRUE(runUntil([&] { return sending.isReady(); }));
    EXPECT_EQ(
        flow.error(),
        QStringLiteral("Sin conexión: no se envió. Tu texto sigue aquí; inténtalo cuando tengas internet."));
    EXPECT_EQ(sent(), 1);
}

TEST_F(FeedbackFormTest, TheServerLimitsCommentsToFiveAnHour) {
    // These five go through the client directly and use up the hour's allowance, leaving the
    // flow's own send as the sixth.
    for (int i = 0; i < 5; ++i)
        await(client->rpc(QStringLiteral("send_feedback"),
                          Json{{"p_kind", "idea"}, {"p_message", "Una más"}, {"p_app_version", "0.26.0"}}));
    FeedbackFormFlow flow(*container);
    flow.setText(QStringLiteral("La sexta"));
    await(flow.send());
    EXPECT_EQ(flow.error(), QStringLiteral("Has enviado muchos comentarios. Inténtalo más tarde."));
    // The refused text is still in the flow, so once the hour has passed a plain second send is
    // enough.
    clock.advance(std::chrono::hours(1));
    await(flow.send());
    EXPECT_TRUE(flow.isSent());
}

} // namespace
} // namespace verallo::test
