#include "features/catalog_design/ui/catalog_preview.h"

#include "app/theme/fonts.h"
#include "app/theme/vr_icons.h"
#include "app/ui/text_block.h"
#include "core/money/decimal.h"
#include "core/time/clock.h"
#include "features/catalog_design/data/theme_rules.h"
#include "features/products/data/product_image_cache.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHostAddress>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

constexpr qreal kOuterRadius = 14;
constexpr qreal kPad = 12;
constexpr qreal kCover = 58;
constexpr qreal kLogo = 44;
constexpr qreal kLineHeight = 1.2;
constexpr qreal kGap = 8;

constexpr VrIcon kLogoFallback{0xE3AD};
constexpr VrIcon kInstagram{0xE3B0};
constexpr VrIcon kNetwork{0xE80B};
constexpr VrIcon kCategory{0xE574};

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Every text the preview draws, as one line of text.
struct Line {
    QString text;
    QFont font;
    QColor color;
};

qreal lineHeightOf(const QFont& font) {
    return std::ceil(QFontInfo(font).pixelSize() * kLineHeight);
}

qreal advance(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

QString elided(const QFont& font, const QString& text, qreal width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

QPainterPath roundedPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath circlePath(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// The part of `image` that covers `box` at its aspect, centred.
QImage covering(const QImage& image, const QSizeF& box) {
    if (image.isNull() || box.isEmpty())
        return image;
    const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF source(box.width() / scale, box.height() / scale);
    const QRect crop(
        QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2).toPoint(),
        source.toSize());
    return image.copy(crop.intersected(image.rect()));
}

} // namespace

PreviewLook PreviewLook::of(const CatalogPreviewSpec& spec) {
    const CatalogTheme& theme = spec.theme;
    PreviewLook look;
    const CatalogPreset* preset = nullptr;
    const QString paletteId = theme.palette.value_or(QStringLiteral("clasico"));
    for (const CatalogPreset& candidate : spec.presets)
        if (candidate.id == paletteId) {
            preset = &candidate;
            break;
        }
    if (!preset && !spec.presets.isEmpty())
        preset = &spec.presets.first();
    const QString mode = theme.mode.value_or(QString());
    look.dark = mode == QLatin1String("dark") || (mode == QLatin1String("auto") && spec.systemDark);
    if (preset)
        look.page = look.dark ? preset->dark : preset->light;
    look.accent = parseHex(theme.accent.value_or(QString()))
                      .value_or(preset ? preset->accent : catalog_colors::kDefaultAccent);
    if (spec.resolvedAccent)
        look.accentInk = look.dark ? spec.resolvedAccent->inkDark : spec.resolvedAccent->inkLight;
    else
        look.accentInk = inkOn(look.accent, look.page.bg);
    look.onAccent = luminance(look.accent) > 0.5 ? catalog_colors::kBlack : catalog_colors::kWhite;
    const QString corners = theme.corners.value_or(QString());
    look.radius = corners == QLatin1String("straight") ? 3 : corners == QLatin1String("round") ? 22 : 12;
    const QString font = theme.font.value_or(QString());
    if (font == QLatin1String("serif"))
        look.families = {QStringLiteral("serif"), QStringLiteral("Georgia"), kInterFamily};
    else if (font == QLatin1String("rounded"))
        look.families = {QStringLiteral("Arial Rounded MT Bold"), QStringLiteral("sans-serif"), kInterFamily};
    else
        look.families = {kInterFamily};
    look.scale = theme.fontScale.value_or(1.1) / 1.1;
    look.profileBg = theme.profileBg;
    look.productsBg = theme.productsBg;
    look.nameColor = look.profileBg ? look.profileBg->ink() : look.page.label;
    look.profileSecondary = look.profileBg ? withAlpha(look.profileBg->ink(), 0.8) : look.page.muted;
    look.profileAccent = look.profileBg ? look.profileBg->ink() : look.accentInk;
    look.headingColor = look.productsBg ? look.productsBg->ink() : look.accentInk;
    look.open = openNow(theme.hours, spec.now.value_or(appClock().now().toLocalTime()));
    look.layout = theme.layout.value_or(QStringLiteral("grid2"));
    return look;
}

QFont PreviewLook::font(qreal base, bool bold) const {
    QFont font;
    font.setFamilies(families);
    // Sizes are logical pixels; a point is 4/3 of one at the 96 dpi the preview is drawn at.
    font.setPointSizeF(std::max<qreal>(1, base * scale * 0.75));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

std::optional<QString> discountedPriceText(const QString& priceText) {
    QString digits;
    for (const QChar c : priceText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return std::nullopt;
    // An exact decimal: any number of digits, none lost to a machine integer.
    const Decimal discounted = (Decimal::parse(digits) * Decimal::parse("0.8")).round();
    return discounted.toFixed(0) + QStringLiteral(" CUP");
}

bool isFetchableBrandImage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

// The state of one layout pass: where the next thing goes and the steps so far.
struct CatalogPreview::Layout {
    const CatalogPreview& preview;
    const PreviewLook& look;
    qreal width;
    QList<PreviewOp> ops;
    qreal y = 0;

    void fill(const QPainterPath& path, const QBrush& brush, const QPen& border = Qt::NoPen) {
        PreviewOp op;
        op.kind = PreviewOp::Kind::Fill;
        op.path = path;
        op.brush = brush;
        op.border = border;
        ops.append(op);
    }
    void image(const QPainterPath& clip, const QRectF& rect, const QImage& picture) {
        PreviewOp op;
        op.kind = PreviewOp::Kind::Image;
        op.path = clip;
        op.rect = rect;
        op.image = covering(picture, rect.size());
        ops.append(op);
    }
    void text(const QRectF& rect, const Line& line, int flags = Qt::AlignLeft | Qt::AlignVCenter,
              bool strike = false) {
        PreviewOp op;
        op.kind = PreviewOp::Kind::Text;
        op.rect = rect;
        op.text = line.text;
        op.font = line.font;
        op.font.setStrikeOut(strike);
        op.strike = strike;
        op.color = line.color;
        op.flags = flags | Qt::TextSingleLine;
        ops.append(op);
    }
    void icon(const QRectF& rect, VrIcon glyph, qreal size, const QColor& color) {
        QFont font(VrIcons::family());
        font.setPixelSize(std::max(1, int(std::lround(size * look.scale))));
        text(rect, Line{glyph.text(), font, color}, Qt::AlignCenter);
    }
    // A run of lines of one style; gives the height taken.
    qreal lines(qreal x, qreal top, qreal room, const QFont& font, const QColor& color,
                const QString& content, int maxLines) {
        const qreal height = lineHeightOf(font);
        qreal at = top;
        for (const QString& piece : wrappedLines(content, font, room, maxLines)) {
            text(QRectF(x, at, room, height), Line{piece, font, color});
            at += height;
        }
        return at - top;
    }
    // Fills the zone `from` .. y with `zone` under what was laid out since `firstOp`.
    void zone(const std::optional<ZoneBg>& zone, qreal from, qsizetype firstOp) {
        if (!zone)
            return;
        const QRectF area(0, from, width, y - from);
        PreviewOp op;
        op.kind = PreviewOp::Kind::Fill;
        op.path.addRect(area);
        op.brush = zone->brush(area);
        ops.insert(firstOp, op);
    }

    void announcement();
    void profile();
    void chips();
    void products();
    qreal card(qreal x, qreal top, qreal cardWidth, const PreviewItem& item, bool first, bool big, bool dry);
    qreal row(qreal top, const PreviewItem& item, bool first);
    qreal priceLine(qreal x, qreal top, qreal room, const PreviewItem& item, bool first, bool dry);
    qreal labelChip(qreal x, qreal top, const QString& label);
};

void CatalogPreview::Layout::announcement() {
    const QString text = preview.m_spec.theme.announcement.value_or(QString()).trimmed();
    if (text.isEmpty())
        return;
    const QFont font = look.font(10, true);
    const qreal height = lineHeightOf(font) + 12;
    fill(roundedPath(QRectF(0, y, width, height), 0), look.accent);
    this->text(QRectF(kPad, y, width - 2 * kPad, height),
               Line{elided(font, text, width - 2 * kPad), font, look.onAccent}, Qt::AlignCenter);
    y += height;
}

void CatalogPreview::Layout::profile() {
    const CatalogPreviewSpec& spec = preview.m_spec;
    const qreal top = y;
    const qsizetype firstOp = ops.size();
    const QRectF cover(0, y, width, kCover);
    fill(roundedPath(cover, 0),
         withAlpha(look.profileBg ? catalog_colors::kBlack : look.accent, look.profileBg ? 0.08 : 0.14));
    bool failed = false;
    if (const QImage picture = preview.picture(spec.theme.cover, int(width), true, &failed);
        !picture.isNull())
        image(roundedPath(cover, 0), cover, picture);
    y += kCover;

    const QRectF logo(kPad, y + 20 - kLogo, kLogo, kLogo);
    const QColor ring = look.profileBg ? catalog_colors::kWhite : look.page.bg;
    fill(circlePath(logo.adjusted(-3, -3, 3, 3)), ring);
    fill(circlePath(logo), look.page.card);
    fill(circlePath(logo), withAlpha(look.accent, 0.18));
    if (spec.theme.logo) {
        const QImage picture = preview.picture(spec.theme.logo, int(kLogo), true, &failed);
        if (!picture.isNull())
            image(circlePath(logo), logo, picture);
        else if (failed)
            icon(logo, kLogoFallback, 20, look.accentInk);
    } else {
        const QString name = spec.businessName.trimmed();
        const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
        text(logo, Line{initial, look.font(18, true), look.accentInk}, Qt::AlignCenter);
    }

    if (look.open) {
        const QFont font = look.font(9.5, true);
        const QString label = *look.open ? QStringLiteral("Abierto ahora") : QStringLiteral("Cerrado ahora");
        const qreal pillWidth = std::min(advance(font, label) + 16, width / 2);
        const qreal pillHeight = lineHeightOf(font) + 6;
        const QRectF pill(width - kPad - pillWidth, y + 6, pillWidth, pillHeight);
        fill(roundedPath(pill, pillHeight / 2), withAlpha(look.nameColor, 0.12));
        text(pill.adjusted(8, 0, -8, 0),
             Line{elided(font, label, pill.width() - 16), font,
                  *look.open ? look.profileAccent : look.profileSecondary},
             Qt::AlignCenter);
    }
    y += 20 + kGap;

    const qreal room = width - 2 * kPad;
    const QString name =
        spec.businessName.trimmed().isEmpty() ? QStringLiteral("Mi negocio") : spec.businessName.trimmed();
    const QFont nameFont = look.font(14, true);
    text(QRectF(kPad, y, room, lineHeightOf(nameFont)),
         Line{elided(nameFont, name, room), nameFont, look.nameColor});
    y += lineHeightOf(nameFont);
    if (const QString tagline = spec.theme.tagline.value_or(QString()).trimmed(); !tagline.isEmpty()) {
        const QFont font = look.font(10.5, false);
        text(QRectF(kPad, y, room, lineHeightOf(font)),
             Line{elided(font, tagline, room), font, look.profileSecondary});
        y += lineHeightOf(font);
    }
    if (const QString description = spec.description.trimmed(); !description.isEmpty())
        y += 2 + lines(kPad, y + 2, room, look.font(10, false), look.profileSecondary, description, 3);

    // The social links flow on as many lines as they need.
    const QFont socialFont = look.font(9.5, true);
    const qreal socialHeight = lineHeightOf(socialFont);
    qreal x = kPad;
    bool anySocial = false;
    for (const QString& network :
         {QStringLiteral("instagram"), QStringLiteral("facebook"), QStringLiteral("tiktok")}) {
        const QString link = entryValue(spec.theme.social, network).value_or(QString());
        if (link.isEmpty())
            continue;
        if (!anySocial)
            y += 4;
        anySocial = true;
        const std::optional<QString> handle = socialHandle(network, link);
        const QString label = handle ? QLatin1Char('@') + *handle : networkLabel(network);
        const qreal iconWidth = 11 * look.scale + 3;
        const qreal entryWidth = std::min(iconWidth + advance(socialFont, label), room);
        if (x > kPad && x + entryWidth > width - kPad) {
            x = kPad;
            y += socialHeight + 2;
        }
        icon(QRectF(x, y, 11 * look.scale, socialHeight),
             network == QLatin1String("instagram") ? kInstagram : kNetwork, 11, look.profileAccent);
        text(QRectF(x + iconWidth, y, entryWidth - iconWidth, socialHeight),
             Line{elided(socialFont, label, entryWidth - iconWidth), socialFont, look.profileAccent});
        x += entryWidth + 10;
    }
    if (anySocial)
        y += socialHeight;
    y += 4;
    const QFont ratingFont = look.font(9.5, true);
    text(QRectF(kPad, y, room, lineHeightOf(ratingFont)),
         Line{elided(ratingFont, QStringLiteral("4,8 de 5 · 12 opiniones"), room), ratingFont,
              look.profileSecondary});
    y += lineHeightOf(ratingFont) + kPad;
    zone(look.profileBg, top, firstOp);
}

void CatalogPreview::Layout::chips() {
    const QStringList& categories = preview.m_spec.categories;
    if (categories.isEmpty())
        return;
    const QFont bold = look.font(9.5, true);
    const QFont normal = look.font(9.5, false);
    const qreal height = lineHeightOf(bold) + 8;
    const qreal radius = std::min(look.radius, height / 2);
    const QPen border(withAlpha(look.page.muted, 0.25), 1);
    qreal x = kPad;
    const auto chip = [&](const QString& label, bool all) {
        const QFont& font = all ? bold : normal;
        const qreal iconWidth = all ? 0 : 9.5 * look.scale + 4;
        const qreal chipWidth = std::min(20 + iconWidth + advance(font, label), width - 2 * kPad);
        if (x > kPad && x + chipWidth > width - kPad) {
            x = kPad;
            y += height + 6;
        }
        const QRectF box(x, y, chipWidth, height);
        fill(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), radius), all ? look.accent : look.page.card,
             border);
        if (!all)
            icon(QRectF(x + 10, y, 9.5 * look.scale, height), kCategory, 9.5, look.page.muted);
        text(QRectF(x + 10 + iconWidth, y, chipWidth - 20 - iconWidth, height),
             Line{elided(font, label, chipWidth - 20 - iconWidth), font,
                  all ? look.onAccent : look.page.label});
        x += chipWidth + 6;
    };
    chip(QStringLiteral("Todo"), true);
    for (const QString& category : categories)
        chip(category, false);
    y += height + 10;
}

qreal CatalogPreview::Layout::labelChip(qreal x, qreal top, const QString& label) {
    const QFont font = look.font(9, true);
    const qreal height = lineHeightOf(font) + 4;
    const qreal chipWidth = advance(font, label) + 12;
    const QRectF box(x, top, chipWidth, height);
    fill(roundedPath(box, std::min<qreal>(20, height / 2)), look.accent);
    text(box, Line{label, font, look.onAccent}, Qt::AlignCenter);
    return chipWidth;
}

qreal CatalogPreview::Layout::priceLine(qreal x, qreal top, qreal room, const PreviewItem& item, bool first,
                                        bool dry) {
    const QFont font = look.font(9.5, false);
    const qreal height = lineHeightOf(font);
    const QString stock = item.stock ? QStringLiteral(" · Quedan ") + QString::number(*item.stock)
                                     : QStringLiteral(" · Disponible");
    if (!first) {
        const QStringList pieces = wrappedLines(item.priceText + stock, font, room, 3);
        if (!dry)
            lines(x, top, room, font, look.page.muted, item.priceText + stock, 3);
        return height * qreal(pieces.size());
    }
    if (dry)
        return height;
    // The sample discount on one line: the discounted price, the price struck through, what is left; cut
    // with an ellipsis where the card ends, so that no number runs out of it.
    qreal at = x;
    const qreal end = x + room;
    const auto run = [&](const QString& content, const QFont& runFont, const QColor& color, bool strike) {
        if (at >= end)
            return;
        QFont drawn = runFont;
        drawn.setStrikeOut(strike);
        const qreal full = advance(drawn, content);
        const QString shown = full <= end - at ? content : elided(drawn, content, end - at);
        const qreal used = std::min(advance(drawn, shown), end - at);
        text(QRectF(at, top, used, height), Line{shown, runFont, color}, Qt::AlignLeft | Qt::AlignVCenter,
             strike);
        at = full <= end - at ? at + used : end;
    };
    if (const std::optional<QString> discounted = discountedPriceText(item.priceText)) {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        run(*discounted + QLatin1Char(' '), bold, look.accentInk, false);
    }
    run(item.priceText, font, look.page.muted, true);
    run(stock, font, look.page.muted, false);
    return height;
}

qreal CatalogPreview::Layout::card(qreal x, qreal top, qreal cardWidth, const PreviewItem& item, bool first,
                                   bool big, bool dry) {
    const qreal photo = big ? 78 : 50;
    const QFont nameFont = look.font(11, true);
    const qreal inner = cardWidth - 16;
    const qreal priceHeight = priceLine(x + 8, 0, inner, item, first, true);
    const qreal height = photo + 8 + lineHeightOf(nameFont) + 2 + priceHeight + 6 + 22 + 8;
    if (dry)
        return height;
    const QRectF box(x, top, cardWidth, height);
    const QPen border(withAlpha(look.page.muted, 0.25), 1);
    fill(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), look.radius), look.page.card, border);
    // The photo area keeps to the card's rounded top corners.
    QPainterPath clip = roundedPath(box.adjusted(1, 1, -1, -1), std::max<qreal>(0, look.radius - 1));
    QPainterPath photoArea;
    photoArea.addRect(QRectF(x, top, cardWidth, photo));
    clip = clip.intersected(photoArea);
    fill(clip, withAlpha(look.accent, 0.10));
    bool failed = false;
    if (const QImage picture = preview.picture(item.imageUrl, int(cardWidth), false, &failed);
        !picture.isNull())
        image(clip, QRectF(x, top, cardWidth, photo), picture);
    if (first)
        labelChip(x + 6, top + 6, QStringLiteral("-20 %"));
    else if (item.tag)
        labelChip(x + 6, top + 6, tagText(*item.tag));
    qreal at = top + photo + 8;
    text(QRectF(x + 8, at, inner, lineHeightOf(nameFont)),
         Line{elided(nameFont, item.name, inner), nameFont, look.page.label});
    at += lineHeightOf(nameFont) + 2;
    at += priceLine(x + 8, at, inner, item, first, false) + 6;
    const QRectF add(x + 8, at, inner, 22);
    fill(roundedPath(add, look.radius * 0.7), look.accent);
    const QFont addFont = look.font(10, true);
    text(add, Line{elided(addFont, QStringLiteral("Agregar"), inner), addFont, look.onAccent},
         Qt::AlignCenter);
    return height;
}

