/*
 * Runs the three pages of the first-run wizard without any widget: kind of business, sample
 * products, practice. choose and toggleSample build the selection as indexes into businessTypes(),
 * and createSamples turns it into categories and products. m_busy blocks the other steps while
 * that work runs, and changed() tells the view to read the state again. Each way out stores "done"
 * or "skipped" under the user's first-run key; storage errors are logged and do not stop the
 * wizard.
 */
#include "features/onboarding/ui/first_run_wizard.h"

#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/products/data/products_providers.h"

#include <QLoggingCategory>
#include <QPointer>

#include <map>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcWizard, "verallo.onboarding.wizard")

// Writes the first-run key of the signed-in user (failures are ignored) and lets its readers know.
QCoro::Task<> rememberWith(ProviderContainer* container, QString value) {
    // The user is read before the first suspension, so the value belongs to whoever was signed in
    // when the step ended. With nobody signed in, nothing is written or invalidated.
    const std::optional<QString> userId = container->read(currentUserIdProvider);
    if (!userId)
        co_return;
    try {
        co_await container->read(databaseProvider)->setValue(firstRunKey(*userId), value);
    } catch (...) {
        qCInfo(lcWizard) << "The end of the first-run wizard could not be stored";
    }
    // Reached after a failed write too; readers then load again whatever is really stored.
    container->invalidate(tutorialStateProvider(kWizardTutorial));
}

// Swallows its error like rememberWith: a mode that could not be set must not keep the user in the
// wizard.
QCoro::Task<> useSimpleModeWith(ProviderContainer* container) {
    try {
        co_await container->notifier(uiModeProvider).set(kBasicMode);
    } catch (...) {
        qCInfo(lcWizard) << "Simple mode could not be set";
    }
}

// The literals hold accented letters in UTF-8, hence fromUtf8 for each text.
SampleProduct sample(const char* name, const char* unit, int price, const char* category) {
    return {QString::fromUtf8(name), QString::fromUtf8(unit), price, QString::fromUtf8(category)};
}

} // namespace

// The list is built once and lives until the program ends. The wizard remembers a kind and its
// samples by position, so positions must stay fixed while it runs. The order of the samples also
// decides the order of the categories shown.
const QList<BusinessType>& businessTypes() {
    static const QList<BusinessType> types{
        {0xE547,
         0xFF34C759,
         QStringLiteral("Bodega / Tienda de alimentos"),
         {sample("Arroz", "lb", 250, "Granos"), sample("Frijoles negros", "lb", 450, "Granos"),
          sample("Azúcar", "lb", 250, "Granos"), sample("Aceite", "botella", 1100, "Granos"),
          sample("Refresco de lata", "unidad", 250, "Bebidas"), sample("Cerveza", "unidad", 300, "Bebidas"),
          sample("Jabón de baño", "unidad", 200, "Aseo"), sample("Detergente", "paquete", 450, "Aseo")}},
        {0xE541,
         0xFFFF9500,
         QStringLiteral("Cafetería / Restaurante"),
         {sample("Café", "unidad", 100, "Bebidas"), sample("Jugo natural", "unidad", 150, "Bebidas"),
          sample("Refresco de lata", "unidad", 250, "Bebidas"), sample("Cerveza", "unidad", 300, "Bebidas"),
          sample("Pan con jamón y queso", "unidad", 250, "Comidas"),
          sample("Pizza", "unidad", 400, "Comidas"), sample("Croqueta", "unidad", 50, "Comidas")}},
        {0xF19E,
         0xFFAF52DE,
         QStringLiteral("Ropa y calzado"),
         {sample("Pullover", "unidad", 1500, "Ropa"), sample("Pantalón", "unidad", 3500, "Ropa"),
          sample("Short", "unidad", 1800, "Ropa"), sample("Vestido", "unidad", 4000, "Ropa"),
          sample("Tenis", "unidad", 9000, "Calzado"), sample("Chancletas", "unidad", 1500, "Calzado")}},
        {0xE14E,
         0xFFFF2D55,
         QStringLiteral("Belleza / Barbería"),
         {sample("Corte de pelo", "unidad", 500, "Servicios"),
          sample("Arreglo de barba", "unidad", 300, "Servicios"),
          sample("Manicure", "unidad", 800, "Servicios"), sample("Pedicure", "unidad", 1000, "Servicios"),
          sample("Tinte", "unidad", 2500, "Servicios"), sample("Champú", "botella", 1200, "Productos")}},
        {0xE550,
         0xFF32ADE6,
         QStringLiteral("Farmacia / Perfumería"),
         {sample("Pasta dental", "unidad", 350, "Aseo"), sample("Jabón", "unidad", 200, "Aseo"),
          sample("Toallas sanitarias", "paquete", 450, "Aseo"),
          sample("Champú", "botella", 1200, "Perfumería"), sample("Desodorante", "unidad", 900, "Perfumería"),
          sample("Perfume", "unidad", 5000, "Perfumería")}},
        {0xEA59,
         0xFF8E8E93,
         QStringLiteral("Ferretería"),
         {sample("Clavos", "lb", 400, "Herramientas"), sample("Martillo", "unidad", 2500, "Herramientas"),
          sample("Tornillos", "paquete", 300, "Herramientas"),
          sample("Cinta aislante", "unidad", 250, "Electricidad"),
          sample("Bombillo LED", "unidad", 600, "Electricidad"),
          sample("Llave de agua", "unidad", 1500, "Plomería")}},
        {0xE574, 0xFF636366, QStringLiteral("Otro"), {}},
    };
    return types;
}

