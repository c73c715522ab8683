/*
 * Follows an update from the check to the installer: the dialogs over a host window, the
 * notification of a background check, the download and the text for each failure. The dialog tests
 * find labels by text and buttons by object name, and run a prompt as a task that goes on while
 * they click. The download tests use no dialog: DownloadFlow fetches the package from the test
 * backend into a cache folder and hands it to a fake channel. Snoozed builds, builds already told
 * of and kept packages outlast a single call, so the order of calls within a test matters.
 */
#include "updates_fixture.h"

#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/backend/backend_errors.h"
#include "core/notifications/system_notifier.h"
#include "features/updates/data/download_flow.h"
#include "features/updates/data/package_download.h"
#include "features/updates/data/update_records.h"
#include "features/updates/ui/update_prompt.h"
#include "features/updates/ui/update_service.h"
#include "support/fake_update_service.h"
#include "support/recording_notification_platform.h"
#include "support/settle.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;

namespace {

// A window to hold the dialogs, and the platform's service pointed at the test backend.
class UpdateDialogsTest : public UpdatesTest {
protected:
    UpdateDialogsTest() {
        host.resize(420, 800);
        host.show();
        setUpdateService(&service);
    }
    // The service is a member and is destroyed right after this body, so it is taken out of use
    // first. Dialogs still open are deleted here, before the host window goes.
    ~UpdateDialogsTest() override {
        setUpdateService(nullptr);
        for (SoftDialog* open : host.findChildren<SoftDialog*>())
            delete open;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A closing dialog can remain a child of the host for a while, so it is passed over; otherwise
    // a test could read the texts of the dialog before.
    SoftDialog* dialog() const {
        const auto open = host.findChildren<SoftDialog*>();
        for (SoftDialog* candidate : open)
            if (!candidate->isClosing())
                return candidate;
        return nullptr;
    }
    // Without an open dialog the list is empty, so a wait for a text just goes on until a dialog
    // with it appears.
    QStringList texts() const {
        QStringList shown;
        if (SoftDialog* open = dialog())
            for (auto* label : open->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    shown << label->text();
        return shown;
    }
    // Null both when no dialog is open and when the open one has no such button, so a test can
    // check that a choice is not offered.
    QPushButton* button(const char* name) const {
        SoftDialog* open = dialog();
        return open ? open->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    void closeDialog() {
        if (QPushButton* close = button("close"))
            close->click();
        // A dialog that has begun to close no longer counts, so the wait ends as soon as the next
        // lookup cannot find it.
        ASSERT_TRUE(runUntil([&] { return dialog() == nullptr; }));
    }

    ScopedReduceMotion still{true};
    QWidget host;
    // Built from the backend and the folder of the base class, which exist before the members here
    // and outlive them.
    FeedUpdateService service{net.backend.url(), folder.filePath(QStringLiteral("support")),
                              Env::buildNumber()};
};

TEST_F(UpdateDialogsTest, TheManualCheckSaysUpToDateOnlyWhenNothingNewerIsPublished) {
    const QString installed =
        QStringLiteral("Versión instalada: 0.26.0 (build 20261208)\nÚltima publicada: ");
    const struct {
        const char* name;
        Json feed;
        QString title;
        QString text;
    } rows[] = {
        {"the running build", feed(20261208, "0.26.0"), QStringLiteral("Estás al día"),
         installed + QStringLiteral("0.26.0 (build 20261208)")},
        {"a newer build without an offer for this device", feed(20261209),
         QStringLiteral("Hay una versión nueva"),
         installed +
             QStringLiteral("0.27.0 (build 20261209)\n\nEn Linux, Verallo se actualiza con los paquetes "
                            "del sistema.")},
        {"nothing published", nullptr, QStringLiteral("No se pudo consultar"),
         QStringLiteral("Revisa la conexión a internet e inténtalo de nuevo.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        *published = row.feed;
        // checkNow finishes without waiting for its dialog to be closed, so it can be awaited
        // here; promptUpdate, in the next test, cannot.
        await(checkNow(&host, db.get()));
        ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
        EXPECT_TRUE(texts().contains(row.title)) << texts().join(u'|').toStdString();
        EXPECT_TRUE(texts().contains(row.text)) << texts().join(u'|').toStdString();
        // Holds one rule apart from the texts of the row. is_object() is asked before value(),
        // because the row with nothing published has a null feed with no fields to look up.
        EXPECT_FALSE(texts().contains(QStringLiteral("Estás al día")) && row.feed.is_object() &&
                     row.feed.value("build", 0) > Env::buildNumber())
            << "never up to date below a newer build";
        // The dialog must be gone before the next row, or its wait would end at once on the old
        // one.
        closeDialog();
    }
}

TEST_F(UpdateDialogsTest, TheOfferCanBePutOffUnlessItIsMandatory) {
    const QString support = folder.filePath(QStringLiteral("support"));
    AppUpdate offer{20261209, QStringLiteral("0.27.0"), false, QStringLiteral("Más rápido.")};
    offer.size = 44040192;
    // Runs as a task, since the prompt does not finish until the user has chosen; awaiting it here
    // would block before the click.
    auto prompting = SharedFuture<void>::start(promptUpdate(&host, offer, db.get(), support));
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(lastNotifiedBuild(support), 20261209) << "told of once it shows";
    EXPECT_TRUE(texts().contains(QStringLiteral("Nueva versión disponible")));
    EXPECT_TRUE(
        texts().contains(QStringLiteral("Instalada: 0.26.0 (build 20261208)\nDisponible: 0.27.0 (build "
                                        "20261209) · 42.0 MB")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Más rápido.")));
    EXPECT_TRUE(texts().contains(QStringLiteral("Tus datos no se pierden.")));
    EXPECT_TRUE(dialog()->barrierDismissible());
    button("later")->click();
    ASSERT_TRUE(runUntil([&] { return prompting.isReady(); }));
    // Putting an offer off is remembered in the database, so the write is given time to finish
    // before it is read back.
    test::settle(*db);
    EXPECT_TRUE(await(isSnoozed(*db, 20261209)));

    offer.mandatory = true;
    prompting = SharedFuture<void>::start(promptUpdate(&host, offer, db.get(), support));
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    EXPECT_TRUE(texts().contains(QStringLiteral("Actualización necesaria")));
    // A mandatory offer has no button to put it off and does not close by a click outside, so the
    // way on is to update.
    EXPECT_EQ(button("later"), nullptr);
    EXPECT_FALSE(dialog()->barrierDismissible());
    // On this desktop the installer's channel has no native side: the download dialog says it failed and
    // offers the browser; closing it brings the mandatory offer back.
    button("update")->click();
    // The two texts are waited for in turn: the dialog opens with its title, and the failure
    // arrives later in the same dialog.
    ASSERT_TRUE(runUntil([&] { return texts().contains(QStringLiteral("Actualizando")); }));
    ASSERT_TRUE(runUntil([&] {
        return texts().contains(QStringLiteral(
            "No se pudo completar la actualización. Prueba con «Descargar con el navegador»."));
    }));
    EXPECT_NE(button("browser"), nullptr);
    button("close")->click();
    ASSERT_TRUE(runUntil([&] { return texts().contains(QStringLiteral("Actualización necesaria")); }));
    // Closing the download does not answer a mandatory prompt: the same task shows the offer again
    // and goes on waiting.
    EXPECT_FALSE(prompting.isReady());
    // Destroying the dialog is how the test ends a prompt that offers no way to refuse; the
    // waiting task notices and finishes.
    delete dialog();
    ASSERT_TRUE(runUntil([&] { return prompting.isReady(); }));
}

TEST_F(UpdateDialogsTest, TheBackgroundCheckRingsOncePerNewerBuild) {
    FakeUpdateService offers;
    offers.available = AppUpdate{20261209, QStringLiteral("0.27.0"), false};
    auto platform = std::make_shared<RecordingNotificationPlatform>();
    SystemNotifier notifier(platform);
    const QString support = folder.filePath(QStringLiteral("support"));
    await(notifyIfUpdateAvailable(notifier, support));
    // The first check leaves build 20261209 noted in the support folder, so this one finds nothing
    // new and stays silent. Later 20261210 is above the noted build and rings again, which makes
    // two in all.
    await(notifyIfUpdateAvailable(notifier, support));
    ASSERT_EQ(platform->shown.size(), 1u);
    EXPECT_EQ(platform->shown[0].body,
              QStringLiteral("Verallo tiene una actualización nueva (0.27.0). Toca para instalarla"));
    EXPECT_EQ(platform->shown[0].id, updateNotificationId(20261209));
    offers.available->buildNumber = 20261210;
    await(notifyIfUpdateAvailable(notifier, support));
    EXPECT_EQ(platform->shown.size(), 2u);
    EXPECT_TRUE(await(updateCheckDispatcher())) << "a background run always reports success";
}

// The download dialog's work with the native side of a phone build.
class DownloadTest : public UpdatesTest {
protected:
    // Points the fake channel's cache at the test's own folder before a flow runs; package()
    // derives its path from the same value, so both look in one place.
    DownloadTest() { channel.cacheDir = folder.filePath(QStringLiteral("cache")); }

    // Makes an offer and, as a side effect, sets the backend to answer its address with `bytes`.
    // The checksum and the size are computed from those same bytes, so a download that arrives
    // whole agrees with its offer.
    AppUpdate offer(const QByteArray& bytes) {
        AppUpdate made{20261209, QStringLiteral("0.27.0"), false};
        made.downloadUrl = net.backend.url() + QStringLiteral("/releases/verallo-arm64.apk?v=20261209");
        made.sha256 =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        made.size = bytes.size();
        net.backend.addFault(QStringLiteral("GET"), QStringLiteral("/releases/verallo-arm64.apk"),
                             Fault::raw(200, bytes, "application/vnd.android.package-archive"));
        return made;
    }
    QString package() const {
        // The saved name comes from the build and not from the address:
        // verallo-arm64.apk?v=20261209 is kept as verallo-20261209.apk.
        return QDir(packageFolderIn(channel.cacheDir)).filePath(QStringLiteral("verallo-20261209.apk"));
    }

    FakeUpdateChannel channel;
};

TEST_F(DownloadTest, APackageIsDownloadedIntoItsFolderNotedAndHandedToTheInstaller) {
    const QByteArray bytes(300'000, 'v');
    DownloadFlow flow(offer(bytes), db.get());
    QList<double> progress;
    // The progress is optional and the signal may come in other steps too, so a value is noted
    // just while downloading and when there is one.
    QObject::connect(&flow, &DownloadFlow::changed, [&] {
        if (flow.step() == DownloadFlow::Step::Downloading && flow.progress())
            progress << *flow.progress();
    });
    await(flow.start());
    // The flow rests at Installing once the package is handed over: the fake channel records the
    // request and installs nothing.
    EXPECT_EQ(flow.step(), DownloadFlow::Step::Installing);
    ASSERT_EQ(channel.installs.size(), 1u);
    EXPECT_EQ(channel.installs[0].value(QStringLiteral("path")).toString(), package());
    // The expected checksum goes along with the path, so the native side has what it needs to
    // compare the file and refuse it.
    EXPECT_EQ(channel.installs[0].value(QStringLiteral("sha256")).toString(), *flow.offer().sha256);
    QFile file(package());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(await(db->getValue(QStringLiteral("update_pending"))), QStringLiteral("20261209"));
    ASSERT_FALSE(progress.isEmpty());
    // Progress is a fraction from the bytes received, so a complete download ends at 1.0. The list
    // is checked first, because last() needs an element.
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);

    // A retry installs the file kept, without downloading it again.
    const int downloads =
        net.backend.count(QStringLiteral("GET"), QStringLiteral("/releases/verallo-arm64.apk"));
    // A new flow that shares nothing with the first but the offer and the database, so the package
    // has to be found again on disk. The count of downloads stays the same while the installs go
    // from 1 to 2.
    DownloadFlow again(flow.offer(), db.get());
    await(again.start());
    EXPECT_EQ(net.backend.count(QStringLiteral("GET"), QStringLiteral("/releases/verallo-arm64.apk")),
              downloads);
    EXPECT_EQ(channel.installs.size(), 2u);
}

TEST_F(DownloadTest, EachFailureSaysWhatToDo) {
    const QByteArray bytes(1000, 'v');
    {
        channel.canInstall = false;
        DownloadFlow flow(offer(bytes), db.get());
        await(flow.start());
        // A refused permission has a step of its own, apart from Failed, because the package is
        // not at fault and the user can put it right.
        EXPECT_EQ(flow.step(), DownloadFlow::Step::Permission);
        EXPECT_TRUE(flow.message().startsWith(QStringLiteral("Android necesita tu permiso")));
        // The next blocks use the same channel, so it is put back as it was; left at false, they
        // would stop at the permission and not reach their own failure.
        channel.canInstall = true;
    }
    {
        channel.refuseWith = QStringLiteral("CHECKSUM");
        DownloadFlow flow(offer(bytes), db.get());
        await(flow.start());
        EXPECT_EQ(flow.step(), DownloadFlow::Step::Failed);
        EXPECT_EQ(flow.message(), QStringLiteral("El archivo llegó dañado. Toca «Reintentar»."));
        // Were the refused package kept, a retry would find it on disk and hand the same damaged
        // file to the installer again.
        EXPECT_EQ(flow.file(), std::nullopt) << "a refused package is downloaded again";
        channel.refuseWith.clear();
    }
    {
        // offer() has set good answers for this address in the blocks above; they are cleared so
        // that the flow meets the 404.
        net.backend.clearFaults();
        net.backend.addFault(QStringLiteral("GET"), QStringLiteral("/releases/verallo-arm64.apk"),
                             Fault::answer(404));
        // Made by hand, because offer() would set a good answer for the address again.
        AppUpdate missing{20261209, QStringLiteral("0.27.0"), false};
        missing.downloadUrl = net.backend.url() + QStringLiteral("/releases/verallo-arm64.apk");
        // A package kept on disk would be installed without a request, so it is removed first.
        // That also makes the last check mean that this flow left no file.
        QFile::remove(package());
        DownloadFlow flow(missing, db.get());
        await(flow.start());
        EXPECT_EQ(flow.message(),
                  QStringLiteral("Se cortó la descarga. Revisa la conexión y toca «Reintentar»."));
        EXPECT_FALSE(QFileInfo::exists(package())) << "a failed download leaves no file";
    }
}

TEST(ExplainUpdateFailure, FirstMatchWins) {
    // Takes the error by value in its own type, since make_exception_ptr copies the type it is
    // given: passed as a base class, an error would lose the kind that chooses its text.
    const auto explain = [](auto error, std::optional<qint64> size = std::nullopt) {
        return explainUpdateFailure(std::make_exception_ptr(error), size);
    };
    EXPECT_EQ(explain(PlatformChannelError(QStringLiteral("SIGNATURE"), {})),
              QStringLiteral("El archivo no tiene la firma digital de Verallo, así que no se instala."));
    EXPECT_EQ(explain(PlatformChannelError(QStringLiteral("PACKAGE"), {})),
              QStringLiteral("El archivo descargado no es Verallo, así que no se instala."));
    EXPECT_EQ(explain(PlatformChannelError(QStringLiteral("VERSION"), {})),
              QStringLiteral("El archivo no es más nuevo que la versión instalada."));
    // A channel error is told apart by its code; one without a text of its own, such as OTHER,
    // gets the general text about the installer.
    EXPECT_EQ(explain(PlatformChannelError(QStringLiteral("OTHER"), {})),
              QStringLiteral("Android no pudo abrir el instalador. Usa «Descargar con el navegador»."));
    // A file error with code 28 is explained as a lack of space. The size of the package is named
    // when it is known, 44040192 / 1048576 = 42.0 MB, and the next check shows the text without
    // it.
    EXPECT_EQ(explain(PackageDownloadError(PackageDownloadError::Kind::File, {}, 28), 44040192),
              QStringLiteral(
                  "No hay espacio suficiente en el teléfono (hacen falta 42.0 MB). Libera espacio y toca "
                  "«Reintentar»."));
    EXPECT_EQ(
        explain(PackageDownloadError(PackageDownloadError::Kind::File, {}, 28)),
        QStringLiteral("No hay espacio suficiente en el teléfono. Libera espacio y toca «Reintentar»."));
    // A timeout gets the same advice as the 404 in the download test, as the user can do the same
    // about both.
    EXPECT_EQ(explain(TimeoutException(QStringLiteral("x"), 30000)),
              QStringLiteral("Se cortó la descarga. Revisa la conexión y toca «Reintentar»."));
    // A channel with no native side gets the text that points to the browser, the one the
    // mandatory offer above ends in on a desktop.
    EXPECT_EQ(
        explain(MissingChannelError(QStringLiteral("canInstall"), QStringLiteral("verallo/updates"))),
        QStringLiteral("No se pudo completar la actualización. Prueba con «Descargar con el navegador»."));
}

} // namespace
