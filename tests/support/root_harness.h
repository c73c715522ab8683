#pragma once

#include "app/root/verallo_app.h"
#include "app/theme/theme_mode.h"
#include "core/database/app_database.h"
#include "core/state/state.h"
#include "support/test_client.h"

#include <QTemporaryDir>

#include <memory>

namespace verallo::test {

// The real root with every feature registered, over the test backend and a database in a temporary folder,
// built light: a user (whose first run counts as done: setup, tutorial, tour) can sign in. The membership,
// the payment configuration and the rate answer at once; nothing syncs.
class RootHarness {
public:
    static inline const QString kEmail = QStringLiteral("ana@example.com");
    static inline const QString kPassword = QStringLiteral("clave segura");

    // Who the user is once signed in.
    enum class Member {
        // A seller of a business.
        Seller,
        // The administrator of a business whose location is not known yet: the location screen comes first.
        AdminWithoutLocation,
        // Nobody's member yet: the welcome screen that creates a business.
        Newcomer,
    };

    explicit RootHarness(QSize size = {1280, 800}, Member member = Member::Seller);
    ~RootHarness();

    VeralloApp& app() { return *m_app; }
    ProviderContainer& container() { return *m_container; }
    QString location();
    // Runs the event loop until the router shows `location`; whether it did.
    bool reach(const QString& location);
    void signIn();
    // Switches the theme mode at run time and waits until the root has applied it.
    void switchTo(ThemeMode mode);

private:
    TestClient m_net;
    QTemporaryDir m_dir;
    std::shared_ptr<AppDatabase> m_database;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<VeralloApp> m_app;
};

} // namespace verallo::test
