#pragma once

#include "core/database/app_database.h"
#include "core/providers/providers_fixture.h"
#include "features/catalog_design/data/customize_catalog_flow.h"
#include "features/catalog_design/data/design_providers.h"
#include "support/backend/business_rows.h"
#include "support/backend/catalog_procedures.h"
#include "support/backend/catalog_theme_procedures.h"

#include <gtest/gtest.h>

#include <deque>

namespace verallo::test {

// An administrator of "b-1" signed in on the test backend with the catalogue's procedures, a photo picker
// that answers what the test queued, and the way to open the design editor's flow.
class DesignTest : public ProvidersTest {
protected:
    std::shared_ptr<std::deque<std::optional<QByteArray>>> picks =
        std::make_shared<std::deque<std::optional<QByteArray>>>();
    std::shared_ptr<int> pickerCalls = std::make_shared<int>(0);
    std::shared_ptr<bool> lastCanRemove = std::make_shared<bool>(false);

    void SetUp() override {
        ProvidersTest::SetUp();
        installCatalogProcedures(backend);
        installCatalogThemeProcedures(backend);
        backend.setTable(QStringLiteral("categories"), Json::array());
        signIn();
        useRole("admin");
    }

    // The signed-in user's membership of "b-1" as `role`, with a container made anew.
    void useRole(const char* role) {
        seedMembership(backend, QStringLiteral("b-1"), userId, role);
        business()["name"] = "Bodega El Sol";
        closeContainer();
        const QString path = databasePath();
        auto queued = picks;
        auto calls = pickerCalls;
        auto canRemove = lastCanRemove;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
            catalogPhotoPickerProvider.overrideWithValue(
                CatalogPhotoPicker([queued, calls, canRemove](
                                       QWidget*, bool removable) -> QCoro::Task<std::optional<QByteArray>> {
                    ++*calls;
                    *canRemove = removable;
                    std::optional<QByteArray> answer;
                    if (!queued->empty()) {
                        answer = queued->front();
                        queued->pop_front();
                    }
                    co_return answer;
                }))});
    }

    Json& business() { return backend.table(QStringLiteral("businesses"))[0]; }

    std::unique_ptr<CustomizeCatalogFlow> open() {
        auto flow = std::make_unique<CustomizeCatalogFlow>(*container);
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            const auto content = flow->content();
            return content != CustomizeCatalogFlow::Content::Checking &&
                   content != CustomizeCatalogFlow::Content::Loading;
        }));
        return flow;
    }

    // Opens the editor and waits for the stored description too.
    std::unique_ptr<CustomizeCatalogFlow> openLoaded() {
        auto flow = open();
        EXPECT_EQ(flow->content(), CustomizeCatalogFlow::Content::Editor);
        // The description comes with the business's settings, read once the design arrived.
        EXPECT_TRUE(runUntil([&] {
            settle();
            return !flow->isDescriptionPending();
        }));
        return flow;
    }

    void settle() {
        for (int i = 0; i < 5; ++i) {
            container->flush();
            QCoreApplication::processEvents();
        }
    }

    int calls(const char* path) const {
        int n = 0;
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QLatin1String(path))
                ++n;
        return n;
    }

    Json lastBody(const char* path) const {
        Json found;
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QLatin1String(path))
                found = request.json();
        return found;
    }

    void addProduct(const QString& id, const QString& name, const char* price, const char* stock,
                    bool active = true, bool shown = true, std::optional<QString> image = std::nullopt) {
        await(db().insert(db().localProducts,
                          LocalProductChanges::insert(id, QStringLiteral("b-1"), name,
                                                      QStringLiteral("unidad"), false, Decimal::parse(price),
                                                      Decimal::parse(stock), Decimal(0), active, clock.now(),
                                                      {}, {}, Value<QString>(image), shown)));
        Json& products = backend.table(QStringLiteral("products"));
        products.push_back(Json{{"id", sstr(id)}, {"business_id", "b-1"}, {"name", sstr(name)}});
    }
};

} // namespace verallo::test
