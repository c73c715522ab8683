/*
 * Holds the delivery screen's editing state and carries it to and from the server. Three provider
 * subscriptions lead into read(), which refreshes the access, configuration and province states
 * and hands the first configuration to apply(). Setters change the working copy and emit
 * changed(); edits to the zone list go through setZones(), which also rebuilds the search index.
 * save() locks editing with m_busy, sends a snapshot and passes the server's version to apply(),
 * which resets both copies, so the screen is no longer dirty.
 */
#include "features/catalog/data/delivery_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/catalog/data/catalog_v2_repository.h"
#include "features/catalog/data/cuba_geo.h"

#include <algorithm>
#include <utility>

namespace verallo {

namespace {

// Waits for the membership because the query needs its business id. Without one it fails before
// any request is made.
QCoro::Task<DeliveryConfig> loadDeliveryConfig(Ref& ref) {
    std::shared_ptr<CatalogV2Repository> repository = ref.watch(catalogV2Provider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    const CatalogSettings settings = co_await repository->loadSettings(membership->businessId());
    co_return settings.delivery;
}

} // namespace

const FutureProvider<DeliveryConfig> deliveryConfigProvider{"deliveryConfig", loadDeliveryConfig,
                                                            Lifetime::autoDispose};

// Serves both isDirty() and the read-back in save(): "Calle 5" and "Calle 5 " count as the same
// address.
DeliveryConfig deliverySignature(const DeliveryConfig& config) {
    return config.copyWith({.pickupAddress = config.pickupAddress.trimmed()});
}

// Every dot can go because the decimals follow a comma: "1.500,50" becomes "1500,50".
QString zonePriceText(const Decimal& price) {
    return Money::amount(price).remove(QLatin1Char('.'));
}

DeliveryFlow::DeliveryFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_membershipSubscription = container.listen(membershipProvider, [this](const auto&) { read(); });
    m_configSubscription = container.listen(deliveryConfigProvider, [this](const auto&) { read(); });
    m_geoSubscription = container.listen(cubaGeoProvider, [this](const auto&) { read(); });
    // Takes what the providers hold already, without waiting for a first notification.
    read();
}

// The order of the checks matters. Denied wins even over a loaded configuration, and once one is
// loaded a later failed read no longer replaces the form. A failed read that is being retried
// shows as Loading, not Failed.
DeliveryFlow::Content DeliveryFlow::content() const {
    if (m_denied)
        return Content::Denied;
    if (!m_loaded)
        return m_read.hasError() && !m_read.isLoading() ? Content::Failed : Content::Loading;
    if (m_geoRead.hasValue())
        return Content::Form;
    return m_geoRead.hasError() ? Content::GeoFailed : Content::Loading;
}

QString DeliveryFlow::message() const {
    switch (content()) {
    case Content::Denied:
        return kDenied;
    case Content::Failed:
        return friendlyError(m_read.error()) +
               QStringLiteral("\nPara cambiar la entrega necesitas internet.");
    case Content::GeoFailed:
        return friendlyError(m_geoRead.error());
    case Content::Loading:
    case Content::Form:
        break;
    }
    return {};
}

// Compares values, not edits: switching pickup on and off again leaves the screen clean.
bool DeliveryFlow::isDirty() const {
    return deliverySignature(m_working) != deliverySignature(m_saved);
}

// An unchanged value emits nothing, so a control that writes its value back on changed() does not
// start a loop.
void DeliveryFlow::setDelivery(bool on) {
    if (!isEditable() || m_working.delivery == on)
        return;
    m_working = m_working.copyWith({.delivery = on});
    emit changed();
}

void DeliveryFlow::setPickup(bool on) {
    if (!isEditable() || m_working.pickup == on)
        return;
    m_working = m_working.copyWith({.pickup = on});
    emit changed();
}

void DeliveryFlow::setPickupAddress(const QString& text) {
    if (!isEditable() || m_working.pickupAddress == text)
        return;
    m_working = m_working.copyWith({.pickupAddress = text});
    emit changed();
}

void DeliveryFlow::chooseProvince(const QString& province) {
    if (m_province == province)
        return;
    m_province = province;
    // Marks are bare municipality names with no province attached, so old ones would count towards
    // markedCount() and could match a namesake in the new province.
    m_marked.clear();
    emit changed();
}

QStringList DeliveryFlow::municipalities() const {
    return m_province ? m_geo.municipalities(*m_province) : QStringList();
}

void DeliveryFlow::setMarked(const QString& municipality, bool marked) {
    // Skips marks that change nothing and names outside the chosen province, which keeps m_marked
    // a subset of municipalities().
    if (marked == m_marked.contains(municipality) || !municipalities().contains(municipality))
        return;
    if (marked)
        m_marked.insert(municipality);
    else
        m_marked.remove(municipality);
    emit changed();
}

bool DeliveryFlow::allMarked() const {
    const QStringList all = municipalities();
    // The province is tested first because all_of is true for an empty list, which is what
    // municipalities() gives before a choice.
    return m_province && std::all_of(all.begin(), all.end(),
                                     [this](const QString& municipality) { return isMarked(municipality); });
}

void DeliveryFlow::setAllMarked(bool marked) {
    const QStringList all = municipalities();
    m_marked = marked ? QSet<QString>(all.begin(), all.end()) : QSet<QString>();
    emit changed();
}

void DeliveryFlow::setPriceText(const QString& text) {
    if (m_priceText == text)
        return;
    m_priceText = text;
    emit changed();
}

QString DeliveryFlow::priceError() const {
    return !m_priceText.isEmpty() && !parseZonePrice(m_priceText) ? kPriceRefused : QString();
}

QString DeliveryFlow::addLabel() const {
    const int count = markedCount();
    if (count == 0)
        return QStringLiteral("Marca al menos un municipio");
    return QStringLiteral("Añadir ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" zona") : QStringLiteral(" zonas"));
}

// add() relies on this check when it dereferences the province and the parsed price.
bool DeliveryFlow::canAdd() const {
    return isEditable() && m_province && markedCount() > 0 && parseZonePrice(m_priceText).has_value();
}

bool DeliveryFlow::add() {
    if (!canAdd())
        return false;
    QStringList chosen;
    // Walks the province list because a QSet has no order of its own, and takes a repeated name
    // once: a list A, B, A with both marked gives A, B.
    for (const QString& municipality : municipalities())
        if (isMarked(municipality) && !chosen.contains(municipality))
            chosen.append(municipality);
    // Cleared before setZones() so that its changed() signal already finds the form without marks.
    m_marked.clear();
    setZones(upsertZones(m_working.zones, *m_province, chosen, *parseZonePrice(m_priceText)));
    return true;
}

QString DeliveryFlow::zonesHeading() const {
    if (m_working.zones.isEmpty())
        return QStringLiteral("Tus zonas");
    return QStringLiteral("Tus zonas (") + QString::number(m_working.zones.size()) + QLatin1Char(')');
}

void DeliveryFlow::setSearchText(const QString& text) {
    if (m_search == text)
        return;
    m_search = text;
    emit changed();
}

// A typed search keeps the box visible below the threshold: going from 9 zones to 8 must not leave
// a filter active with no way to clear it.
bool DeliveryFlow::showsSearch() const {
    return m_working.zones.size() >= kSearchFrom || !m_search.isEmpty();
}

QList<ZoneGroup> DeliveryFlow::groups() const {
    return m_index.groups(m_search);
}

QList<ZoneGroup> DeliveryFlow::allGroups() const {
    return m_index.groups(QString());
}

void DeliveryFlow::setZonePrice(const QString& province, const QString& municipality, const Decimal& price) {
    const bool listed =
        std::any_of(m_working.zones.begin(), m_working.zones.end(), [&](const DeliveryZone& z) {
            return z.province == province && z.municipality == municipality;
        });
    // A zone removed meanwhile is not brought back by a late price.
    if (!isEditable() || !listed || !isZonePrice(price))
        return;
    setZones(upsertZones(m_working.zones, province, {municipality}, price));
}

void DeliveryFlow::removeZone(const QString& province, const QString& municipality) {
    if (!isEditable())
        return;
    // Edits a copy and hands it to setZones(), so the working list never changes without its
    // index.
    QList<DeliveryZone> zones = m_working.zones;
    zones.removeIf(
        [&](const DeliveryZone& z) { return z.province == province && z.municipality == municipality; });
    setZones(std::move(zones));
}

void DeliveryFlow::removeProvince(const QString& province) {
    if (!isEditable())
        return;
    QList<DeliveryZone> zones = m_working.zones;
    zones.removeIf([&](const DeliveryZone& z) { return z.province == province; });
    setZones(std::move(zones));
}

QCoro::Task<CatalogSaveOutcome> DeliveryFlow::save() {
    if (!isEditable())
        co_return CatalogSaveOutcome{};
    if (const std::optional<QString> refused = validateDelivery(m_working))
        co_return CatalogSaveOutcome{CatalogSaveOutcome::Kind::Invalid, *refused};

    // Set before the first suspension, so a second save() finds the flow not editable and returns
    // Ignored.
    m_busy = true;
    emit changed();
    // The flow may be destroyed while the calls below are awaited. Until the expiry check the code
    // therefore uses only locals: the snapshot, the membership and the shared repository.
    const AliveToken::Watch alive = m_alive.watch();
    const DeliveryConfig sent = m_working;
    const std::optional<Membership> membership = loadedMembership(m_container);
    std::shared_ptr<CatalogV2Repository> repository = m_container.read(catalogV2Provider);
    std::optional<DeliveryConfig> kept;
    // Keeps the exception beyond its handler, because C++ does not allow co_await inside a catch
    // block and the read-back has to wait.
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a lost membership ends as an ordinary Failed outcome; the
        // read-back is then skipped, having no business id.
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        kept = co_await repository->saveDelivery(membership->businessId(), sent);
    } catch (...) {
        failure = std::current_exception();
        qCWarning(lcApp) << "The delivery configuration was not saved:" << errorLogText(failure);
    }
    // A refusal is a definite answer, so only failures that leave the result open are worth a
    // second request.
    if (failure && membership && !wasRefused(failure)) {
        // No answer in time: the server may have taken it. What it holds now says so.
        try {
            const CatalogSettings settings = co_await repository->loadSettings(membership->businessId());
            // Signatures are compared because the address went out trimmed while `sent` still
            // holds it as typed. On a match `kept` is filled and the save counts as Saved,
            // although `failure` stays set.
            if (deliverySignature(settings.delivery) == deliverySignature(sent))
                kept = settings.delivery;
        } catch (...) {
            qCWarning(lcApp) << "The delivery configuration was not read back:"
                             << errorLogText(std::current_exception());
        }
    }
    const CatalogSaveOutcome outcome =
        kept ? CatalogSaveOutcome{CatalogSaveOutcome::Kind::Saved, kSaved}
             : CatalogSaveOutcome{CatalogSaveOutcome::Kind::Failed, deliveryError(failure)};
    // No member may be touched once the flow is gone, but the caller still gets the outcome.
    if (alive.expired())
        co_return outcome;
    // Released before any signal, so listeners that ask isEditable() get true.
    m_busy = false;
    if (kept)
        apply(*kept);
    else
        emit changed();
    co_return outcome;
}

void DeliveryFlow::read() {
    const AsyncValue<std::optional<Membership>> membership = m_container.read(membershipProvider);
    const std::optional<std::optional<Membership>>& member = membership.valueOrNull();
    // The outer optional is empty until the membership is known, the inner one when the user has
    // none. Only a known member who is not an administrator is denied.
    m_denied = member && *member && !(*member)->isAdmin();
    m_read = m_container.read(deliveryConfigProvider);
    m_geoRead = m_container.read(cubaGeoProvider);
    // Every provider's notification passes here, so the index is rebuilt only when the province
    // map really differs.
    if (const std::optional<GeoMap>& geo = m_geoRead.valueOrNull(); geo && *geo != m_geo) {
        m_geo = *geo;
        reindex();
    }
    if (const std::optional<DeliveryConfig>& config = m_read.valueOrNull(); config && !m_loaded) {
        // Set before apply() because its signals make listeners ask for content(), which depends
        // on this flag. apply() emits changed() itself, hence the return.
        m_loaded = true;
        apply(*config);
        return;
    }
    emit changed();
}

// Both copies and the index are in place before the first signal, so a listener never sees them
// out of step.
void DeliveryFlow::apply(const DeliveryConfig& config) {
    m_working = config;
    m_saved = config;
    reindex();
    emit configApplied();
    emit changed();
}

void DeliveryFlow::setZones(QList<DeliveryZone> zones) {
    m_working = m_working.copyWith({.zones = std::move(zones)});
    reindex();
    emit changed();
}

// Must follow every change to the working zones or to m_geo, since groups() and allGroups() answer
// from this index and not from the list.
void DeliveryFlow::reindex() {
    m_index = ZoneSearch(m_working.zones, m_geo);
}

} // namespace verallo