// Compares exactly, including case: "lb" allows fractions, while "Lb", "unidad", "botella" and
// "paquete" do not.
bool isFractionUnit(const QString& unit) {
    static const QStringList units{QStringLiteral("lb"), QStringLiteral("kg"), QStringLiteral("g"),
                                   QStringLiteral("l"),  QStringLiteral("ml"), QStringLiteral("m")};
    return units.contains(unit);
}

FirstRunWizard::FirstRunWizard(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

// Gives an empty list until a kind is chosen. The eight samples of the first kind yield Granos,
// Bebidas and Aseo.
QStringList FirstRunWizard::chosenCategories() const {
    QStringList categories;
    if (!m_type)
        return categories;
    for (const SampleProduct& product : businessTypes()[*m_type].samples)
        if (!categories.contains(product.category))
            categories << product.category;
    return categories;
}

void FirstRunWizard::choose(int index) {
    if (m_busy || index < 0 || index >= businessTypes().size())
        return;
    m_type = index;
    // Choosing again, even the same kind, discards earlier ticks and selects every sample. For the
    // last kind the selection stays empty, but page 1 still opens.
    m_selected.clear();
    for (int i = 0; i < businessTypes()[index].samples.size(); ++i)
        m_selected.insert(i);
    m_page = 1;
    emit changed();
}

void FirstRunWizard::toggleSample(int position) {
    if (m_busy || !m_type)
        return;
    // erase returns 1 when the position was ticked, and that alone unticks it. With 0 the position
    // is inserted, but only inside the list, because createSamples later uses it as an index
    // without another check.
    if (!m_selected.erase(position) && position >= 0 && position < businessTypes()[*m_type].samples.size())
        m_selected.insert(position);
    emit changed();
}

void FirstRunWizard::back() {
    if (m_busy)
        return;
    // The chosen kind and its ticks are kept; only the page changes.
    m_page = 0;
    emit changed();
}

QCoro::Task<WizardOutcome> FirstRunWizard::createSamples() {
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    // The membership is tested twice: it must have loaded, and it must contain a business. A busy
    // wizard or a missing kind also ends here, before any state changes.
    if (m_busy || !m_type || !membership || !*membership)
        co_return WizardOutcome{};
    const QString businessId = (*membership)->businessId();
    QList<SampleProduct> samples;
    // The set iterates in ascending order, so products are created in list order however they were
    // ticked.
    for (int position : m_selected)
        samples << businessTypes()[*m_type].samples[position];
    // Set before the first co_await, so a second press during the work returns Ignored.
    m_busy = true;
    emit changed();

    // From here on the work runs to its end on local copies: the products and the first-run key are made
    // even when the screen is closed meanwhile.
    QPointer<FirstRunWizard> self(this);
    // The coroutine may outlive the wizard but not the container, which is held by plain pointer.
    // Until self is checked below, no member may be used after a suspension.
    ProviderContainer* container = &m_container;
    std::map<QString, QString> categoryIds;
    try {
        const QList<ProductCategory> existing = co_await container->readFuture(categoriesProvider);
        // Names are compared in lower case so that an existing "ASEO" is reused for "Aseo". When
        // two categories differ only in case, emplace keeps the first.
        for (const ProductCategory& category : existing)
            categoryIds.emplace(category.name.toLower(), category.id);
    } catch (...) {
        qCInfo(lcWizard) << "The business's categories could not be read; new ones are made as needed";
    }
    std::shared_ptr<ProductRepository> repository = container->read(productRepositoryProvider);
    QList<ProductRepository::NewProduct> made;
    for (const SampleProduct& product : samples) {
        const QString key = product.category.toLower();
        // Jabón de baño and Detergente both belong to Aseo: the first creates the category if
        // needed, the second finds its id in the map.
        if (categoryIds.find(key) == categoryIds.end()) {
            try {
                categoryIds[key] = co_await createCategory(*container, product.category);
            } catch (...) {
                // One attempt per category and run; its products go without one.
                categoryIds[key] = QString();
                qCInfo(lcWizard) << "A sample category could not be created";
            }
        }
        ProductRepository::NewProduct sample;
        sample.businessId = businessId;
        sample.name = product.name;
        sample.priceCup = Decimal(product.price);
        sample.costCup = Decimal(0);
        sample.initialStock = Decimal(0);
        sample.minStock = Decimal(0);
        sample.unit = product.unit;
        sample.allowsFraction = isFractionUnit(product.unit);
        // An empty id marks a category whose creation failed; categoryId is then left unset.
        if (!categoryIds[key].isEmpty())
            sample.categoryId = categoryIds[key];
        made.append(sample);
    }
    // All the samples go in one transaction and one pass: the owner waits for the server once, not once per
    // product.
    int created = 0, failed = 0;
    try {
        const QList<std::optional<QString>> ids = co_await repository->createAll(businessId, made);
        // The conditional picks the counter to raise: six results with one empty give created = 5
        // and failed = 1.
        for (const std::optional<QString>& id : ids)
            ++(id ? created : failed);
    } catch (...) {
        // An exception gives no results per product, so the whole batch counts as failed and
        // created stays 0.
        failed = int(made.size());
        qCInfo(lcWizard) << "The sample products could not be created";
    }
    // Written even when products failed, so the wizard still counts as finished; tutorialStateOf
    // reads "done" as Done.
    co_await rememberWith(container, QStringLiteral("done"));
    co_await useSimpleModeWith(container);
    // If the wizard was destroyed during the waits, its members are gone, so the coroutine returns
    // Ignored without touching them.
    if (!self)
        co_return WizardOutcome{};
    m_busy = false;
    m_created = created;
    m_page = 2;
    emit changed();
    WizardOutcome outcome{WizardOutcome::Kind::Practice};
    if (failed > 0)
        outcome.message =
            QStringLiteral("%1 productos no se pudieron crear. Puedes agregarlos en Productos.").arg(failed);
    co_return outcome;
}

QCoro::Task<WizardOutcome> FirstRunWizard::addFirstProduct() {
    if (m_busy)
        co_return WizardOutcome{};
    // The pointer is taken before the first wait and no member is used afterwards, so the wizard
    // may be destroyed meanwhile.
    ProviderContainer* container = &m_container;
    co_await rememberWith(container, QStringLiteral("done"));
    co_await useSimpleModeWith(container);
    co_return WizardOutcome{WizardOutcome::Kind::Leave, {}, QStringLiteral("/productos/nuevo")};
}

QCoro::Task<WizardOutcome> FirstRunWizard::skip() {
    if (m_busy)
        co_return WizardOutcome{};
    // This exact word is what tutorialStateOf maps to Skipped. Simple mode is left as it was, and
    // the empty route makes the caller go back.
    co_await rememberWith(&m_container, QStringLiteral("skipped"));
    co_return WizardOutcome{WizardOutcome::Kind::Leave};
}

} // namespace verallo
