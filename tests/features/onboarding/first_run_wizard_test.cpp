/*
 * Takes the first-run wizard through its outcomes against a simulated server: samples created,
 * samples refused, skipped, or sent on to the product form. Each test signs the administrator in,
 * picks a kind of business and awaits one closing action. It then checks the returned outcome, the
 * rows and calls the server saw, and the keys saved for the user. Those keys tell a finished
 * wizard from a skipped one, so they are checked on each path.
 */
#include "core/database/key_value_keys.h"
#include "features/accessibility/data/accessibility.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/onboarding/ui/first_run_wizard.h"
#include "first_run_fixture.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

using Kind = WizardOutcome::Kind;

// Returns -1 for an unknown label, and callers pass the result straight to choose, so the label
// must match exactly, accents included.
int typeIndex(const QString& label) {
    for (int i = 0; i < businessTypes().size(); ++i)
        if (businessTypes()[i].label == label)
            return i;
    return -1;
}

class FirstRunWizardTest : public FirstRunTest {
protected:
    void SetUp() override {
        FirstRunTest::SetUp();
        // signInAs returns once the membership is known, so the wizard starts with its user and
        // business in place.
        signInAs(kEmail);
        wizard = std::make_unique<FirstRunWizard>(*container);
    }

    // The products the server has with `name`, in the demo business.
    std::vector<Json> serverProducts(const QString& name) {
        // Names match exactly and rows keep the table's order, so a product added later comes
        // after the demo shop's own.
        std::vector<Json> found;
        for (const Json& row : backend.table(QStringLiteral("products")))
            if (row.value("name", std::string()) == sstr(name))
                found.push_back(row);
        return found;
    }

    // Ignores letter case, so a second "bebidas" beside "Bebidas" would show up as an extra id.
    std::vector<QString> categoriesNamed(const QString& name) {
        std::vector<QString> ids;
        for (const Json& row : backend.table(QStringLiteral("categories")))
            if (qstr(row.value("name", std::string())).compare(name, Qt::CaseInsensitive) == 0)
                ids.push_back(qstr(row.value("id", std::string())));
        return ids;
    }

    std::unique_ptr<FirstRunWizard> wizard;
};

} // namespace

TEST_F(FirstRunWizardTest, SevenKindsAndOnlyPoundsAreSoldInFractions) {
    ASSERT_EQ(businessTypes().size(), 7);
    EXPECT_EQ(businessTypes().last().label, QStringLiteral("Otro"));
    EXPECT_TRUE(businessTypes().last().samples.isEmpty());
    QStringList fractional;
    for (const BusinessType& type : businessTypes())
        for (const SampleProduct& product : type.samples)
            if (isFractionUnit(product.unit))
                fractional << product.name;
    // The list runs over every kind in order, so a new sample sold by weight, volume or length
    // must be added here.
    EXPECT_EQ(fractional, (QStringList{"Arroz", "Frijoles negros", "Azúcar", "Clavos"}));
    for (const char* unit : {"lb", "kg", "g", "l", "ml", "m"})
        EXPECT_TRUE(isFractionUnit(QString::fromLatin1(unit))) << unit;
    // "LB" and the empty unit are refused: the match is case-sensitive, and a product without a
    // unit is sold whole.
    for (const char* unit : {"unidad", "botella", "paquete", "LB", ""})
        EXPECT_FALSE(isFractionUnit(QString::fromLatin1(unit))) << unit;
}

TEST_F(FirstRunWizardTest, ChoosingAKindSelectsAllItsSamples) {
    wizard->choose(typeIndex(QStringLiteral("Cafetería / Restaurante")));
    EXPECT_EQ(wizard->page(), 1);
    EXPECT_EQ(wizard->selected().size(), 7u);
    EXPECT_EQ(wizard->chosenCategories(), (QStringList{"Bebidas", "Comidas"}));
    // Toggling a selected sample takes it out, so one pass over the seven empties the selection.
    for (int i = 0; i < 7; ++i)
        wizard->toggleSample(i);
    EXPECT_TRUE(wizard->selected().empty());

    // "Volver" and another choice select everything again.
    FirstRunWizard again(*container);
    again.choose(0);
    // Leaves 7 of 8 selected; the 8 after going back and choosing again shows that the earlier
    // toggle is forgotten.
    again.toggleSample(2);
    again.back();
    EXPECT_EQ(again.page(), 0);
    again.choose(0);
    EXPECT_EQ(again.selected().size(), 8u);
}

