/*
 * Holds the state of the catalogue design editor: the theme being edited, the theme last saved,
 * the raw texts of the fields and the shop's description. Each provider subscription leads to
 * read(), which takes in the new values and emits changed(). The first design to arrive fills the
 * editor; after that, only the answers to save() and reset() bring in the server's theme. The
 * coroutines test m_alive after a wait before touching members, and save() and reset() exclude
 * each other through m_busy. fieldsSet() says that field texts were set by code rather than typed.
 */
#include "features/catalog_design/data/customize_catalog_flow.h"

#include "app/errors/friendly_error.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_storage.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/catalog/data/catalog_v2_repository.h"
#include "features/catalog_design/data/design_providers.h"
#include "features/products/data/products_providers.h"

#include <algorithm>

namespace verallo {

namespace {

const QString kSaved = QStringLiteral("Guardado. Tus clientes lo verán en unos 15 segundos.");
const QString kReset = QStringLiteral("Tu catálogo volvió al diseño original.");
const QString kTooHeavy = QStringLiteral("Esa foto pesa más de 1 MB. Elige otra o hazla con menos calidad.");

std::optional<QString> asTyped(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

CustomizeCatalogFlow::CustomizeCatalogFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_membershipSubscription = container.listen(membershipProvider, [this](const auto&) { read(); });
    read();
}

void CustomizeCatalogFlow::read() {
    m_membership = m_container.read(membershipProvider);
    // There are two kinds of absence: a null pointer says that the membership has not been loaded,
    // an empty optional that it was loaded and there is none.
    const std::optional<Membership>* membership =
        m_membership.hasValue() ? &*m_membership.valueOrNull() : nullptr;
    // The design is read for administrators only, and only once their role is known.
    if (membership && *membership && (*membership)->isAdmin() && !m_following) {
        // Set before the listen calls, so that a read() started from inside one of them does not
        // subscribe again. It is not cleared here when the role is lost; content() denies access
        // from the membership itself.
        m_following = true;
        m_themeSubscription = m_container.listen(catalogThemeProvider, [this](const auto&) { read(); });
        m_productsSubscription = m_container.listen(productsProvider, [this](const auto&) { read(); });
        m_categoriesSubscription = m_container.listen(categoriesProvider, [this](const auto&) { read(); });
    }
    if (m_following) {
        m_bundle = m_container.read(catalogThemeProvider);
        m_products = m_container.read(productsProvider).valueOrNull().value_or(QList<Product>{});
        const AsyncValue<QList<ProductCategory>> categories = m_container.read(categoriesProvider);
        // The names stay unset until a list has arrived, which is how categoriesKnown() tells a
        // shop without categories from one not read yet. Products make no such difference and fall
        // back to an empty list.
        if (categories.hasValue()) {
            QStringList names;
            for (const ProductCategory& category : *categories.valueOrNull())
                names.append(category.name);
            m_categories = names;
        }
        // Only the first design goes into the editor. Later changes of the provider update
        // m_bundle but not m_theme, or they would wipe unsaved edits.
        if (!m_loaded && m_bundle.hasValue()) {
            m_loaded = true;
            apply(*m_bundle.valueOrNull());
            fireAndForget(loadDescription(), lcApp(), QStringLiteral("loading the catalogue's description"));
        }
    }
    emit changed();
}

// The membership decides first, so a lost admin role gives Denied even with the editor loaded. An
// error shows only while nothing is loading, so a retry goes back to Checking or Loading; once
// m_loaded is set, a later failure of the design no longer hides the editor.
CustomizeCatalogFlow::Content CustomizeCatalogFlow::content() const {
    if (m_membership.hasValue()) {
        const std::optional<Membership>& membership = *m_membership.valueOrNull();
        if (!membership || !membership->isAdmin())
            return Content::Denied;
    } else {
        return m_membership.hasError() && !m_membership.isLoading() ? Content::Error : Content::Checking;
    }
    if (m_loaded)
        return Content::Editor;
    return m_bundle.hasError() && !m_bundle.isLoading() ? Content::Error : Content::Loading;
}

QString CustomizeCatalogFlow::errorText() const {
    const std::exception_ptr error = m_bundle.hasError() ? m_bundle.error() : m_membership.error();
    return friendlyError(error) + QStringLiteral("\nPara personalizar tu catálogo necesitas internet.");
}

QString CustomizeCatalogFlow::businessName() const {
    if (!m_membership.hasValue() || !*m_membership.valueOrNull())
        return QString();
    return (*m_membership.valueOrNull())->name();
}

// The description is compared trimmed, since m_savedDescription is stored that way: "Hola " over a
// saved "Hola" is no change.
bool CustomizeCatalogFlow::dirty() const {
    return themeDirty() || m_description.trimmed() != m_savedDescription;
}

// The change runs at once, which is why callers can capture their arguments by reference. Setters
// store their raw text before calling, because changed() is emitted from here and listeners may
// read it.
void CustomizeCatalogFlow::edit(const std::function<void(CatalogTheme&)>& change) {
    change(m_theme);
    m_saveError.reset();
    emit changed();
}

QString CustomizeCatalogFlow::socialText(const QString& network) const {
    const qsizetype index = kNetworks.indexOf(network);
    return index < 0 ? QString() : m_social[size_t(index)];
}

void CustomizeCatalogFlow::setTaglineText(const QString& text) {
    m_tagline = text;
    edit([&text](CatalogTheme& theme) { theme.tagline = asTyped(text); });
}

void CustomizeCatalogFlow::setAnnouncementText(const QString& text) {
    m_announcement = text;
    edit([&text](CatalogTheme& theme) { theme.announcement = asTyped(text); });
}

void CustomizeCatalogFlow::setWaMessageText(const QString& text) {
    m_waMessage = text;
    edit([&text](CatalogTheme& theme) { theme.waMessage = asTyped(text); });
}

void CustomizeCatalogFlow::setAccentText(const QString& text) {
    m_accentText = text;
    edit([&text](CatalogTheme& theme) {
        const QString trimmed = text.trimmed();
        // A text that does not normalise stays in the theme, trimmed, rather than turning into no
        // accent. "#0a6cff" becomes "#0A6CFF" in the theme, while m_accentText keeps what was
        // typed.
        if (trimmed.isEmpty())
            theme.accent.reset();
        else
            theme.accent = normalizeHex(text).value_or(trimmed);
    });
}

void CustomizeCatalogFlow::setDescriptionText(const QString& text) {
    m_description = text;
    // The description is not part of the theme; the empty change is there for what edit() does
    // besides, clearing the save error and emitting changed().
    edit([](CatalogTheme&) {});
}

void CustomizeCatalogFlow::setSocialText(const QString& network, const QString& text) {
    const qsizetype index = kNetworks.indexOf(network);
    if (index < 0)
        return;
    m_social[size_t(index)] = text;
    // The links are rebuilt from the fields in the order of kNetworks, so the written order does
    // not depend on which field was filled first; a blank field leaves no entry.
    edit([this](CatalogTheme& theme) {
        theme.social.clear();
        for (qsizetype i = 0; i < kNetworks.size(); ++i)
            if (const QString link = m_social[size_t(i)].trimmed(); !link.isEmpty())
                theme.social.append({kNetworks[i], link});
    });
}

// A palette replaces the user's own accent in the theme and in the field. The field text is
// cleared before edit() emits changed(), and fieldsSet() follows because the field did not type
// this itself.
void CustomizeCatalogFlow::choosePalette(const QString& id) {
    m_accentText.clear();
    edit([&id](CatalogTheme& theme) {
        theme.palette = id;
        theme.accent.reset();
    });
    emit fieldsSet();
}

void CustomizeCatalogFlow::chooseAccent(const QString& hex) {
    m_accentText = hex;
    edit([&hex](CatalogTheme& theme) { theme.accent = hex; });
    emit fieldsSet();
}

void CustomizeCatalogFlow::clearAccent() {
    m_accentText.clear();
    edit([](CatalogTheme& theme) { theme.accent.reset(); });
    emit fieldsSet();
}

QList<Product> CustomizeCatalogFlow::visible() const {
    return visibleProducts(m_products);
}

QList<PreviewItem> CustomizeCatalogFlow::previewItems() const {
    return verallo::previewItems(m_theme, visible());
}

QStringList CustomizeCatalogFlow::categoryNames() const {
    return m_categories.value_or(QStringList{});
}

bool CustomizeCatalogFlow::categoriesKnown() const {
    return m_categories.has_value();
}

// m_resolved belongs to the accent and palette last saved. As soon as either differs it no longer
// fits, and it fits again when the user goes back to the saved values.
std::optional<ResolvedAccent> CustomizeCatalogFlow::previewAccent() const {
    if (m_theme.accent != m_savedTheme.accent || m_theme.palette != m_savedTheme.palette)
        return std::nullopt;
    return m_resolved;
}

// takeSaved() has to run first, since the working theme is cloned from m_savedTheme. Only
// fieldsSet() is emitted here: read(), save() and reset() each emit changed() afterwards.
void CustomizeCatalogFlow::apply(const ThemeBundle& bundle) {
    takeSaved(bundle);
    m_theme = m_savedTheme.clone();
    setFieldsFromTheme();
    emit fieldsSet();
}

void CustomizeCatalogFlow::takeAnswer(const Json& answer, const std::string& sentText) {
    const ThemeBundle bundle = ThemeBundle::fromJson(answer, m_presets);
    // What was typed while the call was on its way is not the server's to overwrite: the answer is then
    // only what is saved.
    if (m_theme.toJson().dump() == sentText)
        apply(bundle);
    else
        takeSaved(bundle);
}

DesignOutcome CustomizeCatalogFlow::failed(const std::exception_ptr& failure) {
    m_saveError = themeError(failure);
    return DesignOutcome{DesignOutcome::Kind::Failed, *m_saveError};
}

void CustomizeCatalogFlow::takeSaved(const ThemeBundle& bundle) {
    m_savedTheme = bundle.theme;
    m_resolved = bundle.resolved;
    if (!bundle.presets.isEmpty())
        m_presets = bundle.presets;
}

void CustomizeCatalogFlow::setFieldsFromTheme() {
    m_tagline = m_theme.tagline.value_or(QString());
    m_announcement = m_theme.announcement.value_or(QString());
    m_waMessage = m_theme.waMessage.value_or(QString());
    m_accentText = m_theme.accent.value_or(QString());
    for (qsizetype i = 0; i < kNetworks.size(); ++i)
        m_social[size_t(i)] = entryValue(m_theme.social, kNetworks[i]).value_or(QString());
}

QCoro::Task<> CustomizeCatalogFlow::loadDescription() {
    const AliveToken::Watch alive = m_alive.watch();
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        co_return;
    std::shared_ptr<CatalogV2Repository> repository = m_container.read(catalogV2Provider);
    // QCoro tasks run at once up to their first wait, so this is set before read() emits
    // changed(), and no signal is needed here.
    m_descriptionPending = true;
    try {
        const CatalogSettings settings = co_await repository->loadSettings(membership->businessId());
        if (alive.expired())
            co_return;
        m_descriptionPending = false;
        m_savedDescription = settings.description.trimmed();
        // What the user typed meanwhile stays in the field.
        if (m_description.trimmed().isEmpty())
            m_description = m_savedDescription;
        emit fieldsSet();
        emit changed();
    } catch (...) {
        // The field keeps what it holds and nothing counts as saved: the editor works on without it.
        qCWarning(lcApp) << "The catalogue's description was not loaded:"
                         << errorLogText(std::current_exception());
        if (alive.expired())
            co_return;
        m_descriptionPending = false;
        emit changed();
    }
}

// Sends only what changed, theme before description, as two separate calls. If the description
// fails after the theme was accepted, the theme already counts as saved and the next save() sends
// just the description. While m_busy is set, a second save() or a reset() is turned away with an
// empty outcome.
QCoro::Task<DesignOutcome> CustomizeCatalogFlow::save() {
    if (m_busy)
        co_return DesignOutcome{};
    if (const ThemeErrors problems = validateTheme(m_theme); !problems.isEmpty()) {
        m_saveError = problems.first().second;
        emit changed();
        co_return DesignOutcome{DesignOutcome::Kind::Invalid, *m_saveError};
    }
    m_busy = true;
    m_saveError.reset();
    emit changed();
    const AliveToken::Watch alive = m_alive.watch();
    std::shared_ptr<CatalogV2Repository> repository = m_container.read(catalogV2Provider);
    const std::optional<Membership> membership = loadedMembership(m_container);
    // The description as it was when the user saved; what is typed while the theme travels waits for the
    // next save.
    const QString description = m_description.trimmed();
    DesignOutcome outcome{DesignOutcome::Kind::Done, kSaved};
    try {
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        if (themeDirty()) {
            const Json sent = m_theme.toJson();
            const std::string sentText = sent.dump();
            const Json answer = co_await repository->saveTheme(membership->businessId(), sent);
            if (alive.expired())
                co_return DesignOutcome{};
            takeAnswer(answer, sentText);
        }
        if (description != m_savedDescription) {
            co_await repository->saveDescription(membership->businessId(), description);
            if (alive.expired())
                co_return DesignOutcome{};
            // What was sent is saved, not what the field may hold by now.
            m_savedDescription = description;
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcApp) << "The catalogue's design was not saved:" << errorLogText(failure);
        if (alive.expired())
            co_return DesignOutcome{};
        outcome = failed(failure);
    }
    m_busy = false;
    emit changed();
    co_return outcome;
}

QCoro::Task<DesignOutcome> CustomizeCatalogFlow::reset() {
    if (m_busy)
        co_return DesignOutcome{};
    m_busy = true;
    emit changed();
    const AliveToken::Watch alive = m_alive.watch();
    std::shared_ptr<CatalogV2Repository> repository = m_container.read(catalogV2Provider);
    const std::optional<Membership> membership = loadedMembership(m_container);
    // The working theme before the call: edits made during the wait no longer match it, so
    // takeAnswer() keeps them as unsaved changes against the reset design.
    const std::string before = m_theme.toJson().dump();
    DesignOutcome outcome{DesignOutcome::Kind::Done, kReset};
    try {
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        // Passing no theme in place of a JSON object asks for the original design; the description
        // is not touched.
        const Json answer = co_await repository->saveTheme(membership->businessId(), std::nullopt);
        if (alive.expired())
            co_return DesignOutcome{};
        takeAnswer(answer, before);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcApp) << "The catalogue's design was not reset:" << errorLogText(failure);
        if (alive.expired())
            co_return DesignOutcome{};
        outcome = failed(failure);
    }
    m_busy = false;
    emit changed();
    co_return outcome;
}

// The picker's answer has three meanings: none leaves everything as it was, empty bytes take the
// picture out of the theme, anything else is uploaded. The result is an edit like the others and
// becomes part of the saved design only with save().
QCoro::Task<DesignOutcome> CustomizeCatalogFlow::photo(QWidget* context, bool cover) {
    if (m_uploading)
        co_return DesignOutcome{};
    const AliveToken::Watch alive = m_alive.watch();
    const auto setSlot = [cover](CatalogTheme& theme, std::optional<QString> address) {
        (cover ? theme.cover : theme.logo) = std::move(address);
    };
    const bool hasAddress = (cover ? m_theme.cover : m_theme.logo).has_value();
    const CatalogPhotoPicker picker = m_container.read(catalogPhotoPickerProvider);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await picker(context, hasAddress);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcApp) << "No catalogue photo was picked:" << errorLogText(failure);
        if (alive.expired())
            co_return DesignOutcome{};
        co_return DesignOutcome{DesignOutcome::Kind::Failed, friendlyError(failure)};
    }
    if (alive.expired() || !bytes)
        co_return DesignOutcome{};
    if (bytes->isEmpty()) {
        // The stored picture stays where it is: the saved design may still show it.
        edit([&setSlot](CatalogTheme& theme) { setSlot(theme, std::nullopt); });
        co_return DesignOutcome{DesignOutcome::Kind::Done, {}};
    }
    if (bytes->size() > kMaxPhotoBytes)
        co_return DesignOutcome{DesignOutcome::Kind::Invalid, kTooHeavy};
    // Separate from m_busy, so save() stays possible during an upload; the picture then waits for
    // a later one.
    m_uploading = true;
    emit changed();
    DesignOutcome outcome{DesignOutcome::Kind::Done, {}};
    try {
        const std::optional<Membership> membership = loadedMembership(m_container);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        // Every upload is a new object: two in the same millisecond must not replace one another.
        m_lastUploadMs = std::max(appClock().now().toMSecsSinceEpoch(), m_lastUploadMs + 1);
        // With a last number of 1000, a clock at 1000 or set back to 900 gives 1001. For a
        // business id of "b1" and a cover, the path is then "b1/brand/portada-1001.jpg".
        const QString path = membership->businessId() + QStringLiteral("/brand/") +
                             (cover ? QStringLiteral("portada") : QStringLiteral("logo")) + QLatin1Char('-') +
                             QString::number(m_lastUploadMs) + QStringLiteral(".jpg");
        StorageBucket bucket = m_container.read(backendProvider)->storage().from();
        co_await bucket.uploadBinary(path, *bytes).timeout(kUploadLimit);
        if (alive.expired())
            co_return DesignOutcome{};
        const QString address = bucket.getPublicUrl(path);
        // The address enters the theme only after the upload has succeeded, so a failed one leaves
        // the previous picture in place.
        edit([&setSlot, &address](CatalogTheme& theme) { setSlot(theme, address); });
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcApp) << "A catalogue photo was not uploaded:" << errorLogText(failure);
        if (alive.expired())
            co_return DesignOutcome{};
        outcome = DesignOutcome{DesignOutcome::Kind::Failed, friendlyError(failure)};
    }
    m_uploading = false;
    emit changed();
    co_return outcome;
}

} // namespace verallo
