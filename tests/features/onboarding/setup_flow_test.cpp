/*
 * Tests the object behind the first-run setup pages, without any widgets. An administrator passes
 * five pages in a fixed order: currencies, catalogue, cost, category and profile; a seller gets
 * the profile alone. Answers are set on the flow, then confirm() saves the page or skip() passes
 * it, and the outcome says whether the flow advanced, stayed, ignored the call or finished, and
 * where to go next. Opening marks the flow as "skipped" in the key-value store, and finishing with
 * a confirmed page turns that into "done". Requests are checked against the backend's log, and
 * time limits with the test clock.
 */
#include "core/database/key_value_keys.h"
#include "core/money/money.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/onboarding/ui/setup_flow.h"
#include "features/products/data/product_keys.h"
#include "first_run_fixture.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

using Kind = SetupOutcome::Kind;

// Holds one flow at a time; the user has to be signed in before open(), because the pages depend
// on that user's role.
class SetupFlowTest : public FirstRunTest {
protected:
    std::unique_ptr<SetupFlow> flow;

    // Each call replaces the flow with a new one, as if the user had started again, so answers not
    // saved are gone and a reference from an earlier call is no longer valid.
    SetupFlow& open() {
        flow = std::make_unique<SetupFlow>(*container);
        await(flow->open());
        EXPECT_TRUE(flow->isLoaded());
        return *flow;
    }

    SetupOutcome confirm() { return await(flow->confirm()); }
    SetupOutcome skip() { return await(flow->skip()); }
};

} // namespace

