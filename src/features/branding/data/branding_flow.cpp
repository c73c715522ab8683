/*
 * Loads the shop's profile when built, keeps an editable copy of it and sends changes to the
 * backend. The setters and removeImage() touch only the copy, and upload() stores a file but also
 * records its address only there; accent, texts and image addresses reach the brand on the server
 * through save(). Location, time zone, name and featured marks each have their own request. After
 * a wait a method looks at its alive token before it touches a member, because the flow may have
 * been destroyed meanwhile. State changes end in changed(), and an empty optional outcome means
 * there is nothing to tell the user.
 */
#include "features/branding/data/branding_flow.h"

#include "app/errors/friendly_error.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_storage.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

// Splits one error in two: the technical text goes to the log behind the prefix `what`, and the
// friendly text goes into the outcome. The `true` sets this outcome apart from the successful
// ones, which leave that field at its default.
BrandingOutcome failureOf(const std::exception_ptr& error, const char* what) {
    qCInfo(lcNetwork).noquote() << what << errorLogText(error);
    return BrandingOutcome{friendlyError(error), true};
}

// More lenient than the reading of the brand: a number or a list under `key` gives none instead of
// an exception. `row` itself must be an object.
std::optional<QString> textAt(const Json& row, const char* key) {
    const Json value = row.value(key, Json());
    return value.is_string() ? std::optional<QString>(qstr(value.get<std::string>())) : std::nullopt;
}

// "remaining" as a whole number; none when the answer has no number there.
std::optional<int> remainingOf(const Json& answer) {
    // value() would throw on an answer that is not an object; returning none lets the caller
    // choose its own fallback.
    if (!answer.is_object())
        return std::nullopt;
    const Json remaining = answer.value("remaining", Json());
    if (!remaining.is_number())
        return std::nullopt;
    // Rounds down, so a fractional answer never promises more than it holds: 1.9 gives 1.
    return int(std::floor(remaining.get<double>()));
}

} // namespace

QString BrandSlot::storageName(int bannerCount) const {
    switch (kind) {
    case Kind::Logo:
        return QStringLiteral("logo");
    case Kind::Cover:
        return QStringLiteral("portada");
    case Kind::NewBanner:
        // A new banner is named after the position it will take when appended: with two banners
        // stored, at 0 and 1, it becomes "banner2".
        return QStringLiteral("banner") + QString::number(bannerCount);
    case Kind::Banner:
        return QStringLiteral("banner") + QString::number(index);
    }
    return {};
}

BrandingFlow::BrandingFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // A constructor cannot wait, so the result of the load arrives later, through the signals and
    // m_error.
    SharedFuture<void>::start(load());
}

// Taken afresh from the membership at each call and without waiting. While there is none, the
// requests below end before sending anything.
std::optional<QString> BrandingFlow::businessId() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        return std::nullopt;
    return membership->businessId();
}

QString BrandingFlow::currentTimeZone() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership ? membership->timeZone() : QString();
}

