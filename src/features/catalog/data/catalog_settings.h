#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class BackendClient;

// The example number of the WhatsApp field's hint and of its message: two groups of four digits.
inline const QString kPhoneExample = QStringLiteral("5123 4567");

// The publication of the shop's catalogue on the server: the business row's catalogue columns and
// "set_catalog". Failures reach the caller as they came.
class CatalogPublication {
public:
    static constexpr Millis kReadLimit{15000};
    static constexpr Millis kWriteLimit{20000};

    explicit CatalogPublication(BackendClient& client);

    // {"name", "catalog_enabled", "catalog_slug", "catalog_phone", "catalog_note", "moderation_status",
    // "moderation_note"} of the business; PGRST116 when it cannot be read.
    QCoro::Task<Json> row(QString businessId);
    // Publishes (or stops publishing) under `slug` with the WhatsApp number and the customers' message.
    QCoro::Task<Json> publish(QString businessId, bool enabled, QString slug, QString phone, QString note);

private:
    BackendClient* m_client;
};

extern const Provider<std::shared_ptr<CatalogPublication>> catalogPublicationProvider;

// The business row of the catalogue screen, read again at every visit (dropped when the screen goes); null
// without a membership. No copy is kept: the screen needs the connection.
extern const FutureProvider<std::optional<Json>> catalogSettingsProvider;

// The products customers see, counted from this device's product list.
struct CatalogProductCounts {
    int active = 0;
    // Active and shown in the catalogue.
    int shown = 0;
    // Shown without a photo.
    int withoutPhoto = 0;

    bool operator==(const CatalogProductCounts& other) const = default;
};

// The counts of the business's products as they stand on this device, followed as the list changes; all 0
// without a membership.
extern const StreamProvider<CatalogProductCounts> catalogProductCountsProvider;

// A link name made from a business name: lower case, accents folded, apostrophes dropped, every other run of
// characters outside a-z and 0-9 one "-", no dash at either end, at most 40 characters; "mi-negocio" when
// fewer than 3 are left. Always matches slugPattern.
QString slugify(const QString& name);

// 3 to 40 characters of a-z, 0-9 and "-", beginning and ending with a letter or a digit.
const QRegularExpression& slugPattern();

// The public link of the catalogue named `slug`: the catalogue site, "/c/" and the name.
QString catalogUrl(const QString& slug);

} // namespace verallo
