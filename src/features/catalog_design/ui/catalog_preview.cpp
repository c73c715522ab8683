/*
 * Draws a preview of a shop's catalogue page from a spec. setSpec() resolves the theme into a
 * PreviewLook, and relayout() turns spec and look into an ordered list of drawing steps, each
 * section moving a running y further down. render() replays that list, copying the shapes and
 * pictures from a cached backdrop when the texts may all go on top. One layout is kept, for one
 * width; a new spec, a finished picture or a resize sets m_laidOutWidth to -1, and the next call
 * that needs the layout rebuilds it. Measured texts and scaled pictures have caches of their own.
 */
#include "features/catalog_design/ui/catalog_preview.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/theme/vr_icons.h"
#include "app/ui/text_block.h"
#include "core/money/decimal.h"
#include "core/time/clock.h"
#include "features/catalog_design/data/theme_rules.h"
#include "features/products/data/product_image_cache.h"

#include <QAccessible>
#include <QDataStream>
#include <QFontMetricsF>
#include <QHostAddress>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

namespace verallo {

namespace {

// Logical pixels that do not grow with the theme's font scale, except kLineHeight, which
// multiplies a font's pixel size.
constexpr qreal kOuterRadius = 14;
constexpr qreal kPad = 12;
constexpr qreal kCover = 58;
constexpr qreal kLogo = 44;
constexpr qreal kLineHeight = 1.2;
constexpr qreal kGap = 8;

constexpr VrIcon kLogoFallback{0xE3AD};
constexpr VrIcon kInstagram{0xE3B0};
// Facebook and TikTok share this glyph; Instagram has its own.
constexpr VrIcon kNetwork{0xE80B};
constexpr VrIcon kCategory{0xE574};

// The colour's own alpha is replaced, not multiplied; the caller's colour stays as it was.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// `over` laid over `under` at `alpha`, as one opaque colour.
QColor blend(const QColor& under, const QColor& over, qreal alpha) {
    // Each channel moves from `under` towards `over` by `alpha`: 1.0 under 0.0 at 0.18 gives 0.82.
    return QColor::fromRgbF(float(under.redF() + (over.redF() - under.redF()) * alpha),
                            float(under.greenF() + (over.greenF() - under.greenF()) * alpha),
                            float(under.blueF() + (over.blueF() - under.blueF()) * alpha));
}

// What a drawing step's shape and paint are, exactly: two layouts that write the same bytes draw the same
// shapes and pictures.
void writeShape(QDataStream& out, const PreviewOp& op) {
    // The bytes end up in m_shapes, which backdrop() compares. A field that changes how a shape or
    // picture looks has to be written here, or a stale backdrop would be reused.
    out << int(op.kind) << op.path << op.border << op.rect << op.source;
    // A texture brush goes in as its image's cache key and its transform, which spares writing out
    // the pixels.
    if (op.brush.style() == Qt::TexturePattern)
        out << op.brush.textureImage().cacheKey() << op.brush.transform();
    else
        out << op.brush;
    if (op.kind == PreviewOp::Kind::Image)
        out << op.image.cacheKey();
}

// Every text the preview draws, as one line of text.
struct Line {
    QString text;
    QFont font;
    QColor color;
};

QPainterPath roundedPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A rectangle whose top corners are rounded.
QPainterPath topRounded(const QRectF& rect, qreal radius) {
    // Two corners share the width but only one takes up the height, so the radius may reach half
    // the width or the whole height.
    const qreal r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    // Angles start at three o'clock and a negative sweep runs clockwise: this arc goes from the
    // left edge up to the top edge, the next one from the top to the right.
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

QPainterPath circlePath(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// The part of `image` that covers `box` at its aspect, centred.
QRectF coveringSource(const QImage& image, const QSizeF& box) {
    // A null picture or an empty box would lead to a division by zero below.
    if (image.isNull() || box.isEmpty())
        return QRectF(image.rect());
    // The larger ratio fills the box both ways and the excess is cut. A 200 x 100 picture in a 50
    // x 50 box: the ratios are 0.25 and 0.5, so the part is 100 x 100, starting at (50, 0).
    const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF source(box.width() / scale, box.height() / scale);
    return QRectF(QPointF((image.width() - source.width()) / 2, (image.height() - source.height()) / 2),
                  source);
}

} // namespace

// Every choice the theme leaves out has a default, so even an empty spec gives a complete look.
// The order matters: the mode picks the page colours, and the accent's ink is then measured
// against the page background.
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
    // An unknown palette id takes the first preset. With no presets at all, the page keeps the
    // colours a new PreviewLook has.
    if (!preset && !spec.presets.isEmpty())
        preset = &spec.presets.first();
    const QString mode = theme.mode.value_or(QString());
    // Any mode other than "dark" and "auto" counts as light.
    look.dark = mode == QLatin1String("dark") || (mode == QLatin1String("auto") && spec.systemDark);
    if (preset)
        look.page = look.dark ? preset->dark : preset->light;
    // parseHex() takes only "#" and six hexadecimal digits; a missing or half-typed accent gives
    // the preset's accent, or the default one without a preset.
    look.accent = parseHex(theme.accent.value_or(QString()))
                      .value_or(preset ? preset->accent : catalog_colors::kDefaultAccent);
    // Inks that come with the spec are used as they are; only without them is one computed here.
    if (spec.resolvedAccent)
        look.accentInk = look.dark ? spec.resolvedAccent->inkDark : spec.resolvedAccent->inkLight;
    else
        look.accentInk = inkOn(look.accent, look.page.bg);
    // Pure yellow has a luminance of about 0.93 and gets black text; pure red has about 0.21 and
    // gets white.
    look.onAccent = luminance(look.accent) > 0.5 ? catalog_colors::kBlack : catalog_colors::kWhite;
    const QString corners = theme.corners.value_or(QString());
    look.radius = corners == QLatin1String("straight") ? 3 : corners == QLatin1String("round") ? 22 : 12;
    const QString font = theme.font.value_or(QString());
    // QFont tries the families in order, so kInterFamily at the end is the fallback when the
    // earlier ones are not installed.
    if (font == QLatin1String("serif"))
        look.families = {QStringLiteral("serif"), QStringLiteral("Georgia"), kInterFamily};
    else if (font == QLatin1String("rounded"))
        look.families = {QStringLiteral("Arial Rounded MT Bold"), QStringLiteral("sans-serif"), kInterFamily};
    else
        look.families = {kInterFamily};
    // The default of 1.1 becomes 1, so the base sizes below are those of an unset theme; 1.32
    // would enlarge texts and icons by a fifth.
    look.scale = theme.fontScale.value_or(1.1) / 1.1;
    look.profileBg = theme.profileBg;
    look.productsBg = theme.productsBg;
    // A zone with a background of its own brings its own ink, because the page's colours and the
    // accent's ink were chosen for the page background.
    look.nameColor = look.profileBg ? look.profileBg->ink() : look.page.label;
    look.profileSecondary = look.profileBg ? withAlpha(look.profileBg->ink(), 0.8) : look.page.muted;
    look.profileAccent = look.profileBg ? look.profileBg->ink() : look.accentInk;
    look.headingColor = look.productsBg ? look.productsBg->ink() : look.accentInk;
    // The time is read when the look is built, so the badge does not change by itself as time
    // passes. Without hours this is empty and profile() draws no badge.
    look.open = openNow(theme.hours, spec.now.value_or(appClock().now().toLocalTime()));
    look.layout = theme.layout.value_or(QStringLiteral("grid2"));
    return look;
}

// A base of 10 at scale 1 gives 7.5 points, which is 10 pixels. The floor of 1 is there because
// QFont takes only sizes above zero.
QFont PreviewLook::font(qreal base, bool bold) const {
    QFont font;
    font.setFamilies(families);
    // Sizes are logical pixels; a point is 4/3 of one at the 96 dpi the preview is drawn at.
    font.setPointSizeF(std::max<qreal>(1, base * scale * 0.75));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// Works on the digits alone, so spaces and the currency drop out: "1 250 CUP" becomes 1250, times
// 0.8 is 1000, shown as "1000 CUP". Without a digit there is no discounted price, and priceLine()
// leaves that part out.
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

// The rule for cover and logo addresses: https from any host, plain http only from this machine,
// and no user name or password in either. picture() reports a refused address as failed without
// asking the image cache.
bool isFetchableBrandImage(const QString& address) {
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // This turns away other schemes too, such as file.
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

// The state of one layout pass: where the next thing goes and the steps so far.
struct CatalogPreview::Layout {
    // The references point into the preview, so a pass must not outlive the relayout() call that
    // makes it. That call fills these members by position, which ties it to their order.
    const CatalogPreview& preview;
    const PreviewLook& look;
    qreal width;
    QList<PreviewOp> ops;
    // The sections draw from here and add the height they used. card(), row(), priceLine(),
    // labelChip() and lines() take their top as an argument and leave y alone.
    qreal y = 0;

    // Measuring is most of a layout; a keystroke changes one text, so what was measured before is kept.
    qreal lineHeightOf(const QFont& font) const { return preview.m_texts->lineHeight(font); }
    qreal advance(const QFont& font, const QString& text) const {
        return preview.m_texts->advance(font, text);
    }
    QString elided(const QFont& font, const QString& text, qreal width) const {
        return preview.m_texts->elided(font, text, width);
    }
    QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines) const {
        return preview.m_texts->wrapped(font, text, width, maxLines);
    }

    // Steps are painted in the order they are appended, so what lies underneath has to come first.
    void fill(const QPainterPath& path, const QBrush& brush, const QPen& border = Qt::NoPen) {
        PreviewOp op;
        op.kind = PreviewOp::Kind::Fill;
        op.path = path;
        op.brush = brush;
        op.border = border;
        ops.append(op);
    }
    // A shape with a 1 px border: the border's colour, then the fill inset by a pixel. Two fills cost less
    // to draw than a fill and a stroke.
    void framed(const QRectF& box, qreal radius, const QColor& inside, const QColor& border) {
        fill(roundedPath(box, radius), border);
        // A radius one pixel smaller keeps the border equally wide around the corners: 12 outside,
        // 11 inside. The floor keeps a square corner from going below zero.
        fill(roundedPath(box.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1)), inside);
    }
    // `rect` is the whole box the picture fills, `clip` the part of it that shows; card() uses a
    // clip a little smaller than the box.
    void image(const QPainterPath& clip, const QRectF& rect, const QImage& picture) {
        PreviewOp op;
        op.kind = PreviewOp::Kind::Image;
        op.path = clip;
        op.rect = rect;
        op.image = picture;
        op.source = coveringSource(picture, rect.size());
        ops.append(op);
    }
    // `strike` decides over whatever the line's font carries. The single-line flag is added to
    // every text, so a line break in the content does not start a second line.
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
    // Icons are glyphs of a font and so become text steps: they are painted with the texts and are
    // listed by texts(). The size follows the font scale, rounded to a whole pixel and at least 1,
    // as setPixelSize() needs.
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
        // Inserted rather than appended, so that it is painted before the section it belongs to.
        // This has to be called once y is final, and it shifts the index of every step from
        // `firstOp` on by one.
        ops.insert(firstOp, op);
    }

