/*
 * Puts two settings switches through the same checks: a toggle may move only after the server has
 * taken the change and the configuration has been read back. switchCases() ties each switch's
 * factory to its procedure, setting key and messages, and build() creates the widgets in that
 * order, so an index means the same switch in both lists. Most of the tests call build(), then
 * loaded(), then press(), and compare the toggle, the request, the stored setting and the message
 * bar. Each round clears its message, so that the next one cannot be satisfied by an old text.
 */
#include "features/payments/data/payments_providers.h"
#include "features/team/ui/permission_switch_flow.h"
#include "features/team/ui/sellers_receive_switch.h"
#include "features/team/ui/share_products_switch.h"
#include "team_fixture.h"

#include <QCheckBox>
#include <QVBoxLayout>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The texts in on and off are the messages expected after a successful change. What make returns
// has no owner until build() puts it into the page's layout.
struct SwitchCase {
    const char* name;
    const char* procedure;
    const char* setting;
    const char* on;
    const char* off;
    std::function<PermissionSwitch*(ProviderContainer&)> make;
};

const std::vector<SwitchCase>& switchCases() {
    // Built once, on the first call, so the returned reference stays valid. The order matters: the
    // refusal test takes the share-products switch as index 1.
    static const std::vector<SwitchCase> cases = {
        {"sellersReceive", "set_sellers_can_receive", "sellers_can_receive",
         "Los vendedores ya pueden recibir mercancía", "Los vendedores ya no reciben mercancía",
         [](ProviderContainer& c) -> PermissionSwitch* { return new SellersReceiveSwitch(c); }},
        {"shareProducts", "set_share_products", "share_products", "Gracias: ayudarás a otros negocios",
         "Ya no compartes tus productos",
         [](ProviderContainer& c) -> PermissionSwitch* { return new ShareProductsSwitch(c); }},
    };
    return cases;
}

// Both switches on one shown page.
class PermissionSwitchTest : public TeamTest {
protected:
    std::unique_ptr<QWidget> page;
    // Borrowed pointers: the page owns the widgets, and these are valid only while it lives.
    std::vector<PermissionSwitch*> switches;

    void build() {
        switches.clear();
        page = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page.get());
        for (const SwitchCase& each : switchCases()) {
            switches.push_back(each.make(*container));
            // The layout is already installed on the page, so adding a switch also makes the page
            // its parent and owner.
            column->addWidget(switches.back());
        }
        page->resize(420, 400);
        page->show();
    }
    void TearDown() override {
        page.reset();
        TeamTest::TearDown();
    }
    // Reads the backend's own table, not the app's copy. A key that was never written counts as
    // off.
    bool settingOf(const char* key) {
        return backend.table(QStringLiteral("businesses"))[0]["settings"].value(key, Json(false)) ==
               Json(true);
    }
    // Waits until the switch has its membership and configuration.
    void loaded() {
        membership();
        ASSERT_TRUE(waitFor([&] { return container->read(paymentConfigProvider).hasValue(); }));
        settleLayouts();
    }
    // A real click, which a disabled toggle ignores.
    void press(PermissionSwitch* row) { QTest::mouseClick(row->toggle(), Qt::LeftButton); }
    // Runs `check` on each switch with its case.
    void eachSwitch(const std::function<void(const SwitchCase&, PermissionSwitch*)>& check) {
        for (size_t i = 0; i < switches.size(); ++i) {
            SCOPED_TRACE(switchCases()[i].name);
            check(switchCases()[i], switches[i]);
        }
    }
};

} // namespace

TEST_F(PermissionSwitchTest, ASellerSeesNeitherSwitch) {
    signInAs(kSellerEmail);
    build();
    loaded();
    for (PermissionSwitch* row : switches)
        EXPECT_FALSE(row->isVisible()) << row->title().toStdString();
}

