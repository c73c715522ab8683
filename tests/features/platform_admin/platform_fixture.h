#pragma once

#include "../team/team_fixture.h"

#include "app/ui/soft_dialog.h"
#include "features/account/platform_admin.h"
#include "support/backend/platform_procedures.h"
#include "support/backend/settings_procedures.h"
#include "support/event_loop.h"
#include "support/test_window.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace verallo::test {

// The demo shop's owner Ana, who also runs the platform, signed in over the platform's procedures, with a
// second shop of Mayra's and a shown window for the screens.
class PlatformTest : public TeamTest, public TestWindow {
protected:
    QString mayraId;
    QString mayraShop;

    void SetUp() override {
        TeamTest::SetUp();
        installSettingsProcedures(backend);
        installPlatformProcedures(backend);
        addPlatformAdmin(backend, shop.userId);
        mayraId = backend.addUser(QStringLiteral("mayra@example.com"), kPassword);
        mayraShop = QStringLiteral("b-mayra");
        backend.table(QStringLiteral("businesses"))
            .push_back(Json{{"id", sstr(mayraShop)},
                            {"name", "Dulcería <b>Mayra</b>"},
                            {"timezone", "America/Havana"},
                            {"settings", Json::object()},
                            {"catalog_enabled", true},
                            {"catalog_slug", "dulceria-mayra"},
                            {"moderation_status", "ok"}});
        addMember(backend, mayraShop, mayraId, "admin");
        openWindow(QSize(520, 900));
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

    template <typename T> static T* named(QObject* root, const QString& name) {
        return root->findChild<T*>(name);
    }

    // The platform check once it has answered.
    bool checked() {
        container->read(isPlatformAdminProvider);
        return waitFor([&] { return !container->read(isPlatformAdminProvider).isLoading(); });
    }

    // Types `note` into the note dialog on top and presses "Confirmar"; whether the dialog closed.
    bool confirmNote(const QString& note) {
        if (!until([&] { return !dialogs().isEmpty(); }))
            return false;
        SoftDialog* dialog = dialogs().back();
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("note"))->setPlainText(note);
        dialog->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
        return dialog->isClosing();
    }

    // The local time `day` at `hour`:`minute`, as the server writes it (UTC).
    static std::string serverTime(const QDate& day, int hour, int minute) {
        return sstr(QDateTime(day, QTime(hour, minute)).toUTC().toString(Qt::ISODateWithMs));
    }
};

} // namespace verallo::test