    void announcement();
    void profile();
    void chips();
    void products();
    // With `dry` nothing is drawn and only the height is returned. `first` marks the product that
    // shows the sample discount, `big` the taller photo.
    qreal card(qreal x, qreal top, qreal cardWidth, const PreviewItem& item, bool first, bool big, bool dry);
    qreal row(qreal top, const PreviewItem& item, bool first);
    qreal priceLine(qreal x, qreal top, qreal room, const PreviewItem& item, bool first, bool dry);
    qreal labelChip(qreal x, qreal top, const QString& label);
};

// A blank announcement takes no room, so the profile then starts at the very top. A long one is
// cut to one line.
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
    // Kept from before the first step, for the zone() call at the end.
    const qreal top = y;
    const qsizetype firstOp = ops.size();
    const QRectF cover(0, y, width, kCover);
    QPainterPath strip;
    strip.addRect(cover);
    bool failed = false;
    // A tint shows only where no picture covers it.
    if (const QImage picture = preview.picture(spec.theme.cover, int(width), true, &failed);
        !picture.isNull())
        image(strip, cover, picture);
    else
        fill(strip,
             withAlpha(look.profileBg ? catalog_colors::kBlack : look.accent, look.profileBg ? 0.08 : 0.14));
    // From here y is the cover's lower edge. The logo reaches from y - 24 to y + 20, so 24 of its
    // 44 pixels lie over the cover.
    y += kCover;