qreal CatalogPreview::Layout::row(qreal top, const PreviewItem& item, bool first) {
    const QFont nameFont = look.font(11, true);
    const QFont addFont = look.font(10, true);
    const qreal addWidth = advance(addFont, QStringLiteral("Agregar")) + 20;
    const QString tag = item.tag ? tagText(*item.tag) : QString();
    const qreal tagWidth = item.tag ? advance(look.font(9, true), tag) + 12 + 6 : 0;
    const qreal textX = kPad + 8 + 38 + 8;
    const qreal room = std::max<qreal>(20, width - kPad - 8 - addWidth - 6 - tagWidth - textX);
    const qreal priceHeight = priceLine(textX, 0, room, item, first, true);
    const qreal textHeight = lineHeightOf(nameFont) + 2 + priceHeight;
    const qreal height = std::max<qreal>(38, textHeight) + 16;
    const QRectF box(kPad, top, width - 2 * kPad, height);
    const QPen border(withAlpha(look.page.muted, 0.25), 1);
    fill(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), look.radius), look.page.card, border);
    const QRectF photo(kPad + 8, top + (height - 38) / 2, 38, 38);
    fill(roundedPath(photo, look.radius * 0.7), withAlpha(look.accent, 0.10));
    bool failed = false;
    if (const QImage picture = preview.picture(item.imageUrl, 38, false, &failed); !picture.isNull())
        image(roundedPath(photo, look.radius * 0.7), photo, picture);
    qreal at = top + (height - textHeight) / 2;
    text(QRectF(textX, at, room, lineHeightOf(nameFont)),
         Line{elided(nameFont, item.name, room), nameFont, look.page.label});
    at += lineHeightOf(nameFont) + 2;
    priceLine(textX, at, room, item, first, false);
    qreal x = textX + room + 6;
    if (item.tag) {
        const QFont tagFont = look.font(9, true);
        labelChip(x, top + (height - (lineHeightOf(tagFont) + 4)) / 2, tag);
        x += tagWidth;
    }
    const QRectF add(width - kPad - 8 - addWidth, top + (height - 22) / 2, addWidth, 22);
    fill(roundedPath(add, look.radius * 0.7), look.accent);
    text(add, Line{QStringLiteral("Agregar"), addFont, look.onAccent}, Qt::AlignCenter);
    return height;
}