TEST_F(SetupFlowTest, OpeningMarksTheFlowSeenAndStartsFromTheShopsSettings) {
    signInAs(kEmail);
    // The unknown "gold" and the second "usd_cash" are left out and the order is kept, which gives
    // usd_cash, cup_cash.
    business()["settings"]["payment_methods"] = Json::array({"usd_cash", "gold", "cup_cash", "usd_cash"});
    business()["settings"]["base_currency"] = "USD";
    business()["settings"]["usd_rate_mode"] = "manual";
    business()["settings"]["cost_method"] = "last";
    open();
    // Written on opening and not at the end, so a user who leaves halfway is already recorded as
    // having skipped.
    EXPECT_EQ(value(setupKey(shop.userId)), QStringLiteral("skipped"));
    EXPECT_EQ(flow->selectedMethods(), (QStringList{"usd_cash", "cup_cash"}));
    EXPECT_EQ(flow->baseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(flow->usdRateMode(), QStringLiteral("manual"));
    EXPECT_EQ(flow->costMethod(), QStringLiteral("last"));
    EXPECT_EQ(flow->steps().size(), 5);
    EXPECT_FALSE(flow->catalogAnswer());
    EXPECT_FALSE(flow->category());

    // A value already there stays.
    setValue(setupKey(shop.userId), QStringLiteral("done"));
    open();
    EXPECT_EQ(value(setupKey(shop.userId)), QStringLiteral("done"));
}

TEST_F(SetupFlowTest, AnAdministratorSavesEachPageWithItsProcedureAndEndsOnTheWizard) {
    signInAs(kEmail);
    open();
    ASSERT_EQ(flow->currentStep(), SetupStep::Currencies);
    // The shop starts with cup_cash and cup_transfer chosen, so this switches the transfer off and
    // the next line switches Zelle on, leaving cup_cash and usd_zelle.
    flow->toggleMethod(QStringLiteral("cup_transfer"));
    flow->toggleMethod(QStringLiteral("usd_zelle"));
    ASSERT_EQ(confirm().kind, Kind::Advanced);
    EXPECT_EQ(lastParams("set_payment_settings"), (Json{{"p_business", sstr(shop.businessId)},
                                                        {"p_base", "CUP"},
                                                        {"p_methods", Json::array({"cup_cash", "usd_zelle"})},
                                                        {"p_usd_mode", "auto"}}));
    EXPECT_EQ(business()["settings"]["payment_methods"], Json::array({"cup_cash", "usd_zelle"}));

    ASSERT_EQ(flow->currentStep(), SetupStep::Catalog);
    // "luego" is a valid answer that lets the page advance, but it does not count as wanting the
    // catalogue.
    flow->setCatalogAnswer(QStringLiteral("luego"));
    ASSERT_EQ(confirm().kind, Kind::Advanced);
    EXPECT_FALSE(flow->wantsCatalog());

    ASSERT_EQ(flow->currentStep(), SetupStep::Cost);
    flow->setCostMethod(QStringLiteral("last"));
    ASSERT_EQ(confirm().kind, Kind::Advanced);
    EXPECT_EQ(lastParams("set_cost_method"),
              (Json{{"p_business", sstr(shop.businessId)}, {"p_method", "last"}}));
    // The cost method goes to the backend and is also kept in the local store under the shop's
    // key.
    EXPECT_EQ(value(kv::costMethod(shop.businessId).name()), QStringLiteral("last"));

    ASSERT_EQ(flow->currentStep(), SetupStep::Category);
    // Confirming without a category gives a message and keeps the page, so the same page can be
    // confirmed again once one is set.
    EXPECT_EQ(confirm().message, QStringLiteral("Elige una categoría o salta este paso."));
    flow->setCategory(QStringLiteral("cafeteria"));
    ASSERT_EQ(confirm().kind, Kind::Advanced);
    EXPECT_EQ(lastParams("set_business_profile"),
              (Json{{"p_business", sstr(shop.businessId)}, {"p_category", "cafeteria"}}));
    EXPECT_EQ(business()["category"], "cafeteria");

    ASSERT_EQ(flow->currentStep(), SetupStep::Profile);
    ASSERT_TRUE(flow->isLastStep());
    // Chosen with a one-digit month and day to show that the date is sent padded, as 1990-03-07.
    flow->setBirthday(QDate(1990, 3, 7));
    flow->setNotifyPush(false);
    const SetupOutcome end = confirm();
    EXPECT_EQ(lastParams("set_user_profile"),
              (Json{{"p_birthday", "1990-03-07"}, {"p_notify_email", true}, {"p_notify_push", false}}));
    EXPECT_EQ(end.kind, Kind::Finished);
    // The catalogue was put off and the wizard is still pending, so the wizard is the next place
    // to go.
    EXPECT_EQ(end.next, QStringLiteral("/asistente-inicial"));
    EXPECT_EQ(value(setupKey(shop.userId)), QStringLiteral("done"));
}

TEST_F(SetupFlowTest, ABaseOtherThanThePesoSendsTheManualDollarMode) {
    signInAs(kEmail);
    open();
    // Both peso methods go off before the euro goes on, so the euro is the only method left and
    // the base has to follow it from CUP to EUR.
    flow->toggleMethod(QStringLiteral("cup_cash"));
    flow->toggleMethod(QStringLiteral("cup_transfer"));
    flow->toggleMethod(QStringLiteral("eur"));
    EXPECT_EQ(flow->selectedMethods(), QStringList{QStringLiteral("eur")});
    ASSERT_EQ(confirm().kind, Kind::Advanced);
    EXPECT_EQ(lastParams("set_payment_settings")["p_base"], "EUR");
    // The shop with a peso base sends "auto"; with the euro as base the mode becomes "manual"
    // although nobody chose it.
    EXPECT_EQ(lastParams("set_payment_settings")["p_usd_mode"], "manual");
    EXPECT_EQ(flow->baseCurrency(), QStringLiteral("EUR"));
}

TEST_F(SetupFlowTest, SkippingEveryPageSendsNothingAndOneConfirmedPageCountsAsDone) {
    signInAs(kEmail);
    open();
    // Drops the requests made by signing in and opening, so the check below sees only what the
    // skips sent.
    backend.clearLog();
    // Four of the five pages advance, and the fifth skip finishes the flow.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(skip().kind, Kind::Advanced);
    EXPECT_EQ(skip().kind, Kind::Finished);
    for (const LoggedRequest& request : backend.requests())
        EXPECT_FALSE(request.path.startsWith(QStringLiteral("/rpc/"))) << request.path.toStdString();
    EXPECT_EQ(value(setupKey(shop.userId)), QStringLiteral("skipped"));

    // The catalogue page sends nothing, yet confirming it is a saved page; a "yes" then skipped is no "yes".
    open();
    ASSERT_EQ(skip().kind, Kind::Advanced);
    flow->setCatalogAnswer(QStringLiteral("si"));
    ASSERT_EQ(skip().kind, Kind::Advanced);
    EXPECT_FALSE(flow->wantsCatalog());
    open();
    ASSERT_EQ(skip().kind, Kind::Advanced);
    flow->setCatalogAnswer(QStringLiteral("si"));
    ASSERT_EQ(confirm().kind, Kind::Advanced);
    EXPECT_TRUE(flow->wantsCatalog());
    // The currencies and catalogue pages are behind, so these skips pass cost and category, and
    // the one after them ends the flow on the profile.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(skip().kind, Kind::Advanced);
    const SetupOutcome end = skip();
    EXPECT_EQ(end.kind, Kind::Finished);
    // The catalogue wins over the pending wizard.
    EXPECT_EQ(end.next, QStringLiteral("/mas/catalogo"));
    // The store held "skipped" from the first run; a single confirmed page is enough to make it
    // "done".
    EXPECT_EQ(value(setupKey(shop.userId)), QStringLiteral("done"));
}

// "Saltar" pressed while the loader shows would move past a page whose answers are not read yet.
TEST_F(SetupFlowTest, SkippingWaitsForTheFirstRead) {
    signInAs(kEmail);
    // Holds back the read of the shop by 300 milliseconds of the test clock, long enough to press
    // skip before the answers are there.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"), Fault::delayed(300, 1));
    // Built by hand, because the open() helper waits until loading has finished.
    flow = std::make_unique<SetupFlow>(*container);
    backend.clearLog();
    // The task is kept so that it can be awaited once the clock has released the answer.
    QCoro::Task<> opening = flow->open();
    // The shop's read is on its way; it answers once the clock has moved on.
    ASSERT_TRUE(runUntil([&] {
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QStringLiteral("/rest/v1/businesses"))
                return true;
        return false;
    }));
    ASSERT_FALSE(flow->isLoaded());
    // Ignored and not Stayed: the call has no effect, and the page index remains 0.
    EXPECT_EQ(skip().kind, Kind::Ignored);
    EXPECT_EQ(flow->stepIndex(), 0);
    clock.advance(std::chrono::milliseconds(300));
    await(std::move(opening));
    ASSERT_TRUE(flow->isLoaded());
    EXPECT_EQ(skip().kind, Kind::Advanced);
    EXPECT_EQ(flow->stepIndex(), 1);
}

