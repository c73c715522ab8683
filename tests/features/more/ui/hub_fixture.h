#pragma once

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/reduced_motion.h"
#include "core/database/app_database.h"
#include "core/providers/providers_fixture.h"
#include "features/accessibility/data/accessibility.h"
#include "features/features.h"
#include "features/more/ui/menu_row.h"
#include "features/more/ui/more_screen.h"
#include "features/orders/data/orders_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "features/shifts/data/shift_gate.h"
#include "support/backend/business_rows.h"
#include "support/backend/outbox_procedures.h"
#include "support/fake_update_service.h"

#include <QTest>

#include <gtest/gtest.h>

namespace verallo::test {

inline QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The real route table and shell over the test backend, with the demo user signed in as a member of one
// business whose role, settings and working mode each test chooses.
class HubTest : public ProvidersTest {
protected:
    static inline const QString kBusiness = QStringLiteral("b-hub");

    ScopedReduceMotion still{true};
    FakeUpdateService updates;

    void SetUp() override {
        registerFeatures();
        ProvidersTest::SetUp();
        installOutboxProcedures(backend);
        signIn();
    }

    void TearDown() override {
        if (container && container->contains(routerProvider))
            container->read(routerProvider)->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProvidersTest::TearDown();
    }

    // Makes the user a member of the business as `role`, with the business `settings` and the working mode
    // ("full" or "basic") stored for the user.
    void joinAs(const char* role, Json settings = Json::object(), const char* mode = "full") {
        seedMembership(backend, kBusiness, userId, role, std::move(settings));
        await(db().setValue(QStringLiteral("ui_mode:") + userId, QString::fromLatin1(mode)));
    }

    // `count` pending catalogue orders of the business, and one of each kind that does not count.
    void addOrders(int count) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i)
            rows.push_back(Json{
                {"id", "o-" + std::to_string(i)}, {"business_id", sstr(kBusiness)}, {"status", "pending"}});
        rows.push_back(Json{{"id", "o-done"}, {"business_id", sstr(kBusiness)}, {"status", "confirmed"}});
        rows.push_back(Json{{"id", "o-other"}, {"business_id", "b-other"}, {"status", "pending"}});
        backend.setTable(QStringLiteral("catalog_orders"), rows);
    }

    bool waitFor(const std::function<bool()>& done) {
        return runUntil([&] {
            container->flush();
            return done();
        });
    }

    // Shows the application's router at `size` on the hub once the membership has loaded, and waits until
    // the hub shows what the providers say.
    MoreScreen* openHub(QSize size) {
        Router& shown = router();
        shown.resize(size);
        shown.show();
        EXPECT_TRUE(waitFor([&] { return container->read(membershipProvider).hasValue(); }));
        shown.go(QStringLiteral("/mas"));
        EXPECT_TRUE(waitFor([&] { return hub() != nullptr; }));
        settle();
        return hub();
    }

    MoreScreen* hub() const { return qobject_cast<MoreScreen*>(router().currentScreen()); }
    Router& router() const { return *container->read(routerProvider); }

    template <typename P> bool loading(const P& provider) const {
        return container->contains(provider) && container->read(provider).isLoading();
    }

    // Lets the providers the hub reads answer and the screens follow them.
    void settle() {
        // A hub just shown starts reading at the next turn.
        for (int i = 0; i < 3; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(waitFor([&] {
            return !loading(membershipProvider) && !loading(paymentConfigProvider) &&
                   !loading(requireShiftProvider) && !loading(uiModeProvider) &&
                   !loading(pendingOrdersCountProvider) && !loading(unsyncedOpsProvider);
        }));
        for (int i = 0; i < 6; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
    }

    // The rows shown inside `root`, in order.
    static QList<MenuRow*> rows(QWidget* root) {
        QList<MenuRow*> shown;
        for (MenuRow* row : root->findChildren<MenuRow*>())
            if (row->isVisibleTo(root))
                shown << row;
        return shown;
    }

    static QString titles(const QList<MenuRow*>& list) {
        QStringList names;
        for (MenuRow* row : list)
            names << row->entry().title;
        return names.join(QStringLiteral(" | "));
    }

    static MenuRow* row(QWidget* root, const QString& title) {
        for (MenuRow* each : rows(root))
            if (each->entry().title == title)
                return each;
        return nullptr;
    }

    static void tap(QWidget* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
};

} // namespace verallo::test
