#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"
#include "features/catalog/data/catalog_records.h"
#include "features/catalog/data/catalog_settings_flow.h"
#include "features/catalog/data/geo_map.h"
#include "features/catalog/data/zone_search.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace verallo {

// The business's delivery configuration as the server holds it, read again at every visit (dropped when the
// screen goes): nothing is kept on the device. Fails without a membership.
extern const FutureProvider<DeliveryConfig> deliveryConfigProvider;

// What tells two configurations apart for the user: the configuration with its address trimmed. Zones
// compare field by field, prices by their value, so 12.5 and 12.50 are the same price and a change of order
// is a change.
DeliveryConfig deliverySignature(const DeliveryConfig& config);

// The zone price as the price dialog first shows it: the amount in the shop's style without its thousands
// dots (1500 is "1500", 1500.5 is "1500,50").
QString zonePriceText(const Decimal& price);

// The state of the delivery and pickup screen: the configuration as loaded or last saved, the working copy
// the controls edit, the zone form (province, marked municipalities, price) and the zone search. The working
// copy takes the server's configuration once; later reads never overwrite it. While a save runs every
// change is refused, so the server's answer cannot overwrite an edit made meanwhile.
class DeliveryFlow : public QObject {
    Q_OBJECT
public:
    enum class Content {
        // A seller: only the owner or an administrator sets the delivery.
        Denied,
        Loading,
        // The configuration could not be read.
        Failed,
        // The province list could not be read.
        GeoFailed,
        Form,
    };

    static inline const QString kDenied =
        QStringLiteral("Solo el dueño o administrador puede cambiar cómo entregas.");
    static inline const QString kPriceRefused = QStringLiteral("Escribe un número de 0 en adelante");
    static inline const QString kAdded = QStringLiteral("Zonas añadidas. Recuerda tocar «Guardar».");
    static inline const QString kSaved =
        QStringLiteral("Guardado. Tus clientes lo verán en unos 15 segundos.");
    // From this many zones on, the list offers its search.
    static constexpr int kSearchFrom = 9;

    explicit DeliveryFlow(ProviderContainer& container, QObject* parent = nullptr);

    Content content() const;
    // What the placeholder of Denied, Failed or GeoFailed says.
    QString message() const;

    bool isLoaded() const { return m_loaded; }
    bool isBusy() const { return m_busy; }
    // Whether the controls may change the working copy: loaded and not saving.
    bool isEditable() const { return m_loaded && !m_busy; }
    // The working copy differs from the saved one.
    bool isDirty() const;
    const DeliveryConfig& working() const { return m_working; }
    const DeliveryConfig& saved() const { return m_saved; }
    const GeoMap& geo() const { return m_geo; }

    void setDelivery(bool on);
    void setPickup(bool on);
    // The address as typed; it is trimmed only when sent.
    void setPickupAddress(const QString& text);

    // The zone form.
    const std::optional<QString>& province() const { return m_province; }
    // Chooses the province of the next zones and clears the marks; the price stays.
    void chooseProvince(const QString& province);
    // The municipalities of the chosen province, in the province list's order.
    QStringList municipalities() const;
    bool isMarked(const QString& municipality) const { return m_marked.contains(municipality); }
    int markedCount() const { return int(m_marked.size()); }
    void setMarked(const QString& municipality, bool marked);
    // Every municipality of the province marked ("Todos los municipios").
    bool allMarked() const;
    void setAllMarked(bool marked);
    const QString& priceText() const { return m_priceText; }
    void setPriceText(const QString& text);
    // "Escribe un número de 0 en adelante" while the price typed does not read; empty otherwise (also while
    // nothing is typed).
    QString priceError() const;
    // "Marca al menos un municipio", "Añadir 1 zona", "Añadir 3 zonas".
    QString addLabel() const;
    bool canAdd() const;
    // Adds the marked municipalities of the province at the price typed, or gives the price to those that
    // have a zone already, where they stand; clears the marks. False when nothing could be added.
    bool add();

    // The zone list.
    // "Tus zonas", or "Tus zonas (12)".
    QString zonesHeading() const;
    const QString& searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool showsSearch() const;
    // The zones the search lets through, by province.
    QList<ZoneGroup> groups() const;
    // Every zone, by province.
    QList<ZoneGroup> allGroups() const;
    // Gives the zone of `province` and `municipality` the price, where it stands.
    void setZonePrice(const QString& province, const QString& municipality, const Decimal& price);
    // Removes the zone of that province and municipality.
    void removeZone(const QString& province, const QString& municipality);
    // Removes every zone of the province, also those the search hides.
    void removeProvince(const QString& province);

    // Checks the working copy and sends it whole. Saved: both copies become what the server answered; the
    // zone form and the search stay as they are. No answer in time: what the server holds is read back and
    // tells how it ended.
    QCoro::Task<CatalogSaveOutcome> save();

signals:
    void changed();
    // The working copy was replaced by the server's configuration (loaded or saved): the address field
    // takes its text.
    void configApplied();

private:
    void read();
    void apply(const DeliveryConfig& config);
    void setZones(QList<DeliveryZone> zones);
    void reindex();

    ProviderContainer& m_container;
    AsyncValue<DeliveryConfig> m_read = AsyncValue<DeliveryConfig>::loading();
    AsyncValue<GeoMap> m_geoRead = AsyncValue<GeoMap>::loading();
    bool m_denied = false;
    bool m_loaded = false;
    bool m_busy = false;
    DeliveryConfig m_working;
    DeliveryConfig m_saved;
    GeoMap m_geo;
    ZoneSearch m_index;
    std::optional<QString> m_province;
    QSet<QString> m_marked;
    QString m_priceText;
    QString m_search;
    ProviderSubscription m_configSubscription;
    ProviderSubscription m_geoSubscription;
    ProviderSubscription m_membershipSubscription;
    AliveToken m_alive;
};

} // namespace verallo