TEST_F(PermissionSwitchTest, BeforeTheConfigurationLoadsBothStandOffAndCanBeSwitchedOn) {
    // The membership is read first, so the switches are visible and the rates request is the one
    // thing still pending.
    membership();
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("business_rates")), Fault::hanging(1));
    build();
    settleLayouts();
    for (PermissionSwitch* row : switches) {
        ASSERT_TRUE(row->isVisible());
        EXPECT_FALSE(row->toggle()->isChecked());
        EXPECT_TRUE(row->toggle()->isEnabled());
    }
    // Lets the held request go before the fixture is torn down.
    backend.releaseHangingConnections();
}

TEST_F(PermissionSwitchTest, ASwitchMovesOnceTheConfigurationIsReadBackAndSaysSo) {
    build();
    loaded();
    eachSwitch([&](const SwitchCase& each, PermissionSwitch* row) {
        // On first, then off: both messages are covered and each switch ends as it began.
        for (const bool on : {true, false}) {
            press(row);
            // Not ahead of the server.
            EXPECT_EQ(row->toggle()->isChecked(), !on);
            EXPECT_FALSE(row->toggle()->isEnabled());
            // Being enabled again is not enough, since the toggle must also have reached the new
            // position.
            ASSERT_TRUE(
                waitFor([&] { return row->toggle()->isEnabled() && row->toggle()->isChecked() == on; }));
            EXPECT_EQ(lastParams(each.procedure),
                      (Json{{"p_business", sstr(shop.businessId)}, {"p_enabled", on}}));
            EXPECT_EQ(settingOf(each.setting), on);
            ASSERT_NE(shownMessage(row), nullptr);
            EXPECT_EQ(shownMessage(row)->text(), u(on ? each.on : each.off));
            EXPECT_FALSE(shownMessage(row)->isError());
            MessageBarManager::forContext(row)->clear();
        }
    });
}

TEST_F(PermissionSwitchTest, WhileACallRunsTheSwitchTakesNoOtherAndGivesUpAfterFifteenSeconds) {
    build();
    loaded();
    eachSwitch([&](const SwitchCase& each, PermissionSwitch* row) {
        hang(each.procedure);
        press(row);
        // The request must have reached the backend before the second tap; otherwise the count of
        // one below would not show that the tap was ignored.
        ASSERT_TRUE(waitFor([&] { return calls(each.procedure) == 1; }));
        // Tapped again meanwhile: nothing.
        press(row);
        // Goes past the disabled toggle straight to the flow, which must turn down a second change
        // by itself and answers with nothing.
        EXPECT_EQ(await(row->flow()->set(true)), std::nullopt);
        // The time limit runs on the test clock, so no real waiting is involved.
        clock.advance(15s);
        ASSERT_TRUE(waitFor([&] { return row->toggle()->isEnabled(); }));
        EXPECT_FALSE(row->toggle()->isChecked());
        ASSERT_NE(shownMessage(row), nullptr);
        EXPECT_TRUE(shownMessage(row)->isError());
        EXPECT_EQ(calls(each.procedure), 1);
        MessageBarManager::forContext(row)->clear();
        // Takes the hanging answer away before the next switch has its turn.
        backend.clearFaults();
    });
}

TEST_F(PermissionSwitchTest, ARefusalShowsItsFriendlyTextAndLeavesTheSettingAsItWas) {
    build();
    loaded();
    refuse("set_share_products", "ADMIN_REQUIRED", 403);
    press(switches[1]);
    // Waits for the message and for the end of the call, as the toggle is checked right after.
    ASSERT_TRUE(
        waitFor([&] { return shownMessage(switches[1]) != nullptr && switches[1]->toggle()->isEnabled(); }));
    EXPECT_EQ(shownMessage(switches[1])->text(), u("Esto solo lo puede hacer el dueño o administrador."));
    EXPECT_FALSE(switches[1]->toggle()->isChecked());
    EXPECT_FALSE(settingOf("share_products"));
}