    // The circle, its ring and its tint in one shape: the tint laid over the card colour beforehand.
    const QRectF logo(kPad, y + 20 - kLogo, kLogo, kLogo);
    const QColor ring = look.profileBg ? catalog_colors::kWhite : look.page.bg;
    // picture() resets `failed` on each call, so where a logo is set the flag below speaks of the
    // logo and no longer of the cover.
    const QImage logoPicture =
        spec.theme.logo ? preview.picture(spec.theme.logo, int(kLogo), true, &failed) : QImage();
    // The ring is a full circle 3 pixels larger on each side, and the tinted circle covers its
    // middle.
    fill(circlePath(logo.adjusted(-3, -3, 3, 3)), ring);
    fill(circlePath(logo), blend(look.page.card, look.accent, 0.18));
    // With a logo set, the circle shows the picture, the fallback icon once loading has failed, or
    // just the tint while it loads. Without one it shows the name's first letter, or "?" for a
    // blank name.
    if (spec.theme.logo) {
        if (!logoPicture.isNull())
            image(circlePath(logo), logo, logoPicture);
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
        // The 16 is 8 pixels of padding on each side. The pill stops at half the width, and the
        // label is then shortened to fit.
        const qreal pillWidth = std::min(advance(font, label) + 16, width / 2);
        const qreal pillHeight = lineHeightOf(font) + 6;
        const QRectF pill(width - kPad - pillWidth, y + 6, pillWidth, pillHeight);
        fill(roundedPath(pill, pillHeight / 2), withAlpha(look.nameColor, 0.12));
        text(pill.adjusted(8, 0, -8, 0),
             Line{elided(font, label, pill.width() - 16), font,
                  *look.open ? look.profileAccent : look.profileSecondary},
             Qt::AlignCenter);
    }
    // 20 pixels reach the logo's lower edge; the gap sets the name apart from it.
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
    // lines() returns only the height of the text, so the 2 pixels left above it are added to y as
    // well.
    if (const QString description = spec.description.trimmed(); !description.isEmpty())
        y += 2 + lines(kPad, y + 2, room, look.font(10, false), look.profileSecondary, description, 3);