QCoro::Task<> BrandingFlow::load() {
    // Watched before the first wait: the coroutine can outlive the flow, and from then on only
    // locals may be used until the token has been checked. The container is copied to a local
    // pointer for the same reason.
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        const QString business = membership->businessId();
        BackendClient* backend = container->read(backendProvider);
        ApiQuery rowQuery = backend->from(QStringLiteral("businesses")).select(QStringLiteral("name, brand"));
        rowQuery.eq(QStringLiteral("id"), sstr(business));
        const Json row = co_await rowQuery.single().timeout(kReadLimit);

        // The fallback for both gaps: an answer without a number and a call that fails. The inner
        // try keeps a failed quota from ending the whole load, which a failed read of the business
        // row or of the products does.
        int left = 2;
        try {
            const Json info =
                co_await backend->rpc(QStringLiteral("rename_info"), Json{{"p_business", sstr(business)}})
                    .timeout(kQuotaLimit);
            left = remainingOf(info).value_or(2);
        } catch (...) {
            // Without the quota the screen offers the usual two; the server still counts.
            qCInfo(lcNetwork).noquote() << "rename quota not read:" << errorLogText(std::current_exception());
        }
        std::optional<QString> province;
        std::optional<QString> municipality;
        try {
            const Json location =
                co_await backend
                    ->rpc(QStringLiteral("business_location"), Json{{"p_business", sstr(business)}})
                    .timeout(kLocationLimit);
            // Any other answer, null for instance, leaves province and municipality unset without
            // counting as an error.
            if (location.is_object()) {
                province = textAt(location, "province");
                municipality = textAt(location, "municipality");
            }
        } catch (...) {
            // The picker starts empty; the user may set the location again.
            qCInfo(lcNetwork).noquote()
                << "business location not read:" << errorLogText(std::current_exception());
        }
        ApiQuery products = backend->from(QStringLiteral("products"))
                                .select(QStringLiteral("id, name, image_url, is_featured"));
        products.eq(QStringLiteral("business_id"), sstr(business))
            .eq(QStringLiteral("is_active"), true)
            .eq(QStringLiteral("show_in_catalog"), true)
            .order(QStringLiteral("name"));
        const std::vector<Json> rows = co_await products.timeout(kReadLimit);
        // Parsed before any member is assigned, so a malformed brand goes to the outer catch and
        // leaves the previous state whole.
        const Brand brand = Brand::fromJson(row.value("brand", Json()));
        // Up to here all results sit in locals. The members are then filled in one run without a
        // wait, so nobody can see a half-loaded profile.
        if (alive.expired())
            co_return;
        m_bizName = textAt(row, "name").value_or(QString());
        m_renamesLeft = left;
        m_province = province;
        m_municipality = municipality;
        m_brand = brand;
        m_products.clear();
        // The rows keep the query's order by name. Only a JSON true counts as featured; null, an
        // absent key or the number 1 do not.
        for (const Json& product : rows)
            m_products << CatalogProductRow{
                textAt(product, "id").value_or(QString()), textAt(product, "name").value_or(QString()),
                textAt(product, "image_url"), product.value("is_featured", Json()) == Json(true)};
        // Cleared before the signals, so that their receivers already find the finished state. Of
        // the two, textsLoaded() is emitted only here, after a successful load.
        m_loading = false;
        emit textsLoaded();
        emit changed();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCInfo(lcNetwork).noquote() << "the shop's profile was not read:" << errorLogText(failure);
        if (alive.expired())
            co_return;
        m_error = friendlyError(failure);
        m_loading = false;
        emit changed();
    }
}

void BrandingFlow::setLocation(std::optional<QString> province, std::optional<QString> municipality) {
    // A municipality belongs to its province, so a new province drops it, even one passed in the
    // same call. From province A, setLocation(B, y) leaves B with no municipality; repeating the
    // call then keeps y. The comparison has to come before m_province is overwritten.
    if (province != m_province)
        municipality.reset();
    m_province = std::move(province);
    m_municipality = std::move(municipality);
    emit changed();
}

void BrandingFlow::setAccent(std::optional<QString> hex) {
    m_brand.accent = std::move(hex);
    emit changed();
}

// Unlike setAccent(), the two text setters emit nothing: the text simply waits in the copy for
// save().
void BrandingFlow::setTagline(const QString& text) {
    m_brand.tagline = text;
}

void BrandingFlow::setPromoText(const QString& text) {
    m_brand.promoText = text;
}

// Only the address leaves the copy; the stored file is not deleted.
void BrandingFlow::removeImage(BrandSlot slot) {
    switch (slot.kind) {
    case BrandSlot::Kind::Logo:
        m_brand.logoUrl.reset();
        break;
    case BrandSlot::Kind::Cover:
        m_brand.coverUrl.reset();
        break;
    case BrandSlot::Kind::Banner:
        // Later banners move up: after removing position 0 of three, the former 1 and 2 are 0 and
        // 1, so positions held elsewhere must be taken again. A position out of range removes
        // nothing.
        if (slot.index >= 0 && slot.index < m_brand.bannerUrls.size())
            m_brand.bannerUrls.removeAt(slot.index);
        break;
    case BrandSlot::Kind::NewBanner:
        break;
    }
    emit changed();
}