// The profile is the seller's only page, so it is the last one from the start and confirming it
// finishes the flow.
TEST_F(SetupFlowTest, ASellerAnswersOnlyTheProfileAndIsSentNowhereElse) {
    signInAs(kSellerEmail);
    open();
    ASSERT_EQ(flow->steps(), QList<SetupStep>{SetupStep::Profile});
    ASSERT_TRUE(flow->isLastStep());
    const SetupOutcome end = confirm();
    EXPECT_EQ(end.kind, Kind::Finished);
    // The text after << is evaluated only when the check fails, which is when next holds a value,
    // so reading it there is valid.
    EXPECT_FALSE(end.next) << end.next->toStdString();
    // A birthday left open is sent as null and not omitted, and both kinds of notice are on unless
    // switched off.
    EXPECT_EQ(lastParams("set_user_profile"),
              (Json{{"p_birthday", nullptr}, {"p_notify_email", true}, {"p_notify_push", true}}));
    EXPECT_EQ(value(setupKey(sellerId)), QStringLiteral("done"));
}

TEST_F(SetupFlowTest, WithoutMethodsOrOnAFailedWriteThePageStays) {
    signInAs(kEmail);
    open();
    // Switches off the two methods the shop starts with, which leaves none chosen.
    flow->toggleMethod(QStringLiteral("cup_cash"));
    flow->toggleMethod(QStringLiteral("cup_transfer"));
    const SetupOutcome none = confirm();
    EXPECT_EQ(none.kind, Kind::Stayed);
    EXPECT_EQ(none.message, QStringLiteral("Elige al menos una forma de cobro."));
    // The empty choice is refused by the flow itself, before any request is made.
    EXPECT_EQ(calls("set_payment_settings"), 0);

    flow->toggleMethod(QStringLiteral("cup_cash"));
    // The fault applies to one request only, so the confirm() at the end of the test reaches the
    // real procedure and advances.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_payment_settings"),
                     Fault::answer(400, Json{{"message", "ADMIN_REQUIRED"}, {"code", "P0001"}}, 1));
    const SetupOutcome refused = confirm();
    EXPECT_EQ(refused.kind, Kind::Stayed);
    EXPECT_TRUE(refused.message.endsWith(QStringLiteral(" Puedes reintentar o saltar este paso.")))
        << refused.message.toStdString();
    EXPECT_EQ(flow->currentStep(), SetupStep::Currencies);
    EXPECT_FALSE(flow->isBusy());
    // A refused write does not count as a saved page, so it could not turn "skipped" into "done".
    EXPECT_FALSE(flow->hasSaved());
    EXPECT_EQ(confirm().kind, Kind::Advanced);
}

