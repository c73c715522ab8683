#pragma once

#include "core/channel_errors.h"
#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/time/clock.h"
#include "features/updates/data/update_channel.h"
#include "support/backend/notice_feeds.h"
#include "support/event_loop.h"
#include "support/print_qstring.h"
#include "support/test_client.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace verallo::test {

// The installer's native side of a phone build, as the download tests need it: it answers what the test
// sets, digests files for real, records what it was asked, and is the channel in use for its lifetime.
class FakeUpdateChannel : public UpdateChannel {
public:
    FakeUpdateChannel() { setUpdateChannel(this); }
    ~FakeUpdateChannel() override { setUpdateChannel(nullptr); }
    FakeUpdateChannel(const FakeUpdateChannel&) = delete;
    FakeUpdateChannel& operator=(const FakeUpdateChannel&) = delete;

    QVariant canInstall = true;
    QString cacheDir;
    // "install" refuses with this code when set.
    QString refuseWith;
    QStringList calls;
    std::vector<QVariantMap> installs;

    QCoro::Task<QVariant> invoke(QString method, QVariantMap arguments) override {
        calls << method;
        if (method == QLatin1String("canInstall"))
            co_return QVariant(canInstall); // a copy: QCoro moves what co_return is given
        if (method == QLatin1String("cacheDir"))
            co_return QVariant(cacheDir);
        if (method == QLatin1String("sha256")) {
            QFile file(arguments.value(QStringLiteral("path")).toString());
            file.open(QIODevice::ReadOnly);
            co_return QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        if (method == QLatin1String("install")) {
            installs.push_back(arguments);
            if (!refuseWith.isEmpty())
                throw PlatformChannelError(refuseWith, QStringLiteral("refused"));
            co_return QVariant();
        }
        throw MissingChannelError(method, QString::fromLatin1(kName));
    }
};

// A database in a temporary folder and the test backend serving the release feed, on a fake clock.
class UpdatesTest : public ::testing::Test {
protected:
    UpdatesTest() : db(std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")))) {}

    static Json feed(int build, const char* version = "0.27.0") {
        return Json{{"build", build}, {"version", version}, {"notes", "  Más rápido.  "}};
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db;
    TestClient net{&clock};
    std::shared_ptr<Json> published = installReleaseFeed(net.backend);
};

} // namespace verallo::test
