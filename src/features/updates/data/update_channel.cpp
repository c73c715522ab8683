/*
 * Routes calls to the package installer's native side, through the channel that was set or else a
 * desktop one that refuses each call. Reading the installed version turns such a refusal into an
 * empty result, while opening a link passes it on to the caller.
 */
#include "features/updates/data/update_channel.h"

#include "core/logging/log.h"

namespace verallo {

namespace {

UpdateChannel* s_channel = nullptr;

} // namespace

QCoro::Task<QVariant> DesktopUpdateChannel::invoke(QString method, QVariantMap) {
    throw MissingChannelError(method, QString::fromLatin1(kName));
    // Not reached, but a `co_return` is what makes this a coroutine, so the error surfaces at the
    // caller's `co_await`.
    co_return QVariant();
}

UpdateChannel& updateChannel() {
    static DesktopUpdateChannel platform;
    return s_channel ? *s_channel : platform;
}

void setUpdateChannel(UpdateChannel* channel) {
    s_channel = channel;
}

QCoro::Task<std::optional<InstalledInfo>> installedInfo() {
    try {
        const QVariant answer = co_await updateChannel().invoke(QStringLiteral("version"));
        if (!answer.isValid() || answer.isNull())
            co_return std::nullopt;
        const QVariantMap map = answer.toMap();
        // A key absent from the answer gives an empty text or 0.
        co_return InstalledInfo{map.value(QStringLiteral("cert")).toString(),
                                map.value(QStringLiteral("versionCode")).toInt(),
                                map.value(QStringLiteral("versionName")).toString()};
    } catch (...) {
        // No installer beside the program: nothing to show of it.
        qCDebug(lcApp).noquote() << "installed package unknown:" << errorLogText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> openDownloadInBrowser(QString url) {
    co_await updateChannel().invoke(QStringLiteral("openUrl"), QVariantMap{{QStringLiteral("url"), url}});
}

} // namespace verallo
