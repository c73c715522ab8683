/*
 * Tests the picker of province and municipality by itself, with its list of places supplied
 * through a provider override: ready at once, still pending or failing. Harness plays the form
 * around the picker, recording each callback and by default handing the new values back, so a test
 * can follow a choice out to the caller and in again. The rule behind most checks is that the
 * callback belongs to the user's choices: loading, unknown values and values set by the caller
 * must not trigger it.
 */
#include "core/errors.h"
#include "features/catalog/data/cuba_geo.h"
#include "features/catalog/ui/location_picker.h"
#include "support/event_loop.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace verallo;

namespace {

using Choice = std::pair<std::optional<QString>, std::optional<QString>>;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The order is deliberately not alphabetical, in the provinces or in their municipalities, so a
// list that got sorted would fail. One province has no municipalities, for the empty case.
const GeoMap& sampleGeo() {
    static const GeoMap geo{{u("Artemisa"), {u("Mariel"), u("Bauta")}},
                            {u("La Habana"), {u("Playa"), u("Cerro"), u("Regla")}},
                            {u("Isla de la Juventud"), {}}};
    return geo;
}

// Wraps the future in the task type that the provider's override returns. The parameter is taken
// by value so that it lives in the coroutine while that is suspended.
QCoro::Task<GeoMap> waitFor(SharedFuture<GeoMap> data) {
    co_return co_await data;
}

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

// Picks `text` the way a user does: open the list, move to the item, press Return.
void pick(QComboBox* box, const QString& text) {
    // findText() gives -1 for an unknown text. The check then leaves only this function, and the
    // calling test goes on.
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    box->showPopup();
    // Moving the highlight is not a choice yet; the Return key makes it one.
    box->view()->setCurrentIndex(box->model()->index(row, box->modelColumn()));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

// A caller that records every call of the callback and, like a real form, hands the values back.
class Harness {
public:
    // With `echo` off, calls are still recorded but the picker gets nothing back, like a form that
    // ignores the change.
    explicit Harness(std::vector<Override> overrides, std::optional<QString> province = std::nullopt,
                     std::optional<QString> municipality = std::nullopt, bool echo = true)
        : m_container(std::move(overrides)),
          m_picker(m_container, std::move(province), std::move(municipality),
                   [this, echo](std::optional<QString> p, std::optional<QString> m) {
                       // Recorded first, as copies, because the values are moved into the picker
                       // next.
                       calls.emplace_back(p, m);
                       if (echo)
                           m_picker.setValues(std::move(p), std::move(m));
                   }) {}

    LocationPicker& picker() { return m_picker; }
    QComboBox* provinces() { return m_picker.findChild<QComboBox*>(QStringLiteral("province")); }
    QComboBox* municipalities() { return m_picker.findChild<QComboBox*>(QStringLiteral("municipality")); }
    QProgressBar* loading() { return m_picker.findChild<QProgressBar*>(QStringLiteral("loading")); }
    QLabel* error() { return m_picker.findChild<QLabel*>(QStringLiteral("error")); }
    // Measured against the picker, so it works although the tests never show the picker itself.
    bool shown(QWidget* part) { return part->isVisibleTo(&m_picker); }

    std::vector<Choice> calls;

private:
    // Declared before the picker, which is built on it, so that it is also destroyed after the
    // picker.
    ProviderContainer m_container;
    LocationPicker m_picker;
};

Override withSample() {
    return cubaGeoProvider.overrideWithValue(sampleGeo());
}

} // namespace

TEST(LocationPicker, ShowsABarWhileLoadingThenTheProvincesInTheirOrder) {
    Promise<GeoMap> data;
    // The promise stays open until the test completes it, which keeps the picker in its loading
    // state for the first checks.
    Harness h({cubaGeoProvider.overrideWith([future = data.future()](Ref&) { return waitFor(future); })});
    EXPECT_TRUE(h.shown(h.loading()));
    EXPECT_FALSE(h.shown(h.provinces()));
    EXPECT_FALSE(h.shown(h.error()));

    data.complete(sampleGeo());
    ASSERT_TRUE(test::runUntil([&] { return h.shown(h.provinces()); }));
    EXPECT_FALSE(h.shown(h.loading()));
    EXPECT_EQ(itemsOf(h.provinces()), (QStringList{u("Artemisa"), u("La Habana"), u("Isla de la Juventud")}));
    // Loading must not preselect a province; -1 means no choice.
    EXPECT_EQ(h.provinces()->currentIndex(), -1);
    EXPECT_TRUE(h.calls.empty());
}

TEST(LocationPicker, AFailureShowsItsFriendlyTextInsteadOfTheDropdowns) {
    Harness h({cubaGeoProvider.overrideWith([](Ref&) -> QCoro::Task<GeoMap> {
        // The co_return below is never reached, but it makes the lambda a coroutine. That way the
        // exception ends up in the task instead of leaving the call itself.
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
        co_return GeoMap();
    })});
    ASSERT_TRUE(test::runUntil([&] { return h.shown(h.error()); }));
    EXPECT_FALSE(h.shown(h.provinces()));
    EXPECT_FALSE(h.shown(h.loading()));
    EXPECT_EQ(h.error()->textFormat(), Qt::PlainText);
    EXPECT_EQ(h.error()->text(), u("Tu cuenta no pertenece a este negocio."));
}

TEST(LocationPicker, ShowsTheGivenValuesOnlyWhereTheDataHoldsThem) {
    struct Row {
        const char* name;
        std::optional<QString> province, municipality;
        int provinceIndex;
        QStringList municipalities;
        int municipalityIndex;
        bool municipalityEnabled;
    };
    // The municipality box is enabled by a province being given, even one that the data does not
    // hold: "Oriente" gives an empty list that is enabled, while no province at all gives a
    // disabled one.
    const std::vector<Row> rows = {
        {"nothing given", {}, {}, -1, {}, -1, false},
        {"a municipality without province", {}, u("Playa"), -1, {}, -1, false},
        {"both held", u("La Habana"), u("Cerro"), 1, {u("Playa"), u("Cerro"), u("Regla")}, 1, true},
        {"province without municipality", u("Artemisa"), {}, 0, {u("Mariel"), u("Bauta")}, -1, true},
        {"a municipality of another province",
         u("Artemisa"),
         u("Playa"),
         0,
         {u("Mariel"), u("Bauta")},
         -1,
         true},
        {"a province not held", u("Oriente"), u("Playa"), -1, {}, -1, true},
        {"a province with no municipalities", u("Isla de la Juventud"), {}, 2, {}, -1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h({withSample()}, row.province, row.municipality);
        EXPECT_EQ(h.provinces()->currentIndex(), row.provinceIndex);
        EXPECT_EQ(itemsOf(h.municipalities()), row.municipalities);
        EXPECT_EQ(h.municipalities()->currentIndex(), row.municipalityIndex);
        EXPECT_EQ(h.municipalities()->isEnabled(), row.municipalityEnabled);
        // Lets queued events run, so a callback that was merely postponed would be caught as well.
        QCoreApplication::processEvents();
        EXPECT_TRUE(h.calls.empty()) << "the picker corrected the caller on its own";
    }
}

TEST(LocationPicker, PickingAnotherProvinceDropsTheMunicipality) {
    Harness h({withSample()}, u("Artemisa"), u("Bauta"));
    ASSERT_EQ(h.municipalities()->currentText(), u("Bauta"));

    pick(h.provinces(), u("La Habana"));
    ASSERT_EQ(h.calls.size(), 1u);
    // Bauta belongs to Artemisa, so it must go in the same call that reports the new province, not
    // in a second one.
    EXPECT_EQ(h.calls[0], Choice(u("La Habana"), std::nullopt));
    // The caller handed the new values back: a fresh municipality list with no choice.
    EXPECT_EQ(h.provinces()->currentText(), u("La Habana"));
    EXPECT_EQ(itemsOf(h.municipalities()), (QStringList{u("Playa"), u("Cerro"), u("Regla")}));
    EXPECT_EQ(h.municipalities()->currentIndex(), -1);
    EXPECT_TRUE(h.municipalities()->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(h.calls.size(), 1u);
}

TEST(LocationPicker, PickingAMunicipalityKeepsTheGivenProvince) {
    Harness h({withSample()}, u("La Habana"), std::nullopt);
    pick(h.municipalities(), u("Regla"));
    ASSERT_EQ(h.calls.size(), 1u);
    // The call carries both values, so the caller need not remember the province.
    EXPECT_EQ(h.calls[0], Choice(u("La Habana"), u("Regla")));
    EXPECT_EQ(h.municipalities()->currentText(), u("Regla"));
}

TEST(LocationPicker, NewValuesFromTheCallerUpdateInPlaceWithoutCallingBack) {
    // Without the echo, the values in the boxes can only come from the setValues() calls below.
    Harness h({withSample()}, u("Artemisa"), u("Mariel"), /*echo=*/false);
    QComboBox* provinces = h.provinces();
    QComboBox* municipalities = h.municipalities();

    h.picker().setValues(u("La Habana"), u("Playa"));
    EXPECT_EQ(provinces->currentText(), u("La Habana"));
    EXPECT_EQ(municipalities->currentText(), u("Playa"));

    // Clearing both values empties the municipality list and disables it, as when nothing was
    // given at the start.
    h.picker().setValues(std::nullopt, std::nullopt);
    EXPECT_EQ(provinces->currentIndex(), -1);
    EXPECT_EQ(municipalities->count(), 0);
    EXPECT_FALSE(municipalities->isEnabled());

    // The same pointers as before: the boxes were updated, not replaced by new ones.
    EXPECT_EQ(h.provinces(), provinces);
    EXPECT_EQ(h.municipalities(), municipalities);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.calls.empty());
}
