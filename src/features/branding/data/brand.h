#pragma once

#include "core/json/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace verallo {

// What the public catalogue shows of the shop besides its products: an accent colour, a phrase under the
// name, a promotion line, the profile picture, the cover and up to three banners (their public addresses).
struct Brand {
    static constexpr int kTaglineLimit = 120;
    static constexpr int kPromoLimit = 140;
    static constexpr int kMaxBanners = 3;

    // "#" and six hexadecimal digits; none for the catalogue's own colour.
    std::optional<QString> accent;
    QString tagline;
    QString promoText;
    std::optional<QString> logoUrl;
    std::optional<QString> coverUrl;
    QStringList bannerUrls;

    // From the "brand" column: a missing brand is empty, a missing list of banners too; keys of another type
    // raise FormatException.
    static Brand fromJson(const Json& brand);
    // The object "set_business_brand" takes, its six keys always there, the texts trimmed.
    Json toJson() const;

    bool operator==(const Brand&) const = default;
};

// The nine accent colours offered, in order.
const QStringList& accentPalette();
// The colour of "#RRGGBB"; an invalid colour for anything else.
QColor accentColor(const QString& hex);

// The seven business time zones offered: (IANA name, label), in order.
const QList<std::pair<QString, QString>>& businessTimeZones();

// Where an image of the brand is stored: "<business>/brand/<slot>-<ms>.jpg". Slots are "logo", "portada"
// and "banner" with its position.
QString brandImagePath(const QString& businessId, const QString& slot, qint64 epochMs);

// The texts of the rename quota: the row's subtitle and the footer under it, and what a rename says when
// it is done.
QString renameSubtitle(int left);
QString renameFooter(int left);
QString renamedMessage(int left);

} // namespace verallo