QCoro::Task<std::optional<BrandingOutcome>> BrandingFlow::saveLocation() {
    const std::optional<QString> business = businessId();
    // The request dereferences m_province and m_municipality, so canSaveLocation() may be true
    // only when both are set.
    if (!canSaveLocation() || !business)
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    m_savingLocation = true;
    emit changed();
    BrandingOutcome outcome{QStringLiteral("Ubicación guardada. Tu catálogo ya la muestra.")};
    try {
        co_await m_container.read(backendProvider)
            ->rpc(QStringLiteral("set_business_location"), Json{{"p_business", sstr(*business)},
                                                                {"p_province", sstr(*m_province)},
                                                                {"p_municipality", sstr(*m_municipality)}});
    } catch (...) {
        outcome = failureOf(std::current_exception(), "location not saved:");
    }
    // With the flow gone there is nobody to tell, so even a location that was saved gives no
    // outcome.
    if (alive.expired())
        co_return std::nullopt;
    m_savingLocation = false;
    emit changed();
    co_return outcome;
}

QCoro::Task<std::optional<BrandingOutcome>> BrandingFlow::setTimezone(QString zone) {
    const std::optional<QString> business = businessId();
    // Choosing the zone already in force sends nothing, and neither does a choice made while
    // another one is being saved.
    if (!business || zone == currentTimeZone() || m_savingZone)
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    // Through this local the membership is invalidated before the alive check, so the new zone
    // takes effect even if the flow was destroyed during the wait. A failed call skips the
    // invalidation.
    ProviderContainer* container = &m_container;
    m_savingZone = true;
    emit changed();
    BrandingOutcome outcome{QStringLiteral("Zona horaria guardada.")};
    try {
        co_await container->read(backendProvider)
            ->rpc(QStringLiteral("set_business_timezone"),
                  Json{{"p_business", sstr(*business)}, {"p_timezone", sstr(zone)}})
            .timeout(kZoneLimit);
        // Reading the membership again installs the zone for every business day of the program.
        container->invalidate(membershipProvider);
    } catch (...) {
        outcome = failureOf(std::current_exception(), "time zone not saved:");
    }
    if (alive.expired())
        co_return std::nullopt;
    m_savingZone = false;
    emit changed();
    co_return outcome;
}

// The length is that of the trimmed name, so " A " counts as 1 and is refused. Retyping the
// present name is refused too, even with spaces around it.
bool BrandingFlow::acceptsName(const QString& name) const {
    const QString trimmed = name.trimmed();
    return trimmed.size() >= 2 && trimmed != m_bizName;
}

QCoro::Task<std::optional<BrandingOutcome>> BrandingFlow::rename(QString name) {
    const std::optional<QString> business = businessId();
    // Trimmed once at the start, so that the name checked, the name sent and the name kept in
    // m_bizName are the same.
    name = name.trimmed();
    if (!business || m_renaming || !acceptsName(name))
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    m_renaming = true;
    emit changed();
    // Stays empty until the end on success, because the message needs the number of changes left
    // from the answer; a value after the try therefore means failure.
    std::optional<BrandingOutcome> outcome;
    int left = 0;
    try {
        const Json answer = co_await container->read(backendProvider)
                                ->rpc(QStringLiteral("rename_business"),
                                      Json{{"p_business", sstr(*business)}, {"p_name", sstr(name)}})
                                .timeout(kRenameLimit);
        // Without a number the rename still counts as done but shows 0 left, not the 2 that load()
        // assumes.
        left = remainingOf(answer).value_or(0);
        // The name the whole program shows is the membership's.
        container->invalidate(membershipProvider);
    } catch (...) {
        outcome = failureOf(std::current_exception(), "business not renamed:");
    }
    if (alive.expired())
        co_return std::nullopt;
    if (!outcome) {
        m_bizName = name;
        m_renamesLeft = left;
        outcome = BrandingOutcome{renamedMessage(left)};
    }
    m_renaming = false;
    emit changed();
    co_return outcome;
}

