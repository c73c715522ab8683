/*
 * Fetches product photos from the backend's public storage, decodes them to the width asked for
 * and holds them in memory, each width of a photo on its own. request() screens the address and
 * starts the coroutine fetch(), which records the picture or a failure before it emits finished(),
 * so a listener can then read state() and image(). Eviction drops a picture but leaves its state
 * entry, so presence in m_images decides what is ready, and an evicted picture is fetched again on
 * the next request.
 */
#include "features/products/data/product_image_cache.h"

#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_client.h"
#include "core/backend/reply_finished.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/products/data/product_photo.h"
#include "features/products/data/products_log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <limits>

namespace verallo {

namespace {

const QString kPublicObjects = QStringLiteral("/storage/v1/object/public/");

int portOf(const QUrl& url) {
    // An https address without a port counts as 443, so it matches an origin that spells the port
    // out.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

ProductImageCache::ProductImageCache(QString backendBaseUrl, QObject* parent)
    : QObject(parent), m_origin(QUrl(backendBaseUrl)), m_http(std::make_unique<QNetworkAccessManager>()) {
    m_images.setMaxCost(kCacheKilobytes);
}

ProductImageCache::~ProductImageCache() {
    // Fetches still out end now, so none waits on a reply that goes with the network manager.
    m_closing = true;
    const QSet<QNetworkReply*> running = m_inFlight;
    for (QNetworkReply* reply : running)
        reply->abort();
}

QString ProductImageCache::keyOf(const QString& address, int width) {
    return QString::number(width) + QLatin1Char(' ') + address;
}

bool ProductImageCache::accepts(const QString& address) const {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !m_origin.isValid() || url.scheme() != m_origin.scheme() ||
        url.host().compare(m_origin.host(), Qt::CaseInsensitive) != 0 || portOf(url) != portOf(m_origin) ||
        !url.userInfo().isEmpty())
        return false;
    // Decoded before the checks, so dot segments written as %2e%2e are seen as well.
    const QString path = url.path(QUrl::FullyDecoded);
    return path.startsWith(kPublicObjects) && !path.contains(QLatin1String("/../")) &&
           !path.contains(QLatin1String("/./"));
}

ProductImageCache::State ProductImageCache::state(const QString& address, int width) const {
    const QString key = keyOf(address, width);
    if (m_images.contains(key))
        return State::Ready;
    auto it = m_states.constFind(key);
    if (it == m_states.constEnd() || *it == State::Ready)
        return State::Absent;
    return *it;
}

QImage ProductImageCache::image(const QString& address, int width) const {
    // object() also marks the picture as recently used, so those being drawn are evicted last;
    // contains() in state() does not.
    const QImage* found = m_images.object(keyOf(address, width));
    return found ? *found : QImage();
}

void ProductImageCache::insert(const QString& address, int width, const QImage& image) {
    const QString key = keyOf(address, width);
    // The cost is in kilobytes, at least 1: 200 × 200 pixels of 4 bytes are 160000 bytes, cost
    // 156. The cache owns the copy.
    m_images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    m_states.insert(key, State::Ready);
}

void ProductImageCache::request(const QString& address, int width) {
    const QString key = keyOf(address, width);
    if (m_images.contains(key))
        return;
    const State current = m_states.value(key, State::Absent);
    if (current == State::Loading)
        return;
    if (current == State::Failed) {
        // A failure 59 seconds old still blocks the request; at 60 seconds it is fetched again.
        const QDateTime failed = m_failedAt.value(key);
        if (failed.isValid() && failed.msecsTo(appClock().now()) < kRetryAfter.count())
            return;
    }
    if (!accepts(address)) {
        m_states.insert(key, State::Failed);
        // A refusal has no time, so the next request checks the address again instead of waiting;
        // finished() is not emitted for it.
        m_failedAt.insert(key, QDateTime());
        return;
    }
    m_states.insert(key, State::Loading);
    fireAndForget(fetch(address, width), lcNetwork(), QStringLiteral("fetching a product picture"));
}

QImage ProductImageCache::decode(const QByteArray& bytes, int width) {
    return width > 0 ? readPicture(bytes, QSize(width, std::numeric_limits<int>::max())) : QImage();
}

QCoro::Task<> ProductImageCache::fetch(QString address, int width) {
    QPointer<ProductImageCache> self(this);
    const QString key = keyOf(address, width);
    QNetworkRequest request{QUrl(address)};
    // The origin was checked for this address only, so a redirect is left unfollowed and fails the
    // status 200 test below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = m_http->get(request);
    m_inFlight.insert(reply.data());
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 when the server gives no length, so the bytes received are checked too.
        if (reply && (received > kMaxBytes || total > kMaxBytes))
            reply->abort();
    });
    CancelHandle limit = appClock().singleShot(kFetchLimit, [reply] {
        if (reply)
            reply->abort();
    });
    co_await replyFinished(reply.data());
    // During destruction `self` is still set while the replies are aborted, so m_closing is what
    // stops the coroutine there.
    if (!self || m_closing || !reply)
        co_return;
    m_inFlight.remove(reply.data());
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        // One byte past the limit is enough to tell an oversized answer from one of exactly
        // kMaxBytes.
        const QByteArray bytes = reply->read(kMaxBytes + 1);
        if (bytes.size() <= kMaxBytes)
            image = decode(bytes, width);
    }
    if (image.isNull()) {
        qCDebug(lcProducts, "thumbnail not loaded (status %d, %s)", status,
                qUtf8Printable(reply->errorString()));
        m_states.insert(key, State::Failed);
        m_failedAt.insert(key, appClock().now());
    } else {
        insert(address, width, image);
        m_failedAt.remove(key);
    }
    emit finished(address);
}

const Provider<std::shared_ptr<ProductImageCache>> productImageCacheProvider{
    "productImageCache",
    [](Ref& ref) { return std::make_shared<ProductImageCache>(ref.watch(backendProvider)->baseUrl()); }};

} // namespace verallo
