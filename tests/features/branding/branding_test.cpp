/*
 * Checks the branding feature from its data up to its screen. The first tests call plain functions
 * for the JSON form, the paths and the texts; the rest run BrandingFlow or BrandingScreen against
 * the fake backend. A flow starts loading when it is built, so tests wait for isLoading to turn
 * false before using it. Changes are then followed to where they end up: the flow's own state, the
 * parameters of the server call, the backend's row or stored objects, and the shared membership.
 */
#include "../settings/settings_fixture.h"

#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/settings_row.h"
#include "core/backend/backend_storage.h"
#include "features/branding/data/brand.h"
#include "features/branding/data/branding_flow.h"
#include "features/branding/ui/brand_preview.h"
#include "features/branding/ui/branding_screen.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/ui/product_photo_picker.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace verallo::test {
namespace {

// Gives the file a test names, as if the user had picked it.
class ScriptedChooser : public ImageFileChooser {
public:
    // Stays set between calls, so a test can pick the same file twice. An empty value is handed on
    // as it is.
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> choose(QWidget*) override {
        // A copy: returning the member would move it out.
        const std::optional<QString> picked = path;
        co_return picked;
    }
};

TEST(Brand, ReadsWhatTheCatalogueWritesAndWritesTheSixKeys) {
    // A null and an empty object both give the default brand, so a business that never set one
    // needs no special case.
    EXPECT_EQ(Brand::fromJson(nullptr), Brand{});
    EXPECT_EQ(Brand::fromJson(Json::object()), Brand{});
    const Brand brand = Brand::fromJson(Json{{"accent", "#34C759"},
                                             {"tagline", "Café"},
                                             {"logo_url", "https://x/logo.jpg"},
                                             {"banner_urls", Json::array({"https://x/b0.jpg"})}});
    EXPECT_EQ(brand.accent, QStringLiteral("#34C759"));
    EXPECT_EQ(brand.bannerUrls, QStringList{QStringLiteral("https://x/b0.jpg")});
    Brand edited = brand;
    edited.tagline = QStringLiteral("  Café de verdad  ");
    // All six keys are written, also the ones never set: the promo text as an empty string, the
    // cover as null. The tagline loses its outer blanks. The extra parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(edited.toJson(), (Json{{"accent", "#34C759"},
                                     {"tagline", "Café de verdad"},
                                     {"promo_text", ""},
                                     {"logo_url", "https://x/logo.jpg"},
                                     {"cover_url", nullptr},
                                     {"banner_urls", Json::array({"https://x/b0.jpg"})}}));
    // A value of the wrong type is an error, unlike a missing one, which falls back to its
    // default.
    EXPECT_THROW(Brand::fromJson(Json{{"banner_urls", "uno"}}), FormatException);
    // The path is made of the business, the kind of image and a time in milliseconds, so images
    // made at different moments get different names.
    EXPECT_EQ(brandImagePath(QStringLiteral("b1"), QStringLiteral("portada"), 1765800000123),
              QStringLiteral("b1/brand/portada-1765800000123.jpg"));
    EXPECT_EQ(accentPalette().size(), 9);
    EXPECT_FALSE(accentColor(QStringLiteral("rojo")).isValid());
}

TEST(Brand, TheRenameTextsFollowTheQuota) {
    EXPECT_EQ(
        renameFooter(2),
        QStringLiteral("Puedes cambiarlo 2 veces más en los próximos 30 días (máximo 2 cada 30 días)."));
    EXPECT_EQ(renameFooter(1),
              QStringLiteral("Puedes cambiarlo 1 vez más en los próximos 30 días (máximo 2 cada 30 días)."));
    // At zero the sentence changes altogether instead of offering "0 veces más".
    EXPECT_EQ(renameFooter(0),
              QStringLiteral("Ya usaste tus 2 cambios de los últimos 30 días. Podrás cambiarlo de nuevo "
                             "más adelante."));
    EXPECT_EQ(renameSubtitle(0), QStringLiteral("Sin cambios disponibles por ahora"));
    EXPECT_EQ(renamedMessage(1), QStringLiteral("Nombre cambiado. Te quedan 1 cambio este mes."));
    EXPECT_EQ(renamedMessage(0), QStringLiteral("Nombre cambiado. Te quedan 0 cambios este mes."));
}

