#pragma once

#include "core/async/alive_token.h"
#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/branding/data/brand.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace verallo {

// A product the catalogue shows, with its featured mark.
struct CatalogProductRow {
    QString id;
    QString name;
    std::optional<QString> imageUrl;
    bool featured = false;

    bool operator==(const CatalogProductRow&) const = default;
};

// What an action of the profile screen ends with: the message to show, in the error style or not.
struct BrandingOutcome {
    QString message;
    bool error = false;

    bool operator==(const BrandingOutcome&) const = default;
};

// Which image of the brand a picture is for: the profile picture, the cover, a new banner, or the banner at
// `index` replaced.
struct BrandSlot {
    enum class Kind { Logo, Cover, NewBanner, Banner };
    Kind kind = Kind::Logo;
    int index = 0;

    // The slot's part of the stored name: "logo", "portada", "banner<n>" (the new one's position).
    QString storageName(int bannerCount) const;
};

// The state of "Personalizar negocio" without widgets: the first load, and each action with its own busy
// flag. The location, the time zone, the name and the featured marks are sent when they change; the brand's
// colour, texts and images only with `save`. Every change goes straight to the server (online only).
class BrandingFlow : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kReadLimit{15000};
    static constexpr Millis kQuotaLimit{10000};
    static constexpr Millis kLocationLimit{10000};
    static constexpr Millis kZoneLimit{15000};
    static constexpr Millis kRenameLimit{15000};

    explicit BrandingFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }

    const QString& businessName() const { return m_bizName; }
    int renamesLeft() const { return m_renamesLeft; }
    const std::optional<QString>& province() const { return m_province; }
    const std::optional<QString>& municipality() const { return m_municipality; }
    const Brand& brand() const { return m_brand; }
    const QList<CatalogProductRow>& catalogProducts() const { return m_products; }
    // The zone the business runs on now (its membership's).
    QString currentTimeZone() const;

    bool isSavingLocation() const { return m_savingLocation; }
    bool isSavingZone() const { return m_savingZone; }
    bool isRenaming() const { return m_renaming; }
    bool isSaving() const { return m_saving; }
    bool isUploading() const { return m_uploading; }
    bool canSaveLocation() const { return m_province && m_municipality && !m_savingLocation; }

    // A new province comes with no municipality.
    void setLocation(std::optional<QString> province, std::optional<QString> municipality);
    void setAccent(std::optional<QString> hex);
    void setTagline(const QString& text);
    void setPromoText(const QString& text);
    // Clears the logo or the cover, or removes the banner at `index`.
    void removeImage(BrandSlot slot);

    // Each gives what to tell the user, or none when it did nothing.
    QCoro::Task<std::optional<BrandingOutcome>> saveLocation();
    QCoro::Task<std::optional<BrandingOutcome>> setTimezone(QString zone);
    // Whether `name` (trimmed) may be asked to replace the name: 2 characters or more, and another name.
    bool acceptsName(const QString& name) const;
    QCoro::Task<std::optional<BrandingOutcome>> rename(QString name);
    QCoro::Task<BrandingOutcome> save();
    // Marks the product at once, then sends it; a failure takes the mark back.
    QCoro::Task<std::optional<BrandingOutcome>> setFeatured(QString productId, bool featured);
    // Stores the JPEG `bytes` for `slot` and puts its public address there; a failure leaves the brand as it
    // was.
    QCoro::Task<std::optional<BrandingOutcome>> upload(BrandSlot slot, QByteArray bytes);

signals:
    void changed();
    // The brand's texts were loaded: the fields take them.
    void textsLoaded();

private:
    QCoro::Task<> load();
    std::optional<QString> businessId() const;

    ProviderContainer& m_container;
    bool m_loading = true;
    std::optional<QString> m_error;
    QString m_bizName;
    int m_renamesLeft = 2;
    std::optional<QString> m_province;
    std::optional<QString> m_municipality;
    Brand m_brand;
    QList<CatalogProductRow> m_products;
    bool m_savingLocation = false;
    bool m_savingZone = false;
    bool m_renaming = false;
    bool m_saving = false;
    bool m_uploading = false;
    AliveToken m_alive;
};

} // namespace verallo