void CatalogPreview::Layout::products() {
    const QList<PreviewItem>& items = preview.m_spec.items;
    if (look.layout == QLatin1String("list")) {
        for (qsizetype i = 0; i < std::min<qsizetype>(3, items.size()); ++i)
            y += row(y, items[i], i == 0) + kGap;
    } else if (look.layout == QLatin1String("large")) {
        if (!items.isEmpty())
            y += card(kPad, y, width - 2 * kPad, items[0], true, true, false) + kGap;
    } else {
        const qreal half = (width - 2 * kPad - kGap) / 2;
        const qsizetype count = std::min<qsizetype>(2, items.size());
        for (qsizetype i = 0; i < count; i += 2) {
            qreal height = card(kPad, y, half, items[i], i == 0, false, true);
            if (i + 1 < count)
                height =
                    std::max(height, card(kPad + half + kGap, y, half, items[i + 1], false, false, true));
            card(kPad, y, half, items[i], i == 0, false, false);
            if (i + 1 < count)
                card(kPad + half + kGap, y, half, items[i + 1], false, false, false);
            y += height + kGap;
        }
    }
}

CatalogPreview::CatalogPreview(std::shared_ptr<ProductImageCache> images, QWidget* parent)
    : QWidget(parent), m_images(std::move(images)) {
    setObjectName(QStringLiteral("catalogPreview"));
    setAccessibleName(QStringLiteral("Vista previa de tu catálogo"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_look = PreviewLook::of(m_spec);
    if (m_images)
        connect(m_images.get(), &ProductImageCache::finished, this, [this] {
            m_laidOutWidth = -1;
            update();
        });
}

CatalogPreview::~CatalogPreview() = default;

void CatalogPreview::setSpec(CatalogPreviewSpec spec) {
    m_spec = std::move(spec);
    m_look = PreviewLook::of(m_spec);
    m_laidOutWidth = -1;
    updateGeometry();
    update();
}

QImage CatalogPreview::picture(const std::optional<QString>& address, int width, bool brand,
                               bool* failed) const {
    *failed = false;
    if (!address || address->isEmpty() || width <= 0)
        return {};
    if (!m_images || (brand && !isFetchableBrandImage(*address))) {
        *failed = true;
        return {};
    }
    // Pictures are kept at the width they are drawn, on a sharp display twice as wide.
    const int stored = width * 2;
    const QImage image = m_images->image(*address, stored);
    if (!image.isNull())
        return image;
    m_images->request(*address, stored);
    *failed = m_images->state(*address, stored) == ProductImageCache::State::Failed;
    return {};
}

void CatalogPreview::relayout(int width) const {
    if (width == m_laidOutWidth)
        return;
    Layout layout{*this, m_look, qreal(std::max(width, 120)), {}, 0};
    layout.announcement();
    layout.profile();
    const qreal productsTop = layout.y;
    const qsizetype firstProductOp = layout.ops.size();
    layout.y += kPad;
    layout.chips();
    const QFont heading = m_look.font(11, true);
    layout.text(QRectF(kPad, layout.y, layout.width - 2 * kPad, lineHeightOf(heading)),
                Line{QStringLiteral("Lo más pedido"), heading, m_look.headingColor});
    layout.y += lineHeightOf(heading) + kGap;
    layout.products();
    layout.y += kPad - kGap;
    layout.zone(m_look.productsBg, productsTop, firstProductOp);
    m_ops = std::move(layout.ops);
    m_height = int(std::ceil(layout.y));
    m_laidOutWidth = width;
}

const QList<PreviewOp>& CatalogPreview::ops() const {
    relayout(width());
    return m_ops;
}

QStringList CatalogPreview::texts() const {
    QStringList all;
    for (const PreviewOp& op : ops())
        if (op.kind == PreviewOp::Kind::Text)
            all.append(op.text);
    return all;
}

int CatalogPreview::heightForWidth(int width) const {
    relayout(width);
    return m_height;
}

QSize CatalogPreview::sizeHint() const {
    return {360, heightForWidth(360)};
}

void CatalogPreview::render(QPainter& painter, int width, bool textsOnly) const {
    relayout(width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(0, 0, width, m_height);
    if (!textsOnly) {
        painter.setClipPath(roundedPath(outer, kOuterRadius));
        painter.fillRect(outer, m_look.page.bg);
    }
    for (const PreviewOp& op : m_ops) {
        switch (op.kind) {
        case PreviewOp::Kind::Fill:
            if (textsOnly)
                break;
            painter.setPen(op.border);
            painter.setBrush(op.brush);
            painter.drawPath(op.path);
            break;
        case PreviewOp::Kind::Image:
            if (textsOnly)
                break;
            painter.save();
            painter.setClipPath(op.path, Qt::IntersectClip);
            painter.drawImage(op.rect, op.image);
            painter.restore();
            break;
        case PreviewOp::Kind::Text:
            painter.setFont(op.font);
            painter.setPen(op.color);
            painter.drawText(op.rect, op.flags, op.text);
            break;
        }
    }
    painter.restore();
}

void CatalogPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, width());
}

void CatalogPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_laidOutWidth = -1;
}

} // namespace verallo