class BrandingTest : public SettingsTest {
protected:
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();

    // Replaces the base fixture's container with one whose image picker takes its files from
    // `chooser`. The backend client and database are the same ones as before, so data prepared by
    // the base class stays visible. The old container is disposed before it is replaced, and the
    // membership is read through the new one before a test builds its flow.
    void SetUp() override {
        SettingsTest::SetUp();
        container->dispose();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            imagePickerProvider.overrideWithValue(std::make_shared<DesktopImagePicker>(chooser))});
        followContainer(container.get());
        membership();
    }
    // Returns the live row in the backend's table, not a copy: writing to it changes what the next
    // read gets, and reading it shows what was saved. A missing row throws, since there is nothing
    // to refer to.
    Json& business() {
        for (Json& row : backend.table(QStringLiteral("businesses")))
            if (row["id"] == sstr(shop.businessId))
                return row;
        throw std::runtime_error("no shop");
    }
    std::unique_ptr<BrandingFlow> loaded() {
        auto flow = std::make_unique<BrandingFlow>(*container);
        // EXPECT does not stop the test, so after a failed wait the caller still gets the flow,
        // only not loaded.
        EXPECT_TRUE(until([&] { return !flow->isLoading(); }));
        return flow;
    }
    // A picture file of `size` in the test's folder.
    QString pictureFile(QSize size, const char* format = "PNG") {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        // The name depends on the format alone ("PNG" gives picked.png), so a second picture of
        // the same format overwrites the first.
        const QString path =
            folder.filePath(QStringLiteral("picked.") + QString::fromLatin1(format).toLower());
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // Turns a public address back into the object's path by cutting off the prefix, so the address
    // must be one of this backend's own. The result is a null image when nothing is stored there
    // or it cannot be decoded.
    QImage stored(const QString& address) {
        const QString prefix = backend.url() + QStringLiteral("/storage/v1/object/public/productos/");
        const std::optional<QByteArray> bytes = backend.object(address.mid(prefix.size()));
        return bytes ? QImage::fromData(*bytes) : QImage();
    }
};

TEST_F(BrandingTest, TheFirstLoadReadsTheRowTheQuotaTheLocationAndTheCatalogue) {
    // The quota is a side question: losing its answer must not turn the whole load into an error.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("rename_info")), Fault::dropped());
    business()["brand"] = Json{{"tagline", "Lo de siempre"}, {"accent", "#FF9500"}};
    backend.table(QStringLiteral("products"))[1]["is_featured"] = true;
    backend.table(QStringLiteral("products"))[2]["show_in_catalog"] = false;
    auto flow = loaded();
    EXPECT_FALSE(flow->error());
    EXPECT_EQ(flow->businessName(), QStringLiteral("Bodega La Esquina"));
    // Without the quota the usual two are offered.
    EXPECT_EQ(flow->renamesLeft(), 2);
    EXPECT_EQ(flow->brand().tagline, QStringLiteral("Lo de siempre"));
    EXPECT_EQ(flow->brand().accent, QStringLiteral("#FF9500"));
    QStringList names;
    int featured = 0;
    for (const CatalogProductRow& row : flow->catalogProducts()) {
        names << row.name;
        // Adds 1 for each row that is marked, so a total of 1 also shows that no other product
        // came back as featured.
        featured += row.featured;
    }
    EXPECT_EQ(featured, 1);
    // Comparing the list with a sorted copy checks the order without tying the test to particular
    // product names.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    EXPECT_FALSE(
        names.contains(qstr(backend.table(QStringLiteral("products"))[2]["name"].get<std::string>())));
}

