#pragma once

#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace verallo {

// The photos that product thumbnails show, fetched from the backend's object store and kept in memory at the
// width they are drawn at. Only public objects of the backend's own origin are fetched, without following
// redirects; an answer larger than kMaxBytes, a picture too large to open (readPicture) or a fetch slower
// than kFetchLimit counts as a failure, and a failed address is not asked for again before kRetryAfter. UI
// thread only.
class ProductImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kCacheKilobytes = 48 * 1024;
    static constexpr Millis kFetchLimit{20000};
    static constexpr Millis kRetryAfter{60000};

    explicit ProductImageCache(QString backendBaseUrl, QObject* parent = nullptr);
    ~ProductImageCache() override;

    enum class State { Absent, Loading, Ready, Failed };

    // Whether `address` is one this cache fetches.
    bool accepts(const QString& address) const;
    State state(const QString& address, int width) const;
    // The picture of `address` decoded `width` pixels wide (or less when it is smaller); null when it is not
    // in memory.
    QImage image(const QString& address, int width) const;
    // Starts fetching unless the picture is in memory, on its way, refused or recently failed.
    void request(const QString& address, int width);
    // Puts a picture in memory as if it had been fetched (previews, the gallery).
    void insert(const QString& address, int width, const QImage& image);

    // Decodes `bytes` at most `width` pixels wide; null when they are not a picture or one too large.
    static QImage decode(const QByteArray& bytes, int width);

signals:
    // A fetch of `address` ended, with its picture or without.
    void finished(const QString& address);

private:
    static QString keyOf(const QString& address, int width);
    QCoro::Task<> fetch(QString address, int width);

    QUrl m_origin;
    std::unique_ptr<QNetworkAccessManager> m_http;
    QCache<QString, QImage> m_images;
    QHash<QString, State> m_states;
    QHash<QString, QDateTime> m_failedAt;
    QSet<QNetworkReply*> m_inFlight;
    bool m_closing = false;
};

// The application's one cache of thumbnail photos, for the backend of the moment.
extern const Provider<std::shared_ptr<ProductImageCache>> productImageCacheProvider;

} // namespace verallo
