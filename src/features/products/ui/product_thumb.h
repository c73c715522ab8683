#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace verallo {

class ProductImageCache;

// One of three colours chosen by the name: its UTF-16 code units added up, modulo 3, pick #2EC4B6, #FF8676
// or #FFC93C. The same name always gets the same colour; the empty name the first.
QColor brandTint(const QString& name);

// The name's first character (grapheme) in capitals; "?" for an empty name.
QString productInitial(const QString& name);

// What a thumbnail shows under its photo, and while the photo is missing: a letter on a background.
struct ThumbLetter {
    QString text;
    QColor background;
    QColor color;
    // Pixels at text scale 1.
    qreal size = 16;
};

// A thumbnail in `box` with corners of `radius`: the background with the letter (bold), and over them
// `image` (when not null) covering the square at `imageOpacity`.
void paintThumb(QPainter& painter, const QRectF& box, qreal radius, const ThumbLetter& letter,
                const QImage& image, qreal imageOpacity = 1);

// A product thumbnail in `box` with corners of `radius`: the name's tint at 22 % with its letter, and over
// them `image` (when not null) covering the square at `imageOpacity`.
void paintProductThumb(QPainter& painter, const QRectF& box, qreal radius, const QString& name,
                       const QImage& image, qreal imageOpacity = 1);

// The width a thumbnail of `side` logical pixels decodes its photo at.
inline int thumbDecodeWidth(int side) {
    return 3 * side;
}

// Fades in the photos that arrive while a view is painting many thumbnails: a photo already in memory shows
// at once; one that arrives later fades in over kFadeMs (at once under reduced motion). Repaints `view`
// while a fade runs.
class ThumbFades : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 280;

    ThumbFades(QWidget* view, std::shared_ptr<ProductImageCache> cache);

    // The photo of `address` for a thumbnail of `side`, asked for when it is not in memory, with the opacity
    // to draw it at; a null image when there is none (yet).
    QImage photo(const QString& address, int side, qreal* opacity);

private:
    QPointer<QWidget> m_view;
    std::shared_ptr<ProductImageCache> m_cache;
    QHash<QString, qint64> m_arrivedAt;
    QElapsedTimer m_elapsed;
    QVariantAnimation m_ticker;
};

// A product's square thumbnail: the given photo bytes when there are any, else the photo at the address
// (fetched through the cache; the letter shows while it loads and when it fails), else the name's letter.
class ProductThumb : public QWidget {
    Q_OBJECT
public:
    ProductThumb(QString name, std::optional<QString> address, std::optional<QByteArray> bytes, int side,
                 qreal radius, std::shared_ptr<ProductImageCache> cache = {}, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setAddress(const std::optional<QString>& address);
    void setBytes(const std::optional<QByteArray>& bytes);
    // Drawn at this opacity as a whole (half for a deactivated product).
    void setContentOpacity(qreal opacity);

    // What the thumbnail shows now: a photo (from the bytes or the address) or the letter.
    bool showsPhoto() const;
    QString letter() const { return productInitial(m_name); }

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage currentPhoto(qreal* opacity) const;

    QString m_name;
    std::optional<QString> m_address;
    QImage m_bytesImage;
    int m_side;
    qreal m_radius;
    qreal m_opacity = 1;
    std::shared_ptr<ProductImageCache> m_cache;
    std::unique_ptr<ThumbFades> m_fades;
};

} // namespace verallo