TEST_F(BrandingTest, AFailedReadOfTheBusinessIsTheErrorState) {
    // Unlike the quota, the business row cannot be replaced by a default, so failing to read it is
    // an error.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"),
                     Fault::answer(500, Json{{"message", "boom"}}));
    auto flow = loaded();
    EXPECT_TRUE(flow->error().has_value());
}

TEST_F(BrandingTest, RenamesCountDownAndTheServerRefusesAThird) {
    auto flow = loaded();
    // A single letter is too short, and the current name with blanks around it counts as
    // unchanged.
    EXPECT_FALSE(flow->acceptsName(QStringLiteral("B")));
    EXPECT_FALSE(flow->acceptsName(QStringLiteral("  Bodega La Esquina ")));
    // A name that is not accepted gives no outcome and makes no server call, so it costs none of
    // the two renames.
    EXPECT_EQ(await(flow->rename(QStringLiteral("B"))), std::nullopt);
    EXPECT_EQ(calls("rename_business"), 0);

    // The blanks are cut before sending, and the count goes from 2 to 1. The new name also reaches
    // the membership, which other screens can read.
    EXPECT_EQ(await(flow->rename(QStringLiteral(" La Esquina "))),
              (BrandingOutcome{QStringLiteral("Nombre cambiado. Te quedan 1 cambio este mes."), false}));
    EXPECT_EQ(lastParams("rename_business")["p_name"], "La Esquina");
    EXPECT_EQ(membership()->name(), QStringLiteral("La Esquina"));
    EXPECT_EQ(await(flow->rename(QStringLiteral("La Esquina 2")))->message,
              QStringLiteral("Nombre cambiado. Te quedan 0 cambios este mes."));
    // The flow does send this third rename; the refusal comes from the server, and the name on the
    // flow stays at the last accepted one.
    const auto refused = await(flow->rename(QStringLiteral("La Esquina 3")));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->error);
    EXPECT_EQ(flow->businessName(), QStringLiteral("La Esquina 2"));
    // 31 days take both earlier renames out of the 30-day window, so the same name now goes
    // through.
    clock.advance(std::chrono::hours(24 * 31));
    EXPECT_FALSE(await(flow->rename(QStringLiteral("La Esquina 3")))->error);
}

TEST_F(BrandingTest, AnAnswerWithoutTheQuotaLeavesNoneLeft) {
    // The rename succeeds, but the answer does not say how many are left. The flow then counts
    // none, rather than keep the old 2 and offer renames the server may refuse.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("rename_business")),
                     Fault::answer(200, Json::object()));
    auto flow = loaded();
    EXPECT_EQ(await(flow->rename(QStringLiteral("La Esquina")))->message,
              QStringLiteral("Nombre cambiado. Te quedan 0 cambios este mes."));
    EXPECT_EQ(flow->renamesLeft(), 0);
}

TEST_F(BrandingTest, AZoneIsSavedOnlyWhenItChangesAndTheMembershipFollows) {
    auto flow = loaded();
    // This is the zone the shop already has, so there is nothing to save and no call is made.
    EXPECT_EQ(await(flow->setTimezone(QStringLiteral("America/Havana"))), std::nullopt);
    EXPECT_EQ(calls("set_business_timezone"), 0);
    EXPECT_EQ(await(flow->setTimezone(QStringLiteral("Europe/Madrid"))),
              (BrandingOutcome{QStringLiteral("Zona horaria guardada."), false}));
    EXPECT_EQ(membership()->timeZone(), QStringLiteral("Europe/Madrid"));
}