TEST_F(FirstRunWizardTest, CreatesTheSamplesWithEachCategoryOnceAndReusesAnExistingOne) {
    // The demo shop has "Bebidas"; "bebidas" in another letter case is the same category.
    const std::vector<QString> drinks = categoriesNamed(QStringLiteral("Bebidas"));
    ASSERT_EQ(drinks.size(), 1u);
    // Changes the name and keeps the id, so finding the same ids at the end shows that the
    // category was reused and not created again.
    backend.table(QStringLiteral("categories"))[0]["name"] = "bebidas";
    wizard->choose(typeIndex(QStringLiteral("Bodega / Tienda de alimentos")));
    // The kind has 8 samples, and dropping index 7 leaves the 7 that createdCount must report.
    wizard->toggleSample(7); // no "Detergente"

    // Clears the requests made by sign-in and set-up, so the counts below cover createSamples
    // alone.
    backend.clearLog();
    const WizardOutcome outcome = await(wizard->createSamples());
    EXPECT_EQ(outcome.kind, Kind::Practice);
    EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
    EXPECT_EQ(wizard->page(), 2);
    EXPECT_EQ(wizard->createdCount(), 7);
    EXPECT_EQ(calls("create_category"), 2) << "Granos and Aseo, each once";
    // The owner waits for one pass, which ends by reading the products once.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products")), 1);
    EXPECT_EQ(categoriesNamed(QStringLiteral("Granos")).size(), 1u);
    EXPECT_EQ(categoriesNamed(QStringLiteral("Bebidas")), drinks);

    const std::vector<Json> rice = serverProducts(QStringLiteral("Arroz"));
    // New rows are appended, so back() is the sample and the first row is the demo shop's rice.
    ASSERT_EQ(rice.size(), 2u) << "the demo shop's own rice and the sample";
    const Json& sample = rice.back();
    EXPECT_EQ(sample["allows_fraction"], true);
    EXPECT_EQ(sample["price_cup"], 250);
    EXPECT_EQ(sample["unit"], "lb");
    EXPECT_EQ(qstr(sample["category_id"].get<std::string>()), categoriesNamed(QStringLiteral("Granos"))[0]);
    const std::vector<Json> beer = serverProducts(QStringLiteral("Cerveza"));
    ASSERT_EQ(beer.size(), 1u);
    EXPECT_EQ(beer[0]["allows_fraction"], false);
    EXPECT_EQ(qstr(beer[0]["category_id"].get<std::string>()), drinks[0]);
    EXPECT_TRUE(serverProducts(QStringLiteral("Detergente")).empty());

    // Finishing saves three things: the first-run mark, the basic mode and the tutorial's state.
    EXPECT_EQ(value(firstRunKey(shop.userId)), QStringLiteral("done"));
    EXPECT_EQ(value(uiModeKey(shop.userId)), kBasicMode);
    EXPECT_EQ(await(container->readFuture(tutorialStateProvider(kWizardTutorial)).task()),
              TutorialState::Done);
}

TEST_F(FirstRunWizardTest, ProductsThatFailAreCountedAndACategoryThatFailsIsTriedOnce) {
    // The refusal holds for each of the six products, so createdCount stays at 0 and the message
    // reports 6. The wizard still moves on to practice and is marked done, so a refusing server
    // does not trap the user in it.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_product"),
                     Fault::answer(400, Json{{"message", "NOT_ALLOWED"}, {"code", "P0001"}}));
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_category"),
                     Fault::answer(400, Json{{"message", "NOT_ALLOWED"}, {"code", "P0001"}}));
    wizard->choose(typeIndex(QStringLiteral("Ropa y calzado")));
    const WizardOutcome outcome = await(wizard->createSamples());
    EXPECT_EQ(outcome.kind, Kind::Practice);
    EXPECT_EQ(wizard->createdCount(), 0);
    EXPECT_EQ(outcome.message,
              QStringLiteral("6 productos no se pudieron crear. Puedes agregarlos en Productos."));
    // Six products share two categories. Asking again for each product after a refusal would give
    // more than two calls.
    EXPECT_EQ(calls("create_category"), 2) << "Ropa and Calzado, each tried once";
    EXPECT_EQ(value(firstRunKey(shop.userId)), QStringLiteral("done"));
}

TEST_F(FirstRunWizardTest, SkippingCreatesNothingAndMarksTheWizardSkipped) {
    // A kind is chosen first so that samples are selected, which shows that skipping ignores the
    // selection.
    wizard->choose(0);
    const WizardOutcome outcome = await(wizard->skip());
    EXPECT_EQ(outcome.kind, Kind::Leave);
    EXPECT_TRUE(outcome.route.isEmpty());
    EXPECT_EQ(calls("create_product"), 0);
    EXPECT_EQ(value(firstRunKey(shop.userId)), QStringLiteral("skipped"));
    EXPECT_EQ(await(container->readFuture(tutorialStateProvider(kWizardTutorial)).task()),
              TutorialState::Skipped);
}

TEST_F(FirstRunWizardTest, AKindWithoutSamplesLeadsToTheProductForm) {
    wizard->choose(typeIndex(QStringLiteral("Otro")));
    EXPECT_EQ(wizard->page(), 1);
    EXPECT_TRUE(wizard->selected().empty());
    // The wizard does not open the form itself: it returns the route for its caller to follow. The
    // first run is marked done at this point, before any product exists.
    const WizardOutcome outcome = await(wizard->addFirstProduct());
    EXPECT_EQ(outcome.kind, Kind::Leave);
    EXPECT_EQ(outcome.route, QStringLiteral("/productos/nuevo"));
    EXPECT_EQ(value(firstRunKey(shop.userId)), QStringLiteral("done"));
    EXPECT_EQ(value(uiModeKey(shop.userId)), kBasicMode);
}
