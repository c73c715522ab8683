#pragma once

#include "features/catalog_design/data/catalog_theme.h"
#include "features/catalog_design/data/design_products.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class ProductImageCache;

// What the live preview draws: the design and what it shows.
struct CatalogPreviewSpec {
    CatalogTheme theme;
    QList<CatalogPreset> presets;
    QString businessName;
    QList<PreviewItem> items;
    // The server's inks for the saved accent; the editor gives them only while accent and palette are saved.
    std::optional<ResolvedAccent> resolvedAccent;
    // The system's setting, for the mode "auto".
    bool systemDark = false;
    QString description;
    QStringList categories;
    // When the open state is told; the device's clock by default.
    std::optional<QDateTime> now;
};

// The colours, sizes and fonts the preview derives from its spec, once per drawing.
struct PreviewLook {
    bool dark = false;
    PresetColors page;
    QColor accent;
    QColor accentInk;
    QColor onAccent;
    qreal radius = 12;
    QStringList families;
    qreal scale = 1;
    std::optional<ZoneBg> profileBg;
    std::optional<ZoneBg> productsBg;
    QColor nameColor;
    QColor profileSecondary;
    QColor profileAccent;
    QColor headingColor;
    std::optional<bool> open;
    QString layout;

    static PreviewLook of(const CatalogPreviewSpec& spec);
    // A font of the look at `base` px (before the text scale).
    QFont font(qreal base, bool bold) const;
};

// The price of the first item with the sample discount: the digits of `priceText` times 0.8, rounded half
// away from zero, as a whole number and " CUP"; none when it holds no digit. Exact for any number of digits.
std::optional<QString> discountedPriceText(const QString& priceText);

// One step of drawing the preview: a filled (and outlined) shape, a picture clipped to a shape, or one line
// of text.
struct PreviewOp {
    enum class Kind { Fill, Image, Text };
    Kind kind = Kind::Fill;
    QPainterPath path;
    QBrush brush;
    QPen border = Qt::NoPen;
    QImage image;
    // The part of `image` drawn into `rect`.
    QRectF source;
    QRectF rect;
    QString text;
    QFont font;
    QColor color;
    int flags = 0;
    bool strike = false;
};

// The measures of the preview's texts, kept from one drawing to the next.
class PreviewTextCache {
public:
    ~PreviewTextCache();
    qreal lineHeight(const QFont& font);
    qreal advance(const QFont& font, const QString& text);
    QString elided(const QFont& font, const QString& text, qreal width);
    QStringList wrapped(const QFont& font, const QString& text, qreal width, int maxLines);
    void clear();

private:
    static constexpr qsizetype kMaxEntries = 4000;
    struct Font {
        QFont font;
        QFontMetricsF metrics;
        qreal lineHeight;
        int id;
    };
    Font& entry(const QFont& font);
    static QString keyOf(const Font& font, qreal width, const QString& text);

    std::vector<Font> m_fonts;
    QHash<QString, qreal> m_advances;
    QHash<QString, QString> m_elided;
    QHash<QString, QStringList> m_wrapped;
};

// A small, phone-like picture of the shop's public catalogue as a customer sees it, drawn from a design and
// a few products. It has no controls; its height follows from its width. The pictures (cover, logo, product
// photos) come from `images` when given: only public objects of the backend, the cover and the logo only
// over https (the dev backend's loopback address aside), never past the cache's size and pixel limits.
class CatalogPreview : public QWidget {
    Q_OBJECT
public:
    explicit CatalogPreview(std::shared_ptr<ProductImageCache> images = {}, QWidget* parent = nullptr);
    ~CatalogPreview() override;

    void setSpec(CatalogPreviewSpec spec);
    const CatalogPreviewSpec& spec() const { return m_spec; }
    const PreviewLook& look() const { return m_look; }

    // The drawing steps at the present width, and the height they take.
    const QList<PreviewOp>& ops() const;
    // The texts drawn, in order.
    QStringList texts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Draws the steps of `width` onto `painter`; the texts alone when `textsOnly` (the bench's baseline).
    void render(QPainter& painter, int width, bool textsOnly = false) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    void relayout(int width) const;
    QImage picture(const std::optional<QString>& address, int width, bool brand, bool* failed) const;
    // The part of the step's picture it shows, at the pixels it covers on a device of `ratio`.
    const QImage& scaledPicture(const PreviewOp& op, qreal ratio) const;
    // Draws the steps of the kinds asked for, in order.
    void paintOps(QPainter& painter, bool shapes, bool texts) const;
    // The page's background, shapes and pictures drawn once at `ratio`, while they stay what they were.
    const QImage& backdrop(qreal ratio) const;

    std::shared_ptr<ProductImageCache> m_images;
    std::unique_ptr<PreviewTextCache> m_texts;
    CatalogPreviewSpec m_spec;
    PreviewLook m_look;
    mutable int m_laidOutWidth = -1;
    mutable int m_height = 0;
    mutable QList<PreviewOp> m_ops;
    mutable QHash<QString, QImage> m_scaled;
    // What the shapes and pictures of the present layout are, to tell whether the backdrop still holds; and
    // whether the texts may be drawn after all of them (no shape is drawn over a text).
    mutable QByteArray m_shapes;
    mutable bool m_textsOnTop = false;
    mutable QImage m_backdrop;
    mutable QByteArray m_backdropShapes;
    mutable QPainterPath m_corners;
    mutable QSize m_cornersSize;
};

// Whether the preview may fetch a cover or a logo from `address`: https, or plain http to this machine's
// loopback address (the dev backend).
bool isFetchableBrandImage(const QString& address);

} // namespace verallo