TEST_F(BrandingTest, AFeaturedMarkShowsAtOnceAndGoesBackWhenRefused) {
    auto flow = loaded();
    // A copy, because the list changes under the test when the mark is set and taken back.
    const CatalogProductRow first = flow->catalogProducts().first();
    refuse("set_product_featured", "PRODUCT_NOT_FOUND");
    // Started but not awaited, so the mark can be seen before the answer arrives. The refusal then
    // has to take it back.
    auto marking = SharedFuture<std::optional<BrandingOutcome>>::start(flow->setFeatured(first.id, true));
    EXPECT_TRUE(flow->catalogProducts().first().featured);
    ASSERT_TRUE(until([&] { return marking.isReady(); }));
    EXPECT_TRUE(marking.result()->error);
    EXPECT_FALSE(flow->catalogProducts().first().featured);
    backend.clearFaults();
    // Success gives no outcome: the mark itself is the feedback, and only a refusal brings a
    // message.
    EXPECT_EQ(await(flow->setFeatured(first.id, true)), std::nullopt);
    EXPECT_EQ(
        lastParams("set_product_featured"),
        (Json{{"p_business", sstr(shop.businessId)}, {"p_product", sstr(first.id)}, {"p_featured", true}}));
}

TEST_F(BrandingTest, ABrandImageIsMadeAJpegOfItsWidthAndOnlyTheLastIsSaved) {
    auto* screen = place(new BrandingScreen(*container));
    ASSERT_TRUE(until([&] { return !screen->flow()->isLoading(); }));
    // Wider than the 1600 asked for and not a JPEG, so the picture has to be both scaled down and
    // converted.
    chooser->path = pictureFile(QSize(3000, 1500), "PNG");
    await(screen->pickImage(BrandSlot{BrandSlot::Kind::Cover}, 1600));
    const std::optional<QString> first = screen->flow()->brand().coverUrl;
    ASSERT_TRUE(first);
    // The object's name carries the time in milliseconds. With the clock standing still, the
    // second cover would get the name of the first.
    clock.advance(std::chrono::milliseconds(5));
    await(screen->pickImage(BrandSlot{BrandSlot::Kind::Cover}, 1600));
    const std::optional<QString> second = screen->flow()->brand().coverUrl;
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second) << "a second cover is a second object";
    EXPECT_TRUE(second->contains(shop.businessId + QStringLiteral("/brand/portada-")));
    const QImage cover = stored(*second);
    EXPECT_EQ(cover.width(), 1600);
    const QString prefix = backend.url() + QStringLiteral("/storage/v1/object/public/productos/");
    // A JPEG starts with the bytes FF D8, which shows that the PNG was converted and not merely
    // renamed.
    EXPECT_EQ(backend.objects().at(second->mid(prefix.size())).bytes.left(2), QByteArray("\xFF\xD8"));

    screen->saveButton()->spec().onPressed();
    ASSERT_TRUE(barSays(QStringLiteral("Guardado. Tu catálogo ya se ve así.")));
    // Both covers were uploaded, but the row gets only the address the brand held when it was
    // saved.
    EXPECT_EQ(business()["brand"]["cover_url"], sstr(*second));
    EXPECT_EQ(business()["brand"].size(), 6u);
}

