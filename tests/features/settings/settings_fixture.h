#pragma once

#include "../team/team_fixture.h"

#include "app/ui/soft_dialog.h"
#include "support/backend/settings_procedures.h"
#include "support/backend/setup_procedures.h"
#include "support/event_loop.h"
#include "support/test_window.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace verallo::test {

// The demo shop with the settings' procedures, its owner Ana signed in, and a shown window for the screens.
class SettingsTest : public TeamTest, public TestWindow {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        installSettingsProcedures(backend);
        installSetupProcedures(backend);
        openWindow(QSize(480, 900));
        followContainer(container.get());
        membership();
    }
    void TearDown() override {
        closeWindow();
        TeamTest::TearDown();
    }

    // `screen` in the window, once the providers it watches have settled.
    template <typename W> W* place(W* screen) {
        show(screen);
        for (int i = 0; i < 6; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
        return screen;
    }

    // The first descendant of `root` called `name`, of type T.
    template <typename T> static T* named(QObject* root, const char* name) {
        return root->findChild<T*>(QLatin1String(name));
    }

    void becomeSeller() { signInAs(kSellerEmail); }

    // Queues an operation of `businessId` (the shop's when empty) for the user, in `status`.
    QString queue(OutboxStatus status, QString businessId = {}, QString userId = {}) {
        const QString id = enqueue(QStringLiteral("create_sale"), Json::object(), {}, businessId, userId);
        if (status != OutboxStatus::Pending) {
            OutboxOpChanges changes;
            changes.status = status;
            await(db->updateOp(id, changes));
        }
        return id;
    }
};

} // namespace verallo::test