QCoro::Task<BrandingOutcome> BrandingFlow::save() {
    const std::optional<QString> business = businessId();
    // This method has no optional to return, so a default outcome stands for "nothing was done".
    if (m_saving || !business)
        co_return BrandingOutcome{};
    const AliveToken::Watch alive = m_alive.watch();
    m_saving = true;
    emit changed();
    BrandingOutcome outcome{QStringLiteral("Guardado. Tu catálogo ya se ve así.")};
    try {
        // The brand is turned into JSON before the wait, so edits made while the request runs are
        // not part of it and need another save().
        co_await m_container.read(backendProvider)
            ->rpc(QStringLiteral("set_business_brand"),
                  Json{{"p_business", sstr(*business)}, {"p_brand", m_brand.toJson()}});
    } catch (...) {
        outcome = failureOf(std::current_exception(), "brand not saved:");
    }
    // The outcome is a local, so it can be returned even when the flow is gone; only the members
    // are off limits.
    if (alive.expired())
        co_return outcome;
    m_saving = false;
    emit changed();
    co_return outcome;
}

QCoro::Task<std::optional<BrandingOutcome>> BrandingFlow::setFeatured(QString productId, bool featured) {
    const std::optional<QString> business = businessId();
    const auto row =
        std::find_if(m_products.begin(), m_products.end(),
                     [&productId](const CatalogProductRow& each) { return each.id == productId; });
    if (!business || row == m_products.end())
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    // The mark shows at once, before the server answers. The iterator must not be used after the
    // wait, as m_products may have been refilled by then.
    row->featured = featured;
    emit changed();
    std::optional<BrandingOutcome> outcome;
    try {
        co_await m_container.read(backendProvider)
            ->rpc(QStringLiteral("set_product_featured"), Json{{"p_business", sstr(*business)},
                                                               {"p_product", sstr(productId)},
                                                               {"p_featured", featured}});
    } catch (...) {
        outcome = failureOf(std::current_exception(), "featured mark not saved:");
    }
    // Success ends here without a message, since the list already shows the new mark.
    if (alive.expired() || !outcome)
        co_return outcome;
    // The row is looked up again by id and set back to the opposite of what was asked: a failed
    // `true` becomes false. If the product is no longer listed, nothing is changed.
    for (CatalogProductRow& each : m_products)
        if (each.id == productId)
            each.featured = !featured;
    emit changed();
    co_return outcome;
}

QCoro::Task<std::optional<BrandingOutcome>> BrandingFlow::upload(BrandSlot slot, QByteArray bytes) {
    const std::optional<QString> business = businessId();
    if (!business || m_uploading)
        co_return std::nullopt;
    const AliveToken::Watch alive = m_alive.watch();
    BackendClient* backend = m_container.read(backendProvider);
    m_uploading = true;
    emit changed();
    // The path is fixed before the wait, from the number of banners at this moment.
    const QString path =
        brandImagePath(*business, slot.storageName(int(m_brand.bannerUrls.size())), appClock().nowMs());
    // Set only after the upload has succeeded, so it also tells below whether there is a picture
    // to record.
    std::optional<QString> address;
    std::optional<BrandingOutcome> outcome;
    try {
        StorageBucket bucket = backend->storage().from();
        co_await bucket.uploadBinary(path, bytes);
        address = bucket.getPublicUrl(path);
    } catch (...) {
        outcome = failureOf(std::current_exception(), "brand image not uploaded:");
    }
    if (alive.expired())
        co_return std::nullopt;
    m_uploading = false;
    if (address) {
        // Room and position are checked now, not before the upload, because banners may have been
        // removed while it ran. With the list at kMaxBanners a new address is not appended.
        switch (slot.kind) {
        case BrandSlot::Kind::Logo:
            m_brand.logoUrl = address;
            break;
        case BrandSlot::Kind::Cover:
            m_brand.coverUrl = address;
            break;
        case BrandSlot::Kind::NewBanner:
            if (m_brand.bannerUrls.size() < Brand::kMaxBanners)
                m_brand.bannerUrls << *address;
            break;
        case BrandSlot::Kind::Banner:
            if (slot.index >= 0 && slot.index < m_brand.bannerUrls.size())
                m_brand.bannerUrls[slot.index] = *address;
            break;
        }
    }
    emit changed();
    co_return outcome;
}

} // namespace verallo