TEST_F(BrandingTest, AFileThatIsNoPictureIsRefusedBeforeAnyUpload) {
    auto* screen = place(new BrandingScreen(*container));
    ASSERT_TRUE(until([&] { return !screen->flow()->isLoading(); }));
    // The name says JPEG and the content is a shell script, so only a look at the bytes can tell
    // that it is no picture.
    const QString path = folder.filePath(QStringLiteral("script.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho hola\n");
    file.close();
    chooser->path = path;
    await(screen->pickImage(BrandSlot{BrandSlot::Kind::Logo}, 600));
    EXPECT_TRUE(barSays(QStringLiteral("Ese archivo no es una imagen que se pueda usar. Elige una foto.")));
    // Goes through the whole request log: the refusal must come before the upload, and the brand
    // must not be left with an address.
    for (const LoggedRequest& request : backend.requests())
        EXPECT_FALSE(request.path.startsWith(QStringLiteral("/storage/v1/object/productos/")))
            << "nothing is uploaded";
    EXPECT_FALSE(screen->flow()->brand().logoUrl);
}

TEST_F(BrandingTest, APreviewIsFetchedFromTheBackendsOwnStoreOnly) {
    backend.putObject(shop.businessId + QStringLiteral("/brand/logo-1.jpg"), [] {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }());
    auto cache = std::make_shared<ProductImageCache>(backend.url());
    auto* own = show(new BrandPreview(QSize(80, 80), true, cache));
    auto* foreign = show(new BrandPreview(QSize(80, 80), true, cache));
    foreign->setAddress(QStringLiteral("https://elsewhere.example/logo.jpg"));
    // The path is the one the backend's own store uses, but the host and port differ, so a
    // matching path alone must not be enough.
    foreign->setAddress(QStringLiteral("http://127.0.0.1:1/storage/v1/object/public/productos/x.jpg"));
    own->setAddress(
        client->storage().from().getPublicUrl(shop.businessId + QStringLiteral("/brand/logo-1.jpg")));
    // The foreign address was set first, so by the time the own picture shows, it has had its
    // chance to load as well.
    ASSERT_TRUE(until([&] { return own->showsPicture(); }));
    EXPECT_FALSE(foreign->showsPicture());
    EXPECT_EQ(cache->state(*foreign->address(), 80), ProductImageCache::State::Absent);
}

TEST_F(BrandingTest, ThreeBannersHideTheAddRowAndRemovingOneBringsItBack) {
    business()["brand"] =
        Json{{"banner_urls", Json::array({"https://x/0.jpg", "https://x/1.jpg", "https://x/2.jpg"})}};
    auto* screen = place(new BrandingScreen(*container));
    ASSERT_TRUE(until([&] { return !screen->flow()->isLoading(); }));
    settleLayouts();
    EXPECT_EQ(screen->addBannerRow(), nullptr);
    // Banner slots count from 0. Removing the first moves the others up, so x/1.jpg becomes slot 0
    // and there is room for a third again.
    screen->flow()->removeImage(BrandSlot{BrandSlot::Kind::Banner, 0});
    ASSERT_TRUE(until([&] { return screen->addBannerRow() != nullptr; }));
    EXPECT_EQ(screen->flow()->brand().bannerUrls, (QStringList{"https://x/1.jpg", "https://x/2.jpg"}));
}

TEST_F(BrandingTest, TheLocationNeedsBothPartsAndAZoneOutsideTheListIsTheHint) {
    for (Json& row : backend.table(QStringLiteral("businesses")))
        if (row["id"] == sstr(shop.businessId))
            row["timezone"] = "Asia/Tokyo";
    // The row was changed behind the app's back, so the membership read during SetUp would still
    // hold the old zone.
    container->invalidate(membershipProvider);
    membership();
    auto* screen = place(new BrandingScreen(*container));
    ASSERT_TRUE(until([&] { return !screen->flow()->isLoading(); }));
    // No entry is selected for a zone the list lacks. Showing it as the placeholder keeps the real
    // value in view instead of passing off another zone as the current one.
    EXPECT_EQ(screen->zoneChoice()->currentIndex(), -1);
    EXPECT_EQ(screen->zoneChoice()->placeholderText(), QStringLiteral("Asia/Tokyo"));
    // A province without a municipality is half a location, so saving stays disabled until both
    // are given.
    screen->flow()->setLocation(QStringLiteral("La Habana"), std::nullopt);
    settleLayouts();
    EXPECT_FALSE(screen->saveLocationButton()->isEnabled());
    screen->flow()->setLocation(QStringLiteral("La Habana"), QStringLiteral("Playa"));
    settleLayouts();
    EXPECT_TRUE(screen->saveLocationButton()->isEnabled());
    click(screen->saveLocationButton());
    EXPECT_TRUE(barSays(QStringLiteral("Ubicación guardada. Tu catálogo ya la muestra.")));
    EXPECT_EQ(lastParams("set_business_location"), (Json{{"p_business", sstr(shop.businessId)},
                                                         {"p_province", "La Habana"},
                                                         {"p_municipality", "Playa"}}));
}

} // namespace
} // namespace verallo::test