TEST_F(SetupFlowTest, AWriteThatNeverAnswersEndsAfterFifteenSeconds) {
    signInAs(kEmail);
    open();
    // Three skips pass currencies, catalogue and cost, to arrive at the category page.
    ASSERT_EQ(skip().kind, Kind::Advanced);
    ASSERT_EQ(skip().kind, Kind::Advanced);
    ASSERT_EQ(skip().kind, Kind::Advanced);
    flow->setCategory(QStringLiteral("otro"));
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_profile"), Fault::hanging());
    // Started and not awaited, so the flow can be looked at while its write hangs.
    auto pending = SharedFuture<SetupOutcome>::start(flow->confirm());
    ASSERT_TRUE(runUntil([&] { return calls("set_business_profile") == 1; }));
    EXPECT_TRUE(flow->isBusy());
    // Answers are inert while a save runs.
    flow->setCategory(QStringLiteral("hogar"));
    EXPECT_EQ(flow->category(), QStringLiteral("otro"));
    // One millisecond short of the limit the write is still pending, and the next one ends it with
    // the page unchanged.
    clock.advance(SetupFlow::kSaveLimit - std::chrono::milliseconds(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isReady());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(runUntil([&] { return pending.isReady(); }));
    EXPECT_EQ(pending.result().kind, Kind::Stayed);
    EXPECT_FALSE(flow->isBusy());
    EXPECT_EQ(flow->currentStep(), SetupStep::Category);
}

TEST_F(SetupFlowTest, RunAgainTheProfilePageStartsFromTheSavedProfile) {
    signInAs(kSellerEmail);
    open();
    EXPECT_EQ(flow->birthday(), std::nullopt);
    EXPECT_TRUE(flow->notifyEmail());
    flow->setBirthday(QDate(1985, 11, 30));
    flow->setNotifyEmail(false);
    ASSERT_EQ(confirm().kind, Kind::Finished);

    // Opened again (from the settings), the page shows what was saved, not the defaults, and confirming it
    // untouched keeps it.
    ASSERT_TRUE(runUntil([&] {
        return client->auth().currentSession()->user.userMetadata.value("notify_email", Json(true)) ==
               Json(false);
    }));
    open();
    EXPECT_EQ(flow->birthday(), QDate(1985, 11, 30));
    EXPECT_FALSE(flow->notifyEmail());
    EXPECT_TRUE(flow->notifyPush());
    ASSERT_EQ(confirm().kind, Kind::Finished);
    // Both the birthday and the switched-off e-mail are sent again, so confirming an untouched
    // page does not reset them to the defaults.
    EXPECT_EQ(lastParams("set_user_profile"),
              (Json{{"p_birthday", "1985-11-30"}, {"p_notify_email", false}, {"p_notify_push", true}}));
}

TEST_F(SetupFlowTest, TheWizardIsOfferedOnlyWhileItIsPending) {
    signInAs(kEmail);
    // The wizard is marked as passed before the flow opens, so it is no longer pending when the
    // flow ends.
    setValue(tutorialStateKey(shop.userId, kWizardTutorial), QStringLiteral("skipped"));
    open();
    // These results are not checked one by one; had one of the skips not advanced, the fifth would
    // not report Finished.
    for (int i = 0; i < 4; ++i)
        skip();
    const SetupOutcome end = skip();
    EXPECT_EQ(end.kind, Kind::Finished);
    // With no wizard pending and the catalogue skipped, an administrator too finishes without a
    // next place.
    EXPECT_FALSE(end.next);
}
