/*
 * Holds the state of the product form and carries out its loading, currency changes, photo
 * enhancement and saving, with no widgets of its own. Loading fills the fields from the product
 * list and then starts background reads of cost and foreign prices, which give way to what the
 * user has typed. Changes are announced through changed(), and texts replaced by the flow also
 * through textsReplaced(). save() validates, copies all it sends into Prepared, and then waits on
 * the repository. Since the form can close during a wait, coroutines check a QPointer before
 * touching members again.
 */
#include "features/products/ui/product_form_flow.h"

#include "app/errors/friendly_error.h"
#include "app/ui/reduced_motion.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/text/trimmed.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/photo_enhancement.h"
#include "features/products/data/photo_model.h"
#include "features/products/data/product_form_rules.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/product_photo.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/products_log.h"
#include "features/products/data/products_providers.h"
#include "features/products/data/unit_catalogue.h"
#include "features/products/ui/barcode_lookup_flow.h"

#include <QPointer>

namespace verallo {

namespace {

const QString kCup = QStringLiteral("CUP");
// A control character between the values keeps neighbours apart in fingerprint(): "ab" next to "c"
// does not join to the same text as "a" next to "bc".
const QChar kSeparator(0x0001);

const QString kCheckFields = QStringLiteral("Revisa los campos marcados en rojo y vuelve a guardar.");
const QString kNotLoaded = QStringLiteral("Espera a que cargue el producto para guardarlo.");
const QString kFxOffline = QStringLiteral(
    " Para fijar precios en USD o EUR necesitas internet: vuelve a guardarlo cuando haya conexión.");
// A product created offline is not on the server yet: its foreign prices and photo cannot be stored now.
const QString kQueued = QStringLiteral(" Se enviará solo cuando haya conexión.");
const QString kFxQueued =
    QStringLiteral(" Los precios en USD o EUR se fijan cuando llegue al servidor: ábrelo y "
                   "guárdalo de nuevo cuando haya internet.");
const QString kPhotoQueued = QStringLiteral(
    " La foto se sube cuando el producto llegue al servidor: vuelve a añadirla cuando haya internet.");

// Decimal places for converted amounts: whole numbers for the price, two places for the cost.
// prepare() and missingRate() pass the same 0 and 2 to toCup(), so a change here has to be made
// there too.
int placesOf(FormField field) {
    return field == FormField::Price ? 0 : 2;
}

QString orNull(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("null");
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Gives nothing both while the membership is still loading and when there is none, so callers
// treat the two alike.
std::optional<Membership> knownMembership(ProviderContainer& container) {
    const AsyncValue<std::optional<Membership>> state = container.read(membershipProvider);
    return state.hasValue() ? *state.valueOrNull() : std::nullopt;
}

} // namespace

// Everything the save sends, taken before its first wait: the form may be gone by the time it is sent.
struct ProductFormFlow::Prepared {
    // Points to the container the form was given, not to a member of the flow. The save reads
    // providers through it after the form may be gone, so the container has to outlive the save.
    ProviderContainer* container = nullptr;
    QString businessId;
    bool admin = false;
    bool shareProducts = false;
    QString name;
    std::optional<QString> sku;
    ProductRepository::NewProduct product;
    // What an update sends, while `product` is what a creation sends. prepare() fills both and
    // save() uses the one that fits.
    Json fields;
    bool needsFx = false;
    QString priceCurrency;
    std::optional<Decimal> priceAmount;
    QString costCurrency;
    std::optional<Decimal> costAmount;
    std::optional<QByteArray> photo;
};

// The defaults go in before takeSnapshot(), so an untouched new product does not count as changed.
// When editing, the snapshot waits for tryLoad(), and the product list is listened to before the
// first attempt, so a list that arrives later still fills the form.
ProductFormFlow::ProductFormFlow(ProviderContainer& container, std::optional<QString> productId,
                                 ProductFormHost* host, QObject* parent)
    : QObject(parent), m_container(container), m_host(host), m_editing(productId.has_value()),
      m_productId(std::move(productId)), m_barcode(new BarcodeLookupFlow(container, this)) {
    connect(m_barcode, &BarcodeLookupFlow::changed, this, &ProductFormFlow::changed);
    m_texts[size_t(FormField::Unit)] = QStringLiteral("unidad");
    m_texts[size_t(FormField::InitialStock)] = QStringLiteral("0");
    m_texts[size_t(FormField::MinStock)] = QStringLiteral("0");
    // Rates, roles and the foreign prices only change what is shown.
    const auto context = [this](const auto&) { emit changed(); };
    m_subscriptions.push_back(m_container.listen(membershipProvider, context));
    m_subscriptions.push_back(m_container.listen(productFxProvider, context));
    m_subscriptions.push_back(m_container.listen(paymentConfigProvider, context));
    m_subscriptions.push_back(m_container.listen(currentRateProvider, context));
    if (m_editing)
        m_subscriptions.push_back(m_container.listen(productsProvider, [this](const auto&) { tryLoad(); }));
    else
        takeSnapshot();
    tryLoad();
}

ProductFormFlow::~ProductFormFlow() = default;

QString ProductFormFlow::title() const {
    return m_editing ? QStringLiteral("Editar producto") : QStringLiteral("Agregar producto");
}

bool ProductFormFlow::isAdmin() const {
    const std::optional<Membership> membership = knownMembership(m_container);
    return membership && membership->isAdmin();
}

// --- opening

void ProductFormFlow::tryLoad() {
    // Once loaded, later updates of the product list are ignored, so a sync cannot overwrite the
    // form while it is being edited. While the list or the product in it is missing, m_loaded
    // stays false and save() refuses to write.
    if (!m_editing || m_loaded)
        return;
    const AsyncValue<QList<Product>> products = m_container.read(productsProvider);
    if (!products.hasValue())
        return;
    const Product* found = nullptr;
    for (const Product& product : *products.valueOrNull())
        if (product.id() == *m_productId)
            found = &product;
    if (!found)
        return;
    const LocalProduct& row = found->row();
    m_loaded = true;
    // Anything typed before the product arrived stands.
    const auto prefill = [this](FormField field, const QString& text) {
        // replaceText() does not mark a field as touched, so a value put in here can still be
        // replaced by the background reads: a price loaded in CUP gives way to the stored USD
        // amount when readFx() returns.
        if (!isTouched(field))
            replaceText(field, text);
    };
    prefill(FormField::Name, row.name);
    prefill(FormField::Sku, row.sku.value_or(QString()));
    prefill(FormField::Unit, row.unit);
    prefill(FormField::Price, Money::fieldText(row.priceCup));
    prefill(FormField::MinStock, Money::fieldText(row.minStock));
    prefill(FormField::PackSize, row.packSize ? Money::fieldText(*row.packSize) : QString());
    m_allowsFraction = row.allowsFraction;
    m_categoryId = row.categoryId;
    m_active = row.isActive;
    m_showInCatalog = row.showInCatalog;
    m_photo.setStored(row.imageUrl);
    takeSnapshot();
    emit textsReplaced();
    emit changed();
    if (const std::optional<Membership> membership = knownMembership(m_container))
        startBackgroundReads(membership->businessId());
}

// The two reads run detached and apart: a missing repository or a failed cost read does not stop
// the foreign prices. It needs m_productId, which is set whenever the form is editing.
void ProductFormFlow::startBackgroundReads(const QString& businessId) {
    std::shared_ptr<ProductRepository> repository;
    try {
        repository = m_container.read(productRepositoryProvider);
    } catch (...) {
        qCWarning(lcProducts, "no repository for the product's cost: %s",
                  qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (repository)
        fireAndForget(readCost(QPointer(this), repository, businessId, *m_productId), lcProducts(),
                      QStringLiteral("reading the product's cost"));
    fireAndForget(readFx(QPointer(this), *m_productId), lcProducts(),
                  QStringLiteral("reading foreign prices"));
}

// The parameters are taken by value because the coroutine outlives the call that starts it. The
// QPointer turns null if the form is destroyed during the wait, and the answer is then dropped.
QCoro::Task<> ProductFormFlow::readCost(QPointer<ProductFormFlow> self,
                                        std::shared_ptr<ProductRepository> repository, QString businessId,
                                        QString productId) {
    std::optional<Decimal> cost;
    try {
        const std::map<QString, Decimal> costs = co_await repository->costs(businessId);
        if (auto it = costs.find(productId); it != costs.end())
            cost = it->second;
    } catch (...) {
        // Sellers are refused and nobody reads costs offline: the field stays as it is.
        qCInfo(lcProducts, "product cost not read: %s",
               qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (!self || !cost)
        co_return;
    // The cost read here is in CUP, and readFx() may finish first. If it has already set the cost
    // to 3 USD, writing 1000 here would make it read as 1000 USD, hence the currency check. In the
    // other order, readFx() replaces this value, as it is still untouched.
    self->applyLoaded([&] {
        if (self->m_costCurrency == kCup && !self->isTouched(FormField::Cost))
            self->replaceText(FormField::Cost, Money::fieldText(*cost));
    });
}

// A product without an entry in the map leaves the form as it is, in CUP unless the user chose
// otherwise.
QCoro::Task<> ProductFormFlow::readFx(QPointer<ProductFormFlow> self, QString productId) {
    std::optional<ProductFx> fx;
    try {
        SharedFuture<std::map<QString, ProductFx>> future = self->m_container.readFuture(productFxProvider);
        const std::map<QString, ProductFx> all = co_await future;
        if (auto it = all.find(productId); it != all.end())
            fx = it->second;
    } catch (...) {
        qCInfo(lcProducts, "foreign prices not read: %s",
               qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (!self || !fx)
        co_return;
    self->applyLoaded([&] {
        // What the user typed meanwhile stands, in the currency it was typed in.
        self->m_loadedPriceCurrency = fx->priceCurrency;
        // The loaded currencies are recorded even when the fields were touched: needsFx() uses
        // them to tell that the server holds a foreign price which this save may have to change
        // back to CUP.
        self->m_loadedCostCurrency = fx->costCurrency;
        // Currency and amount change together or not at all, so a number typed as pesos is not
        // relabelled as dollars. An absent amount changes the currency alone.
        if (!self->isTouched(FormField::Price)) {
            self->m_priceCurrency = fx->priceCurrency;
            if (fx->priceAmount)
                self->replaceText(FormField::Price, Money::fieldText(Money::round(*fx->priceAmount, 2)));
        }
        if (!self->isTouched(FormField::Cost)) {
            self->m_costCurrency = fx->costCurrency;
            if (fx->costAmount)
                self->replaceText(FormField::Cost, Money::fieldText(Money::round(*fx->costAmount, 2)));
        }
    });
}

// Whether the form was dirty is asked before `apply` runs, since afterwards the loaded values
// themselves would look like edits. A form without edits gets a new snapshot; one with edits keeps
// the old one and still counts as changed.
void ProductFormFlow::applyLoaded(const std::function<void()>& apply) {
    const bool wasDirty = isDirty();
    apply();
    if (!wasDirty)
        takeSnapshot();
    emit textsReplaced();
    emit changed();
}

// Writes the text without marking the field touched, clearing its error or emitting anything.
// Callers emit textsReplaced() and then changed() once after all their replacements, so listeners
// do not see a half-filled form.
void ProductFormFlow::replaceText(FormField field, const QString& text) {
    m_texts[size_t(field)] = text;
}

// --- fields

void ProductFormFlow::setText(FormField field, const QString& text) {
    // Setting the text the flow already holds is not an edit. Without this return, a text box
    // handing back a loaded value would mark its field touched and shut out the background reads.
    if (m_texts[size_t(field)] == text)
        return;
    m_texts[size_t(field)] = text;
    m_touched.insert(field);
    // Only this field's message goes; the others stay until they are edited or the next
    // validate().
    m_errors.erase(field);
    emit changed();
}

void ProductFormFlow::setAllowsFraction(bool allows) {
    m_allowsFraction = allows;
    emit changed();
}

void ProductFormFlow::setCategoryId(const std::optional<QString>& id) {
    m_categoryId = id;
    emit changed();
}

void ProductFormFlow::setActive(bool active) {
    m_active = active;
    emit changed();
}

void ProductFormFlow::setShowInCatalog(bool show) {
    // Ignored for a new product: prepare() puts this value only among the update's fields, not
    // into NewProduct.
    if (!m_editing)
        return;
    m_showInCatalog = show;
    emit changed();
}

std::optional<QString> ProductFormFlow::error(FormField field) const {
    auto it = m_errors.find(field);
    return it == m_errors.end() ? std::nullopt : std::optional<QString>(it->second);
}

QString ProductFormFlow::moreOptionsSubtitle() const {
    return QStringLiteral("Paquete, stock mínimo, catálogo") +
           (m_editing ? QStringLiteral(", activo") : QStringLiteral(", descripción"));
}

void ProductFormFlow::setMoreOpen(bool open) {
    if (m_moreOpen == open)
        return;
    m_moreOpen = open;
    emit changed();
}

// Reads the price from the product list, not from the form, so unsaved typing does not affect it.
// It is 0 for a new product and while the list or the product is missing.
Decimal ProductFormFlow::storedPrice() const {
    const AsyncValue<QList<Product>> products = m_container.read(productsProvider);
    if (m_productId && products.hasValue())
        for (const Product& product : *products.valueOrNull())
            if (product.id() == *m_productId)
                return product.row().priceCup;
    return Decimal(0);
}

// --- photo

QCoro::Task<EnhanceOutcome> ProductFormFlow::enhancePhoto() {
    // The checks come before picked() is dereferenced below. m_enhancing stays set until the
    // enhancement returns, so a second call in that time is answered with Ignored instead of
    // starting another run.
    if (!canEnhancePhoto() || m_enhancing)
        co_return EnhanceOutcome::Ignored;
    QPointer<ProductFormFlow> self(this);
    // A copy, as the picked photo can change during the waits. It is shown beside the result and
    // compared with the current photo before anything is replaced.
    const QByteArray before = *m_photo.picked();
    m_enhancing = true;
    m_host->showEnhancing(true);
    const std::optional<QByteArray> after =
        co_await enhanceProductPhoto(before, m_container.read(photoModelProvider));
    // The form may have been destroyed during the wait, so neither m_enhancing nor m_host can be
    // reached before this check.
    if (!self)
        co_return EnhanceOutcome::Ignored;
    m_enhancing = false;
    m_host->showEnhancing(false);
    if (!after) {
        m_host->showMessage(
            QStringLiteral("No se pudo mejorar esta foto. Se queda la original; prueba con otra "
                           "con el producto bien a la vista."),
            false);
        co_return EnhanceOutcome::Failed;
    }
    const bool use = co_await m_host->chooseEnhanced(before, *after);
    // A photo picked again meanwhile is not replaced by the enhancement of the one before.
    if (!self || !use || m_photo.picked() != before)
        co_return EnhanceOutcome::Kept;
    setPhotoBytes(*after);
    co_return EnhanceOutcome::Replaced;
}

void ProductFormFlow::setPhotoBytes(const std::optional<QByteArray>& bytes) {
    m_photo.pick(bytes);
    emit changed();
}

// --- currencies

const QString& ProductFormFlow::currency(FormField field) const {
    // Every field other than the price answers with the cost's currency, so the call has a meaning
    // only for those two.
    return field == FormField::Price ? m_priceCurrency : m_costCurrency;
}

bool ProductFormFlow::fxReady() const {
    const AsyncValue<std::map<QString, ProductFx>> fx = m_container.read(productFxProvider);
    // A value that comes together with an error does not count as ready.
    return fx.hasValue() && !fx.hasError();
}

// CUP for one unit of the currency, looked up in order: 1 for CUP itself, then the rate in the
// payment configuration, then, for USD alone, the current exchange rate if it is above zero. With
// no configured rate and a current one of 400, USD gives 400, while EUR gives nothing.
std::optional<Decimal> ProductFormFlow::rate(const QString& currency) const {
    if (currency == kCup)
        return Decimal(1);
    const AsyncValue<PaymentConfig> config = m_container.read(paymentConfigProvider);
    if (config.hasValue())
        if (const std::optional<RateInfo> info = config.valueOrNull()->rateOf(currency);
            info && info->hasValue())
            return info->value;
    if (currency == QLatin1String("USD")) {
        const AsyncValue<std::optional<ExchangeRate>> current = m_container.read(currentRateProvider);
        if (current.hasValue() && *current.valueOrNull() && (*current.valueOrNull())->cupPerUsd().sign() > 0)
            return (*current.valueOrNull())->cupPerUsd();
    }
    return std::nullopt;
}

std::optional<QString> ProductFormFlow::equivalent(FormField field) const {
    const QString& code = currency(field);
    return equivalentNote(text(field), code, placesOf(field), rate(code));
}

QString ProductFormFlow::currencyInfo() const {
    if (!fxReady())
        return QStringLiteral("Para fijar precios en USD o EUR necesitas internet.");
    if (m_priceCurrency == kCup && m_costCurrency == kCup)
        return QStringLiteral("Puedes fijar el precio o el costo en USD o EUR.");
    return QStringLiteral("El precio en CUP se actualiza solo cuando cambia la tasa.");
}

// CUP can be chosen at any time; another currency needs both the foreign prices loaded and a rate.
// The "(sin tasa)" suffix follows the rate alone, so a currency with a known rate can appear
// without it and still be disabled.
QList<CurrencyChoice> ProductFormFlow::currencyChoices(FormField field) const {
    QList<CurrencyChoice> choices;
    const bool ready = fxReady();
    for (const QString& code : formCurrencies()) {
        const bool known = rate(code).has_value();
        CurrencyChoice choice;
        choice.code = code;
        choice.label = known ? code : code + QStringLiteral(" (sin tasa)");
        choice.enabled = code == kCup || (ready && known);
        choice.current = code == currency(field);
        choices.append(choice);
    }
    return choices;
}

void ProductFormFlow::chooseCurrency(FormField field, const QString& code) {
    if (field != FormField::Price && field != FormField::Cost)
        return;
    QString& current = field == FormField::Price ? m_priceCurrency : m_costCurrency;
    if (code == current)
        return;
    // The choices are worked out again here, because a rate or the foreign prices may have changed
    // since the menu was shown.
    bool allowed = false;
    for (const CurrencyChoice& choice : currencyChoices(field))
        allowed = allowed || (choice.code == code && choice.enabled);
    if (!allowed)
        return;
    // Has to run before `current` is assigned, as that is a reference to the member and supplies
    // the old currency and its rate. From CUP to USD at 400, the rates passed are 1 and 400. If no
    // conversion comes back, the typed text stays and only the currency changes.
    if (const std::optional<QString> converted =
            convertedAmountText(text(field), current, placesOf(field), rate(current), rate(code)))
        replaceText(field, *converted);
    current = code;
    m_errors.erase(field);
    emit textsReplaced();
    emit changed();
}

// The loaded currencies count as well as the chosen ones. A product stored in USD and switched to
// CUP has both chosen currencies in CUP, yet setFx() must still be called to store the switch.
bool ProductFormFlow::needsFx() const {
    return m_priceCurrency != kCup || m_costCurrency != kCup || m_loadedPriceCurrency != kCup ||
           m_loadedCostCurrency != kCup;
}

// --- barcode lookup

bool ProductFormFlow::isLookupRunning() const {
    return m_barcode->isRunning();
}

bool ProductFormFlow::isLookupNotFound() const {
    return m_barcode->isNotFound();
}

const std::optional<BarcodeHit>& ProductFormFlow::hit() const {
    return m_barcode->hit();
}

const QString& ProductFormFlow::lastLookedUpCode() const {
    return m_barcode->lastCode();
}

QCoro::Task<> ProductFormFlow::lookup(QString code) {
    if (m_editing)
        co_return;
    // The barcode text is passed as a function, so each call reads what the field holds at that
    // moment rather than what it held when the lookup began. Capturing `this` relies on m_barcode
    // being a child of this object.
    co_await m_barcode->lookup(std::move(code), [this] { return text(FormField::Sku); });
}

// take() hands over the found product, and without one nothing changes. fillFor() is given what
// the form already contains and returns optional values; those left empty leave their fields
// alone.
void ProductFormFlow::useHit() {
    const std::optional<BarcodeHit> hit = m_barcode->take();
    if (!hit)
        return;
    const BarcodeFill fill = fillFor(*hit, text(FormField::Name), text(FormField::PackSize), m_allowsFraction,
                                     m_photo.isSet(), unitValues(), text(FormField::Unit));
    if (fill.name)
        replaceText(FormField::Name, *fill.name);
    if (fill.photo)
        m_photo.pick(fill.photo);
    if (fill.packSize)
        replaceText(FormField::PackSize, *fill.packSize);
    emit textsReplaced();
    emit changed();
}

void ProductFormFlow::dismissHit() {
    // The returned product is dropped on purpose: taking it is what removes it from the lookup.
    m_barcode->take();
    emit changed();
}

// --- state

void ProductFormFlow::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

// One text for the whole editable state, compared by isDirty(). Going back to the earlier values
// gives the earlier text, so a name changed from "Pan" to "Pan 2" and back is no longer an edit.
// State added outside m_texts has to be added here too, or changing it will not count.
QString ProductFormFlow::fingerprint() const {
    QStringList values;
    for (const QString& text : m_texts)
        values << text;
    values << flag(m_allowsFraction) << orNull(m_categoryId) << flag(m_active) << flag(m_showInCatalog)
           << m_priceCurrency << m_costCurrency
           << (m_photo.picked() ? QString::number(m_photo.picked()->size()) : QStringLiteral("null"))
           << orNull(m_photo.stored());
    return values.join(kSeparator);
}

void ProductFormFlow::takeSnapshot() {
    m_snapshot = fingerprint();
}

bool ProductFormFlow::isDirty() const {
    // False before the first snapshot, as there is nothing to compare with, and false after a
    // save, so the fields that differ from the opening state no longer count as unsaved.
    return m_snapshot && fingerprint() != *m_snapshot && !m_saved;
}

QCoro::Task<bool> ProductFormFlow::confirmLeave() {
    if (!needsLeaveConfirmation())
        co_return true;
    co_return co_await m_host->confirmDiscard();
}

QCoro::Task<bool> ProductFormFlow::leave() {
    // The question to the user is a wait in which the form may be destroyed, so a missing `self`
    // counts as not leaving. close() is the last step, and no member is used after it.
    QPointer<ProductFormFlow> self(this);
    ProductFormHost* host = m_host;
    const bool go = co_await confirmLeave();
    if (!self || !go)
        co_return false;
    host->close();
    co_return true;
}

// --- saving

bool ProductFormFlow::validate() {
    using namespace product_rules;
    // Starts from nothing on each run, so messages of fields that are now right disappear. The
    // checks do not stop at the first error, and all wrong fields are marked together.
    m_errors.clear();
    const auto check = [this](FormField field, std::optional<QString> message) {
        if (message)
            m_errors[field] = *message;
    };
    check(FormField::Name, nameError(text(FormField::Name)));
    check(FormField::Price, moneyError(text(FormField::Price)));
    // The initial stock has no field when editing, so it is checked only for a new product.
    if (!m_editing)
        check(FormField::InitialStock, quantityError(text(FormField::InitialStock), m_allowsFraction,
                                                     QStringLiteral("Stock inicial")));
    check(FormField::Unit, unitError(text(FormField::Unit)));
    // The cost rule also depends on whether foreign prices will be sent, so changing a currency
    // can change the verdict on the same text.
    check(FormField::Cost, costError(text(FormField::Cost), needsFx()));
    check(FormField::PackSize, packSizeError(text(FormField::PackSize), m_allowsFraction));
    check(FormField::MinStock,
          quantityError(text(FormField::MinStock), m_allowsFraction, QStringLiteral("Stock mínimo")));
    return m_errors.empty();
}

std::optional<QString> ProductFormFlow::missingRate() const {
    // save() calls this after validate(), so the price has already passed its own check. The price
    // is tested before the cost, and only the first currency without a conversion is named. An
    // empty cost needs no rate.
    if (m_priceCurrency != kCup && !toCup(text(FormField::Price), m_priceCurrency, 0, rate(m_priceCurrency)))
        return m_priceCurrency;
    if (!text(FormField::Cost).isEmpty() && m_costCurrency != kCup &&
        !toCup(text(FormField::Cost), m_costCurrency, 2, rate(m_costCurrency)))
        return m_costCurrency;
    return std::nullopt;
}

// Reads providers and fields together with no wait in between, so the values belong to one moment.
// An absent membership leaves businessId empty, which save() turns into a failure.
ProductFormFlow::Prepared ProductFormFlow::prepare() const {
    Prepared prepared;
    prepared.container = &m_container;
    const std::optional<Membership> membership = knownMembership(m_container);
    prepared.businessId = membership ? membership->businessId() : QString();
    prepared.admin = membership && membership->isAdmin();
    const AsyncValue<PaymentConfig> config = m_container.read(paymentConfigProvider);
    prepared.shareProducts = config.hasValue() && config.valueOrNull()->shareProducts;
    prepared.name = text(FormField::Name).trimmed();
    prepared.sku = trimmedOrNone(text(FormField::Sku));

    const std::optional<Decimal> priceCup =
        toCup(text(FormField::Price), m_priceCurrency, 0, rate(m_priceCurrency));
    // Stays empty both for an empty cost field and for a missing rate. A creation then stores 0,
    // while an update leaves the key out.
    std::optional<Decimal> costCup;
    if (!text(FormField::Cost).isEmpty())
        costCup = toCup(text(FormField::Cost), m_costCurrency, 2, rate(m_costCurrency));
    const std::optional<Decimal> minStock = Money::tryParse(text(FormField::MinStock));
    const std::optional<Decimal> packSize = text(FormField::PackSize).trimmed().isEmpty()
                                                ? std::nullopt
                                                : Money::tryParse(text(FormField::PackSize));

    ProductRepository::NewProduct& product = prepared.product;
    product.businessId = prepared.businessId;
    product.name = prepared.name;
    // The typed amount can stand in only for a price in CUP: a new product whose foreign price has
    // no rate was already turned away through missingRate(), and an update does not use `product`.
    product.priceCup = priceCup.value_or(Money::tryParseAmount(text(FormField::Price)).value_or(Decimal(0)));
    product.costCup = costCup.value_or(Decimal(0));
    product.initialStock = Money::tryParse(text(FormField::InitialStock)).value_or(Decimal(0));
    product.minStock = minStock.value_or(Decimal(0));
    product.unit = text(FormField::Unit).trimmed();
    product.allowsFraction = m_allowsFraction;
    product.categoryId = m_categoryId;
    product.sku = prepared.sku;
    product.description = trimmedOrNone(text(FormField::Description));
    product.packSize = packSize;

    Json& fields = prepared.fields;
    fields = Json::object();
    fields["name"] = sstr(prepared.name);
    fields["sku"] = textOrNull(prepared.sku);
    fields["unit"] = sstr(product.unit);
    fields["allows_fraction"] = m_allowsFraction;
    // Without a rate the key is left out instead of being filled with the foreign number: 5 USD
    // must not be sent as 5 CUP. Amounts go as text, which keeps their decimals exact.
    if (priceCup)
        fields["price_cup"] = priceCup->toStdString();
    if (costCup)
        fields["cost_cup"] = costCup->toStdString();
    fields["min_stock"] = product.minStock.toStdString();
    // An emptied pack size is sent as an explicit null, unlike the price and cost above, whose
    // keys are omitted.
    fields["pack_size"] = packSize ? Json(packSize->toStdString()) : Json(nullptr);
    fields["is_active"] = m_active;
    fields["category_id"] = textOrNull(m_categoryId);
    fields["show_in_catalog"] = m_showInCatalog;

    // These are the amounts as typed, each in its own currency, for setFx(); the CUP conversions
    // above travel separately.
    prepared.needsFx = needsFx();
    prepared.priceCurrency = m_priceCurrency;
    prepared.priceAmount = Money::tryParseAmount(text(FormField::Price));
    prepared.costCurrency = m_costCurrency;
    prepared.costAmount =
        Money::tryParseAmount(text(FormField::Cost).isEmpty() ? QStringLiteral("0") : text(FormField::Cost));
    prepared.photo = m_photo.picked();
    return prepared;
}

// Runs in numbered steps and ends in a SaveOutcome rather than an exception for failures of the
// repository calls. Up to prepare() it works on the members; after the first wait it relies on
// `prepared` and local copies, and touches the form only where `self` is still set. A form closed
// halfway therefore does not stop the remaining steps.
QCoro::Task<SaveOutcome> ProductFormFlow::save() {
    if (m_busy || m_saved)
        co_return SaveOutcome{};
    // Until the product is in the fields, saving would write the form's empty defaults over it.
    if (m_editing && !m_loaded) {
        m_host->showMessage(kNotLoaded, false);
        co_return SaveOutcome{SaveOutcome::Status::Ignored, kNotLoaded, m_productId};
    }

    // 1. The checks.
    if (!validate()) {
        ++m_shake;
        // Minimum stock and pack size sit under the extra options, which may be folded. They are
        // opened here so that the field marked in red can be seen.
        const QString& minStock = text(FormField::MinStock);
        if (minStock.isEmpty() || error(FormField::MinStock) || error(FormField::PackSize))
            m_moreOpen = true;
        m_host->showMessage(kCheckFields, false);
        emit changed();
        co_return SaveOutcome{SaveOutcome::Status::Invalid, kCheckFields, m_productId};
    }

    // 2. What is sent. A new product's CUP price must come from a rate: an amount typed in dollars is never
    // stored as pesos.
    if (!m_editing) {
        // An edit is not stopped by a missing rate: prepare() omits price_cup, and setFx() still
        // receives the foreign amount.
        if (const std::optional<QString> currency = missingRate()) {
            ++m_shake;
            const QString message = QStringLiteral("Sin tasa de ") + *currency +
                                    QStringLiteral(": no se puede pasar a CUP. Espera a que cargue la tasa o "
                                                   "escríbelo en CUP.");
            m_host->showMessage(message, false);
            emit changed();
            co_return SaveOutcome{SaveOutcome::Status::Refused, message, std::nullopt};
        }
    }
    const Prepared prepared = prepare();

    QPointer<ProductFormFlow> self(this);
    ProductFormHost* host = m_host;
    const bool editing = m_editing;
    // Set before the first wait, so a second press of save returns at the top instead of sending
    // the product twice.
    m_busy = true;
    emit changed();

    SaveOutcome outcome;
    // The handlers only store the exception, because C++ does not allow co_await inside a catch
    // block and the below-cost question needs one.
    std::exception_ptr failure;
    bool queued = false;
    std::shared_ptr<ProductRepository> repository;
    std::shared_ptr<SyncService> sync;
    try {
        // Thrown inside the try so that a missing membership ends in the same failure path as an
        // error from the server.
        if (prepared.businessId.isEmpty())
            throw StateError(QStringLiteral("NO_MEMBERSHIP"));
        repository = prepared.container->read(productRepositoryProvider);
        sync = prepared.container->read(syncServiceProvider);
    } catch (...) {
        failure = std::current_exception();
    }

    // 3. and 4. Creating through the outbox, or updating.
    QString productId = m_productId.value_or(QString());
    if (!failure && !editing) {
        try {
            productId = co_await repository->create(prepared.product);
            // True means the creation is still waiting in the outbox, so the steps below that need
            // the product on the server are skipped.
            queued = co_await repository->isCreationPending(productId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (self && !failure)
            m_productId = productId;
    } else if (!failure) {
        try {
            co_await repository->update(prepared.businessId, productId, prepared.fields);
        } catch (...) {
            failure = std::current_exception();
        }
        // Only this kind of failure leads to a question. Declining keeps `failure` set and the
        // save ends as failed; accepting repeats the same update with the last argument true. A
        // second failure is final and is not asked about again.
        if (failure && self && isBelowCost(failure)) {
            const bool confirmed = co_await host->confirmBelowCost();
            if (confirmed && self) {
                failure = nullptr;
                try {
                    co_await repository->update(prepared.businessId, productId, prepared.fields, true);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        }
    }

    // From here on the product itself is stored or queued. Trouble with foreign prices, the photo
    // or the mirror only adds a note or a log line, and the outcome stays Saved. The barcode is
    // shared only when there is one, the user is an administrator and the business shares its
    // products.
    if (!failure) {
        // 5. The barcode goes to the shared base without being waited for.
        if (prepared.sku && prepared.admin && prepared.shareProducts)
            fireAndForget(repository->contributeProduct(prepared.businessId, *prepared.sku, prepared.name),
                          lcProducts(), QStringLiteral("sharing a barcode"));

        QString fxNote;
        QString photoNoteText;
        if (queued) {
            // Nothing is sent for the prices or photo of a queued product; the notes tell the user
            // to come back to them. An empty photo gets no note.
            if (prepared.needsFx)
                fxNote = kFxQueued;
            if (prepared.photo && !prepared.photo->isEmpty())
                photoNoteText = kPhotoQueued;
        } else {
            // 6. The prices in their own currencies.
            if (prepared.needsFx) {
                try {
                    co_await repository->setFx(prepared.businessId, productId, prepared.priceCurrency,
                                               prepared.priceAmount, prepared.costCurrency,
                                               prepared.costAmount);
                } catch (const PostgrestException&) {
                    // A PostgrestException is the server's own answer, so its reason is shown. Any
                    // other error is logged and gets the general note about needing internet.
                    fxNote = QLatin1Char(' ') + friendlyError(std::current_exception());
                } catch (...) {
                    qCWarning(lcProducts, "foreign prices not stored: %s",
                              qUtf8Printable(errorLogText(std::current_exception())));
                    fxNote = kFxOffline;
                }
                // Outside the try, so the cached foreign prices are dropped after a failed call as
                // well, and the next read fetches them again.
                prepared.container->invalidate(productFxProvider);
            }
            // 7. The photo.
            photoNoteText =
                co_await storePhotoChange(repository, prepared.businessId, productId, prepared.photo);
        }

        // 8. The mirror brought up to date; the next sync does it otherwise.
        if (sync) {
            // A failure here must not reach the caller, as the product is already stored and
            // reporting an error would invite a second save.
            try {
                co_await sync->refresh(kProductsRefresh, prepared.businessId);
            } catch (...) {
                qCInfo(lcProducts, "mirror refresh after a save failed: %s",
                       qUtf8Printable(errorLogText(std::current_exception())));
            }
        }

        // 9. Telling, then closing.
        outcome.status = SaveOutcome::Status::Saved;
        outcome.productId = productId;
        // The notes start with a space so that they can follow "Producto guardado." in this order:
        // queued, prices, photo. A queued product with a USD price gets the first two. With no
        // notes the message stays empty and none is shown.
        const QString notes = (queued ? kQueued : QString()) + fxNote + photoNoteText;
        if (!notes.isEmpty())
            outcome.message = QStringLiteral("Producto guardado.") + notes;
        if (self) {
            if (!outcome.message.isEmpty())
                host->showMessage(outcome.message, false);
            // Set before changed() is emitted, so listeners already find the form not dirty, and
            // before the pause, so that another save() during it does nothing even though m_busy
            // is false again.
            m_saved = true;
            m_busy = false;
            emit changed();
            host->celebrate();
            // The pause leaves time for the celebration. The user may close the form meanwhile, so
            // `self` is checked once more before closing it.
            co_await appClock().sleep(Millis(motionDur(kSavedPauseMs)));
            if (self)
                host->close();
        }
        co_return outcome;
    }

    // 10. and 11. A failure keeps the form as it is.
    outcome.status = SaveOutcome::Status::Failed;
    // The outcome carries the message even when the form is gone, so whoever awaits the save can
    // still report it.
    outcome.message = friendlyError(failure);
    if (self) {
        host->showMessage(outcome.message, true);
        // Freed so that the user can try again. m_saved is still false and the fields and snapshot
        // are untouched, so unsaved changes still count when leaving.
        m_busy = false;
        emit changed();
    }
    co_return outcome;
}

} // namespace verallo