    // The social links flow on as many lines as they need.
    const QFont socialFont = look.font(9.5, true);
    const qreal socialHeight = lineHeightOf(socialFont);
    qreal x = kPad;
    bool anySocial = false;
    for (const QString& network :
         {QStringLiteral("instagram"), QStringLiteral("facebook"), QStringLiteral("tiktok")}) {
        // Networks without a link are skipped, so the order on screen is that of this list and not
        // that of the stored entries.
        const QString link = entryValue(spec.theme.social, network).value_or(QString());
        if (link.isEmpty())
            continue;
        // Only the first link found adds this space; a shop without links gets no empty band.
        if (!anySocial)
            y += 4;
        anySocial = true;
        // A link without a recognisable profile name, such as one to a Facebook group, shows the
        // network's label instead.
        const std::optional<QString> handle = socialHandle(network, link);
        const QString label = handle ? QLatin1Char('@') + *handle : networkLabel(network);
        const qreal iconWidth = 11 * look.scale + 3;
        const qreal entryWidth = std::min(iconWidth + advance(socialFont, label), room);
        // At a width of 360 a line ends at 348, so an entry 120 wide starting at 240 moves down.
        // The test on x keeps an entry that already starts a line from leaving an empty line
        // behind.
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
    // In the loop y stays at the top of the current line, so the last line's height is still owed
    // here.
    if (anySocial)
        y += socialHeight;
    y += 4;
    const QFont ratingFont = look.font(9.5, true);
    // A fixed sample rating, not taken from the spec.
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
    // The bold font's height serves for all chips, so that bold and normal ones line up.
    const qreal height = lineHeightOf(bold) + 8;
    // At half the height a chip is a full pill; a larger radius from the theme stops there.
    const qreal radius = std::min(look.radius, height / 2);
    const QColor border = withAlpha(look.page.muted, 0.25);
    qreal x = kPad;
    // Shares x and y with the method: each call draws one chip and leaves x where the next one
    // starts, going to a new line when the chip would pass the right padding.
    const auto chip = [&](const QString& label, bool all) {
        const QFont& font = all ? bold : normal;
        const qreal iconWidth = all ? 0 : 9.5 * look.scale + 4;
        // The 20 is 10 pixels of padding on each side. A chip is never wider than the room between
        // the page's paddings; its label is shortened instead.
        const qreal chipWidth = std::min(20 + iconWidth + advance(font, label), width - 2 * kPad);
        if (x > kPad && x + chipWidth > width - kPad) {
            x = kPad;
            y += height + 6;
        }
        const QRectF box(x, y, chipWidth, height);
        framed(box, radius, all ? look.accent : look.page.card, border);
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
    // y is still the top of the last line of chips.
    y += height + 10;
}

// The label is drawn whole, never shortened. row() reserves room with the same sum, the text's
// advance plus 12, so the two have to change together.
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
    // An ordinary product's price and stock wrap over up to 3 lines. The dry and the drawing call
    // have to get the same room, or the text would not fit the height reserved for it.
    if (!first) {
        const QStringList pieces = wrappedLines(item.priceText + stock, font, room, 3);
        if (!dry)
            lines(x, top, room, font, look.page.muted, item.priceText + stock, 3);
        return height * qreal(pieces.size());
    }
    // The discounted line never wraps, so its height is known without measuring its parts.
    if (dry)
        return height;
    // The sample discount on one line: the discounted price, the price struck through, what is left; cut
    // with an ellipsis where the card ends, so that no number runs out of it.
    qreal at = x;
    const qreal end = x + room;
    // Draws one piece at `at` and moves `at` past it. Once a piece has been shortened, `at` jumps
    // to the end and the later ones draw nothing: with 100 pixels of room and pieces of 40, 45 and
    // 60, the last is cut to the 15 left.
    const auto run = [&](const QString& content, const QFont& runFont, const QColor& color, bool strike) {
        if (at >= end)
            return;
        // Measured with the strike-out set, as it will be drawn.
        QFont drawn = runFont;
        drawn.setStrikeOut(strike);
        const qreal full = advance(drawn, content);
        const QString shown = full <= end - at ? content : elided(drawn, content, end - at);
        const qreal used = std::min(advance(drawn, shown), end - at);
        text(QRectF(at, top, used, height), Line{shown, runFont, color}, Qt::AlignLeft | Qt::AlignVCenter,
             strike);
        at = full <= end - at ? at + used : end;
    };
    // A price without digits has no discounted form; the struck price then starts the line.
    if (const std::optional<QString> discounted = discountedPriceText(item.priceText)) {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        run(*discounted + QLatin1Char(' '), bold, look.accentInk, false);
    }
    run(item.priceText, font, look.page.muted, true);
    run(stock, font, look.page.muted, false);
    return height;
}

// Places everything from `top` downwards and returns the height, so products() can first measure
// two neighbours and then draw them.
qreal CatalogPreview::Layout::card(qreal x, qreal top, qreal cardWidth, const PreviewItem& item, bool first,
                                   bool big, bool dry) {
    const qreal photo = big ? 78 : 50;
    const QFont nameFont = look.font(11, true);
    const qreal inner = cardWidth - 16;
    const qreal priceHeight = priceLine(x + 8, 0, inner, item, first, true);
    // Photo, gap, name, gap, price, gap, button and bottom padding. Without the two texts that is
    // 50 + 8 + 2 + 6 + 22 + 8 = 96 pixels for a small card and 124 for a big one. The drawing
    // below has to step through the same distances.
    const qreal height = photo + 8 + lineHeightOf(nameFont) + 2 + priceHeight + 6 + 22 + 8;
    if (dry)
        return height;
    const QRectF box(x, top, cardWidth, height);
    const QColor border = withAlpha(look.page.muted, 0.25);
    framed(box, look.radius, look.page.card, border);
    // The photo area keeps to the card's rounded top corners.
    const QPainterPath clip =
        topRounded(QRectF(x + 1, top + 1, cardWidth - 2, photo - 1), std::max<qreal>(0, look.radius - 1));
    bool failed = false;
    // While the picture loads, or when it fails, the photo area keeps a light tint of the accent.
    if (const QImage picture = preview.picture(item.imageUrl, int(cardWidth), false, &failed);
        !picture.isNull())
        image(clip, QRectF(x, top, cardWidth, photo), picture);
    else
        fill(clip, withAlpha(look.accent, 0.10));
    // The discount badge takes the place of the first product's own tag, as both belong in the
    // same corner.
    if (first)
        labelChip(x + 6, top + 6, QStringLiteral("-20 %"));
    else if (item.tag)
        labelChip(x + 6, top + 6, tagText(*item.tag));
    qreal at = top + photo + 8;
    text(QRectF(x + 8, at, inner, lineHeightOf(nameFont)),
         Line{elided(nameFont, item.name, inner), nameFont, look.page.label});
    at += lineHeightOf(nameFont) + 2;
    // priceLine() returns the height it took, so the button moves down when the price wraps.
    at += priceLine(x + 8, at, inner, item, first, false) + 6;
    const QRectF add(x + 8, at, inner, 22);
    fill(roundedPath(add, look.radius * 0.7), look.accent);
    const QFont addFont = look.font(10, true);
    text(add, Line{elided(addFont, QStringLiteral("Agregar"), inner), addFont, look.onAccent},
         Qt::AlignCenter);
    return height;
}

// Laid out from both sides: the photo and the text from the left, the button and the tag from the
// right. The text gets what is left between them.
qreal CatalogPreview::Layout::row(qreal top, const PreviewItem& item, bool first) {
    const QFont nameFont = look.font(11, true);
    const QFont addFont = look.font(10, true);
    const qreal addWidth = advance(addFont, QStringLiteral("Agregar")) + 20;
    const QString tag = item.tag ? tagText(*item.tag) : QString();
    // The chip's padding of 12 and a gap of 6 after it; without a tag no room is kept.
    const qreal tagWidth = item.tag ? advance(look.font(9, true), tag) + 12 + 6 : 0;
    const qreal textX = kPad + 8 + 38 + 8;
    // The text starts at 66. At a width of 360 it gets 268 less the button and tag widths, and 20
    // at the least however narrow the preview is.
    const qreal room = std::max<qreal>(20, width - kPad - 8 - addWidth - 6 - tagWidth - textX);
    const qreal priceHeight = priceLine(textX, 0, room, item, first, true);
    const qreal textHeight = lineHeightOf(nameFont) + 2 + priceHeight;
    // The 38 pixel photo sets the smallest height, 54 with the padding; a price wrapped over more
    // lines makes the row taller.
    const qreal height = std::max<qreal>(38, textHeight) + 16;
    const QRectF box(kPad, top, width - 2 * kPad, height);
    const QColor border = withAlpha(look.page.muted, 0.25);
    framed(box, look.radius, look.page.card, border);
    const QRectF photo(kPad + 8, top + (height - 38) / 2, 38, 38);
    bool failed = false;
    if (const QImage picture = preview.picture(item.imageUrl, 38, false, &failed); !picture.isNull())
        image(roundedPath(photo, look.radius * 0.7), photo, picture);
    else
        fill(roundedPath(photo, look.radius * 0.7), withAlpha(look.accent, 0.10));
    // A text block lower than the photo is centred against it.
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

// The product at index 0 carries the sample discount in all three layouts. A layout name other
// than "list" or "large" gives the grid.
void CatalogPreview::Layout::products() {
    const QList<PreviewItem>& items = preview.m_spec.items;
    if (look.layout == QLatin1String("list")) {
        for (qsizetype i = 0; i < std::min<qsizetype>(3, items.size()); ++i)
            y += row(y, items[i], i == 0) + kGap;
    } else if (look.layout == QLatin1String("large")) {
        if (!items.isEmpty())
            y += card(kPad, y, width - 2 * kPad, items[0], true, true, false) + kGap;
    } else {
        // At a width of 360 each card gets (360 - 24 - 8) / 2 = 164 pixels.
        const qreal half = (width - 2 * kPad - kGap) / 2;
        const qsizetype count = std::min<qsizetype>(2, items.size());
        for (qsizetype i = 0; i < count; i += 2) {
            // Both cards are measured before either is drawn, so that y can move by the taller
            // one. Each card still keeps its own height.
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

// Without an image cache the preview still works: picture() reports every address as failed.
CatalogPreview::CatalogPreview(std::shared_ptr<ProductImageCache> images, QWidget* parent)
    : QWidget(parent), m_images(std::move(images)), m_texts(std::make_unique<PreviewTextCache>()) {
    setObjectName(QStringLiteral("catalogPreview"));
    setAccessibleName(QStringLiteral("Vista previa de tu catálogo"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Gives a usable look for layouts asked for before the first setSpec().
    m_look = PreviewLook::of(m_spec);
    // A layout holds the pictures it found, so a newly finished one only shows after a new layout.
    // Pictures do not change any height, so the geometry needs no update.
    if (m_images)
        connect(m_images.get(), &ProductImageCache::finished, this, [this] {
            m_laidOutWidth = -1;
            update();
        });
}

CatalogPreview::~CatalogPreview() = default;

// The look and the mark on the old layout come before updateGeometry(), so that a height asked for
// afterwards is the new spec's.
void CatalogPreview::setSpec(CatalogPreviewSpec spec) {
    m_spec = std::move(spec);
    m_look = PreviewLook::of(m_spec);
    m_laidOutWidth = -1;
    updateGeometry();
    update();
}

// Never waits: it returns the picture if the cache has it, otherwise asks for it and returns a
// null image. `brand` marks the cover and the logo, whose addresses have to pass
// isFetchableBrandImage(). A null image with `failed` unset means no address, or still loading.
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
    // The finished signal drops the layout, and the next pass asks the cache again.
    m_images->request(*address, stored);
    *failed = m_images->state(*address, stored) == ProductImageCache::State::Failed;
    return {};
}

// Builds the steps, the height and the cached corners for one width. It is const because measuring
// and painting both need it, so it changes only cached state. The sections have to run in this
// order, since each starts at the y the one before left.
void CatalogPreview::relayout(int width) const {
    if (width == m_laidOutWidth)
        return;
    // A narrower widget is laid out as if it were 120 wide, while the layout is still kept under
    // the real width.
    Layout layout{*this, m_look, qreal(std::max(width, 120)), {}, 0};
    layout.announcement();
    layout.profile();
    const qreal productsTop = layout.y;
    // Read after profile(), which may have inserted its background and moved the indexes.
    const qsizetype firstProductOp = layout.ops.size();
    layout.y += kPad;
    layout.chips();
    const QFont heading = m_look.font(11, true);
    layout.text(QRectF(kPad, layout.y, layout.width - 2 * kPad, layout.lineHeightOf(heading)),
                Line{QStringLiteral("Lo más pedido"), heading, m_look.headingColor});
    layout.y += layout.lineHeightOf(heading) + kGap;
    layout.products();
    // The last product, or the heading when there are none, has left a gap of 8; 4 more make the
    // bottom padding 12.
    layout.y += kPad - kGap;
    layout.zone(m_look.productsBg, productsTop, firstProductOp);
    m_ops = std::move(layout.ops);
    const int height = int(std::ceil(layout.y));
    // A fingerprint of all but the texts. Typing in a text that keeps its height leaves it
    // unchanged, so the backdrop can be reused.
    m_shapes.clear();
    {
        QDataStream out(&m_shapes, QIODevice::WriteOnly);
        // The backdrop also paints the page colour over the whole area, so size and colour are
        // part of the fingerprint.
        out << width << height << m_look.page.bg;
        for (const PreviewOp& op : m_ops)
            if (op.kind != PreviewOp::Kind::Text)
                writeShape(out, op);
    }
    // The texts may go over one picture of everything else only when no shape is drawn over a text.
    m_textsOnTop = true;
    // Compares each text with the shapes and pictures after it. Bounding boxes are used, so a near
    // miss may count as an overlap; that only costs the faster path in render().
    for (qsizetype i = 0; i < m_ops.size() && m_textsOnTop; ++i) {
        if (m_ops[i].kind != PreviewOp::Kind::Text)
            continue;
        for (qsizetype later = i + 1; later < m_ops.size(); ++later) {
            const PreviewOp& op = m_ops[later];
            const QRectF covers = op.kind == PreviewOp::Kind::Image ? op.rect : op.path.boundingRect();
            if (op.kind != PreviewOp::Kind::Text && covers.intersects(m_ops[i].rect)) {
                m_textsOnTop = false;
                break;
            }
        }
    }
    if (QSize(width, height) != m_cornersSize) {
        m_cornersSize = QSize(width, height);
        // Four small shapes outside the rounded corners, made once per size: path arithmetic costs.
        const qreal r = kOuterRadius;
        QPainterPath corners;
        // Top left, top right, bottom left, bottom right; the tests on i below rely on this order.
        const std::array<QPointF, 4> at{QPointF(0, 0), QPointF(width - r, 0), QPointF(0, height - r),
                                        QPointF(width - r, height - r)};
        for (size_t i = 0; i < at.size(); ++i) {
            const QRectF square(at[i], QSizeF(r, r));
            // The circle's centre is the square's inner corner, (14, 14) for the top left one.
            // What is left of the square after taking the circle away is the sliver outside the
            // rounding.
            const QPointF centre(i % 2 ? square.left() : square.right(),
                                 i < 2 ? square.bottom() : square.top());
            QPainterPath corner;
            corner.addRect(square);
            QPainterPath round;
            round.addEllipse(centre, r, r);
            corners.addPath(corner.subtracted(round));
        }
        m_corners = corners;
    }
    m_height = height;
    // Set at the end, when the steps and the height belong to this width.
    m_laidOutWidth = width;
}

const QList<PreviewOp>& CatalogPreview::ops() const {
    relayout(width());
    return m_ops;
}

// Includes the glyphs of the icons, which are text steps.
QStringList CatalogPreview::texts() const {
    QStringList all;
    for (const PreviewOp& op : ops())
        if (op.kind == PreviewOp::Kind::Text)
            all.append(op.text);
    return all;
}

// Asking for another width replaces the kept layout; render() and ops() lay out again for their
// own width when they are next called.
int CatalogPreview::heightForWidth(int width) const {
    relayout(width);
    return m_height;
}

QSize CatalogPreview::sizeHint() const {
    return {360, heightForWidth(360)};
}

// `textsOnly` draws the texts without background, shapes or corners. Otherwise everything is
// drawn, either from the backdrop or step by step.
void CatalogPreview::render(QPainter& painter, int width, bool textsOnly) const {
    relayout(width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (textsOnly) {
        paintOps(painter, false, true);
    } else if (m_textsOnTop && painter.transform().type() <= QTransform::TxTranslate) {
        // A keystroke mostly changes texts: the shapes and pictures under them are drawn once and copied.
        painter.drawImage(QPointF(0, 0), backdrop(ratio));
        paintOps(painter, false, true);
    } else {
        painter.fillRect(QRectF(0, 0, width, m_height), m_look.page.bg);
        paintOps(painter, true, true);
    }
    if (!textsOnly) {
        // The rounded outer corners: what lies outside them takes the colour behind the picture.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(AppColors::background()));
        painter.drawPath(m_corners);
    }
    painter.restore();
}

// Goes through the steps in layout order. Drawing shapes and texts in two calls gives the same
// picture as one call only while m_textsOnTop holds.
void CatalogPreview::paintOps(QPainter& painter, bool shapes, bool texts) const {
    for (const PreviewOp& op : m_ops) {
        switch (op.kind) {
        case PreviewOp::Kind::Fill:
            if (!shapes)
                break;
            painter.setPen(op.border);
            painter.setBrush(op.brush);
            painter.drawPath(op.path);
            break;
        case PreviewOp::Kind::Image: {
            if (!shapes)
                break;
            // The picture cut to its shape and scaled to the pixels it covers once, then only copied: no
            // clipping and no filtering while drawing, which cost the most.
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
            painter.drawImage(op.rect.topLeft(), scaledPicture(op, ratio));
            break;
        }
        case PreviewOp::Kind::Text:
            if (!texts)
                break;
            painter.setFont(op.font);
            painter.setPen(op.color);
            painter.drawText(op.rect, op.flags, op.text);
            break;
        }
    }
}

// Expects relayout() to have run for the width being drawn. It is rebuilt when the size, the pixel
// ratio or the fingerprint changes; the reference stays good until the next rebuild.
const QImage& CatalogPreview::backdrop(qreal ratio) const {
    const QSize pixels = (QSizeF(m_laidOutWidth, m_height) * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_backdrop.size() == pixels && m_backdrop.devicePixelRatio() == ratio && m_backdropShapes == m_shapes)
        return m_backdrop;
    m_backdrop = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that paintOps() sees the same ratio as on the screen and
    // scaledPicture() makes pictures of the right sharpness.
    m_backdrop.setDevicePixelRatio(ratio);
    m_backdrop.fill(Qt::transparent);
    {
        QPainter painter(&m_backdrop);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 0, m_laidOutWidth, m_height), m_look.page.bg);
        paintOps(painter, true, false);
    }
    m_backdropShapes = m_shapes;
    return m_backdrop;
}

// Makes the picture once per image, pixel size and shape, and keeps it. At a ratio of 2 the 44
// pixel logo becomes an 88 x 88 image.
const QImage& CatalogPreview::scaledPicture(const PreviewOp& op, qreal ratio) const {
    const QSize pixels = (op.rect.size() * ratio).toSize().expandedTo(QSize(1, 1));
    // The shape, where it stands against the picture's box.
    QString shape;
    // Positions are taken relative to the box, so a picture that only moves, as when an
    // announcement appears above it, finds its earlier copy. One decimal absorbs tiny rounding
    // differences.
    for (int i = 0; i < op.path.elementCount(); ++i) {
        const QPainterPath::Element element = op.path.elementAt(i);
        shape += QString::number(element.x - op.rect.left(), 'f', 1) + QLatin1Char(',') +
                 QString::number(element.y - op.rect.top(), 'f', 1) + QLatin1Char(';');
    }
    const QString key = QString::number(op.image.cacheKey()) + QLatin1Char('|') +
                        QString::number(pixels.width()) + QLatin1Char('x') +
                        QString::number(pixels.height()) + QLatin1Char('|') + shape;
    if (const auto found = m_scaled.constFind(key); found != m_scaled.constEnd())
        return *found;
    // The whole cache goes at once when it has outgrown the limit; pictures still in use are
    // simply made again.
    if (m_scaled.size() > 32)
        m_scaled.clear();
    // Rounded outwards, the part may reach a pixel past the picture, which copy() would fill with black.
    const QImage part = op.image.copy(op.source.toAlignedRect() & op.image.rect())
                            .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage cut(pixels, QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    {
        // `cut` still has a ratio of 1 here, so the painter scales by hand and then moves the box
        // to the origin. The step's path can then be drawn unchanged.
        QPainter painter(&cut);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.translate(-op.rect.topLeft());
        // Filling the path with the picture as a texture gives the shape smooth edges.
        QBrush texture(part);
        QTransform placed;
        placed.translate(op.rect.left(), op.rect.top());
        // `part` is already in device pixels, so its scale undoes the painter's: at a ratio of 2,
        // 0.5 times 2 maps one texture pixel to one image pixel.
        placed.scale(1 / ratio, 1 / ratio);
        texture.setTransform(placed);
        painter.setPen(Qt::NoPen);
        painter.setBrush(texture);
        painter.drawPath(op.path);
    }
    // Only now, after painting in device pixels, so that drawImage() shows it at its logical size.
    cut.setDevicePixelRatio(ratio);
    // The reference is meant for immediate use, since a later call may clear the cache.
    return *m_scaled.insert(key, std::move(cut));
}

PreviewTextCache::~PreviewTextCache() = default;

// Finds the font by comparing with each one known, or adds it. Use the reference before the next
// call, which may add a font or clear the list.
PreviewTextCache::Font& PreviewTextCache::entry(const QFont& font) {
    for (Font& known : m_fonts)
        if (known.font == font)
            return known;
    // The ids start again from 0 after this, so the measured texts have to go too; otherwise a new
    // font would find the results of an old one with the same id.
    if (m_fonts.size() > 64)
        clear();
    // The line height is rounded up to whole pixels: a font of 11 pixels gives 13.2, so 14. The id
    // is the number of fonts before this one.
    m_fonts.push_back(Font{font, QFontMetricsF(font), std::ceil(QFontInfo(font).pixelSize() * kLineHeight),
                           int(m_fonts.size())});
    return m_fonts.back();
}

void PreviewTextCache::clear() {
    m_fonts.clear();
    m_advances.clear();
    m_elided.clear();
    m_wrapped.clear();
}

// The text comes last, so a "|" inside it cannot be taken for a separator. Widths that agree to
// two decimals share an entry.
QString PreviewTextCache::keyOf(const Font& font, qreal width, const QString& text) {
    return QString::number(font.id) + QLatin1Char('|') + QString::number(width, 'f', 2) + QLatin1Char('|') +
           text;
}

qreal PreviewTextCache::lineHeight(const QFont& font) {
    return entry(font).lineHeight;
}

// An advance does not depend on a width, so the key has 0 there.
qreal PreviewTextCache::advance(const QFont& font, const QString& text) {
    Font& known = entry(font);
    const QString key = keyOf(known, 0, text);
    if (const auto found = m_advances.constFind(key); found != m_advances.constEnd())
        return *found;
    // Here and in the two methods below, a table past its limit is emptied as a whole before the
    // new result goes in.
    if (m_advances.size() > kMaxEntries)
        m_advances.clear();
    return *m_advances.insert(key, known.metrics.horizontalAdvance(text));
}

QString PreviewTextCache::elided(const QFont& font, const QString& text, qreal width) {
    Font& known = entry(font);
    const QString key = keyOf(known, width, text);
    if (const auto found = m_elided.constFind(key); found != m_elided.constEnd())
        return *found;
    if (m_elided.size() > kMaxEntries)
        m_elided.clear();
    // A negative width, possible when padding exceeds the room, is treated as 0.
    return *m_elided.insert(key, elidedText(known.metrics, text, std::max<qreal>(0, width)));
}

QStringList PreviewTextCache::wrapped(const QFont& font, const QString& text, qreal width, int maxLines) {
    Font& known = entry(font);
    // The line limit changes the result and is therefore part of the key, in front of the usual
    // one.
    const QString key = QString::number(maxLines) + QLatin1Char('|') + keyOf(known, width, text);
    if (const auto found = m_wrapped.constFind(key); found != m_wrapped.constEnd())
        return *found;
    if (m_wrapped.size() > kMaxEntries)
        m_wrapped.clear();
    return *m_wrapped.insert(key, wrappedLines(text, font, width, maxLines));
}

void CatalogPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, width());
}

// Has the next paint lay out again, which also asks the image cache once more for pictures still
// missing.
void CatalogPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_laidOutWidth = -1;
}

} // namespace verallo
