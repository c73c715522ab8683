/*
 * Checks the rules for a catalog's link name, then drives CatalogSettingsFlow against a simulated
 * backend with a businesses table and a set_catalog procedure. A typical test shapes the business
 * row, opens a flow, edits its fields and saves, then compares the outcome, the flow's getters and
 * the backend's rows or request log. The row and any read fault must be in place before open(),
 * because the flow reads the business while it loads. Time limits run on the fixture's clock, so a
 * test moves it forward instead of waiting.
 */
#include "features/catalog/data/catalog_settings.h"
#include "features/catalog/data/catalog_settings_flow.h"

#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/providers/providers_fixture.h"
#include "support/backend/business_rows.h"
#include "support/backend/catalog_procedures.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

using test::await;

TEST(Slugify, ALinkNameFromTheBusinessName) {
    struct Case {
        const char* name;
        const char* slug;
    };
    // Accents are folded to plain letters and both kinds of apostrophe vanish without a dash, so
    // "Ñandú's" gives "nandus". Any other run of signs or spaces becomes a single dash, and dashes
    // at the ends are removed. When fewer than three characters remain, as for "Ab", the fixed
    // name "mi-negocio" is used.
    const Case cases[] = {
        {"Café Ñandú's", "cafe-nandus"},
        {"Dulcería D’Amor", "dulceria-damor"},
        {"  La   Esquina!! de Pepe  ", "la-esquina-de-pepe"},
        {"ÀÄÂÃ ÉÈËÊ ÍÌÏÎ ÓÒÖÔÕ ÚÙÜÛ Ç", "aaaa-eeee-iiii-ooooo-uuuu-c"},
        {"Ab", "mi-negocio"},
        {"", "mi-negocio"},
        {"¡¡!!", "mi-negocio"},
        // The cut at 40 leaves a dash at its end, which goes too.
        {"Tienda de ropa y calzado para todas las familias", "tienda-de-ropa-y-calzado-para-todas-las"},
        {"Bodega 24 horas", "bodega-24-horas"},
    };
    for (const Case& c : cases) {
        const QString slug = slugify(QString::fromUtf8(c.name));
        EXPECT_EQ(slug, QString::fromUtf8(c.slug)) << c.name;
        // Whatever slugify proposes, the fixed name included, has to match the pattern that save()
        // applies. Otherwise the form would offer a link name and then refuse it.
        EXPECT_TRUE(slugPattern().match(slug).hasMatch()) << c.name;
        EXPECT_LE(slug.size(), 40);
    }
}

TEST(SlugPattern, WhatALinkNameMayBe) {
    struct Case {
        const char* slug;
        bool valid;
    };
    // Dashes may repeat inside a name but not stand at either end. Capitals are invalid here
    // because the pattern does not change case; the flow lowers the text before it sends it.
    const Case cases[] = {
        {"mi-tienda", true},  {"abc", true},    {"a--b", true},       {"-tienda", false},
        {"tienda-", false},   {"ab", false},    {"Mi-Tienda", false}, {"mi tienda", false},
        {"mi_tienda", false}, {"ñandu", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slugPattern().match(QString::fromUtf8(c.slug)).hasMatch(), c.valid) << c.slug;
    // The upper edge of the length: 40 passes and 41 fails. The table above has the lower edge,
    // with "abc" valid and "ab" not.
    EXPECT_TRUE(slugPattern().match(QString(40, QLatin1Char('a'))).hasMatch());
    EXPECT_FALSE(slugPattern().match(QString(41, QLatin1Char('a'))).hasMatch());
}

TEST(CatalogUrl, TheSiteThenTheLinkName) {
    EXPECT_EQ(catalogUrl(QStringLiteral("mi-tienda")), Env::catalogUrl() + QStringLiteral("/c/mi-tienda"));
}

// Signs in an admin of business b-1, and gives a second business a link name that is already
// taken, so that a clash can be tested.
class CatalogSettingsTest : public test::ProvidersTest {
protected:
    // The order matters: userId is needed for the membership, and the row of b-1 must exist before
    // business() can rename it. The second shop is appended afterwards, so b-1 stays at row 0.
    void SetUp() override {
        ProvidersTest::SetUp();
        installCatalogProcedures(backend);
        signIn();
        seedMembership(backend, QStringLiteral("b-1"), userId, "admin");
        business()["name"] = "Café Ñandú's";
        // Another shop already has the link name "la-esquina".
        backend.table(QStringLiteral("businesses"))
            .push_back(Json{{"id", "b-2"}, {"name", "La Esquina"}, {"catalog_slug", "la-esquina"}});
    }

    // Gives a reference to the backend's own row, so a test can change what the flow will read and
    // later see what a save wrote.
    Json& business() { return backend.table(QStringLiteral("businesses"))[0]; }

    // Returns once the flow shows the form or an error, so callers still have to check which of
    // the two it is. The container is flushed on each turn of the wait so that pending provider
    // updates reach the flow. If loading never ends, the test is marked as failed but the flow is
    // still returned.
    std::unique_ptr<CatalogSettingsFlow> open() {
        auto flow = std::make_unique<CatalogSettingsFlow>(*container);
        EXPECT_TRUE(test::runUntil([&] {
            container->flush();
            return flow->content() != CatalogSettingsFlow::Content::Loading;
        }));
        return flow;
    }

    // Waits for the outcome, so it doesn't suit a test that must move the clock while a save is
    // pending; such a test starts flow.save() itself.
    CatalogSaveOutcome save(CatalogSettingsFlow& flow, bool enabled) { return await(flow.save(enabled)); }

    int setCatalogCalls() const {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog"));
    }

    // Later matches overwrite earlier ones, so the newest body wins. The result is null JSON if
    // set_catalog was never called.
    Json lastCall() const {
        Json found;
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QStringLiteral("/rpc/set_catalog"))
                found = request.json();
        return found;
    }

    // Writes to the device's database and not to the backend, because the counts shown come from
    // local products. An image of nullopt means no photo, which is not the same as an empty text.
    void addProduct(const char* id, bool active, bool shown, std::optional<QString> image) {
        await(db().insert(db().localProducts,
                          LocalProductChanges::insert(QString::fromLatin1(id), QStringLiteral("b-1"),
                                                      QString::fromLatin1(id), QStringLiteral("unidad"),
                                                      false, Decimal(100), Decimal(5), Decimal(0), active,
                                                      clock.now(), {}, {}, Value<QString>(image), shown)));
    }
};

TEST_F(CatalogSettingsTest, AFirstVisitOffersALinkNameFromTheBusinessName) {
    business()["catalog_enabled"] = true;
    auto flow = open();
    ASSERT_EQ(flow->content(), CatalogSettingsFlow::Content::Form);
    // The suggestion fills the text field only. savedSlug stays nullopt, which keeps a proposed
    // name apart from a stored one.
    EXPECT_EQ(flow->slugText(), "cafe-nandus");
    EXPECT_EQ(flow->savedSlug(), std::nullopt);
    EXPECT_TRUE(flow->enabled());
    EXPECT_FALSE(flow->published()) << "switched on without a link name is not published";
    EXPECT_EQ(flow->phoneText(), "");
    EXPECT_EQ(flow->moderationText(), std::nullopt);
}

TEST_F(CatalogSettingsTest, PublishingSendsTheFieldsAsTypedAndKeepsThemAfterwards) {
    auto flow = open();
    flow->setSlugText(QStringLiteral("  Mi-Tienda "));
    flow->setPhoneText(QStringLiteral(" +53 5123 4567 "));
    flow->setNoteText(QStringLiteral(" Entregas en La Habana "));
    const CatalogSaveOutcome outcome = save(*flow, true);
    EXPECT_EQ(outcome,
              (CatalogSaveOutcome{CatalogSaveOutcome::Kind::Saved, QStringLiteral("Catálogo publicado")}));
    // The link name is trimmed and lowered, while phone and note are only trimmed: the plus sign
    // and the inner spaces of the phone are sent as typed.
    EXPECT_EQ(lastCall().dump(), Json({{"p_business", "b-1"},
                                       {"p_enabled", true},
                                       {"p_slug", "mi-tienda"},
                                       {"p_phone", "+53 5123 4567"},
                                       {"p_note", "Entregas en La Habana"}})
                                     .dump());
    EXPECT_TRUE(flow->published());
    EXPECT_EQ(flow->savedSlug(), "mi-tienda");
    EXPECT_EQ(flow->slugText(), "  Mi-Tienda ") << "the field keeps what was typed";
    EXPECT_EQ(flow->publicLink(), catalogUrl(QStringLiteral("mi-tienda")));
    EXPECT_EQ(flow->shareText(),
              QStringLiteral("Mira nuestro catálogo de Café Ñandú's:\n") + flow->publicLink());
    EXPECT_EQ(business()["catalog_slug"], "mi-tienda");

    // Editing the link name changes nothing shown until it is saved; stopping keeps the saved name.
    flow->setSlugText(QStringLiteral("otra-tienda"));
    EXPECT_EQ(flow->publicLink(), catalogUrl(QStringLiteral("mi-tienda")));
    // Switching off still sends the link name in the field, so the row ends up with "otra-tienda"
    // and catalog_enabled false.
    EXPECT_EQ(save(*flow, false).message, "Catálogo desactivado: el enlace ya no muestra nada");
    EXPECT_FALSE(flow->published());
    EXPECT_EQ(business()["catalog_enabled"], false);
    EXPECT_EQ(business()["catalog_slug"], "otra-tienda");
}

TEST_F(CatalogSettingsTest, FieldsThatDoNotPassAreRefusedBeforeAnythingIsSent) {
    auto flow = open();
    struct Case {
        const char* slug;
        const char* phone;
        const char* note;
        const char* message;
    };
    // A dash in the phone is refused although spaces are fine, and 21 digits are too many. The
    // last two cases reach the check of the note with an empty phone, so the phone is optional. A
    // tab in the note gets the same text as the markup signs.
    const Case cases[] = {
        {"-tienda", "", "", "El nombre del enlace solo puede tener letras, números y guiones (3 a 40)."},
        {"ab", "", "", "El nombre del enlace solo puede tener letras, números y guiones (3 a 40)."},
        {"mi-tienda", "5123-4567", "", "Escribe el WhatsApp solo con números, por ejemplo 5123 4567."},
        {"mi-tienda", "123456789012345678901", "",
         "Escribe el WhatsApp solo con números, por ejemplo 5123 4567."},
        {"mi-tienda", "", "<b>Ofertas</b>", "El mensaje no puede llevar los signos < o >."},
        {"mi-tienda", "", "Hoy\tabierto", "El mensaje no puede llevar los signos < o >."},
    };
    // One flow serves all the cases, so each sets all three fields and nothing is left over from
    // the one before. A refusal must also leave the flow not busy, ready for the next attempt.
    for (const Case& c : cases) {
        flow->setSlugText(QString::fromUtf8(c.slug));
        flow->setPhoneText(QString::fromUtf8(c.phone));
        flow->setNoteText(QString::fromUtf8(c.note));
        const CatalogSaveOutcome outcome = save(*flow, true);
        EXPECT_EQ(outcome.kind, CatalogSaveOutcome::Kind::Invalid)
            << c.slug << " " << c.phone << " " << c.note;
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
        EXPECT_FALSE(flow->isBusy());
    }
    EXPECT_EQ(setCatalogCalls(), 0);
}

TEST_F(CatalogSettingsTest, ALinkNameOfAnotherShopHasItsOwnTextAndNothingChanges) {
    auto flow = open();
    // This name is well formed, so it passes the local check and is turned down by the server's
    // procedure. That makes the outcome Failed and not Invalid.
    flow->setSlugText(QStringLiteral("la-esquina"));
    EXPECT_EQ(save(*flow, true),
              (CatalogSaveOutcome{CatalogSaveOutcome::Kind::Failed,
                                  QStringLiteral("Ese nombre de enlace ya lo usa otro negocio. "
                                                 "Prueba otro.")}));
    EXPECT_FALSE(flow->published());
    EXPECT_EQ(flow->savedSlug(), std::nullopt);
    EXPECT_EQ(flow->slugText(), "la-esquina");
    EXPECT_EQ(setCatalogCalls(), 1) << "a refusal is not read back";
}

TEST_F(CatalogSettingsTest, ASaveWhoseAnswerIsLostIsJudgedByTheRowReadBack) {
    auto flow = open();
    const auto readBacks = [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"));
    };
    // Opening the flow has already read the business, so later reads are counted from this
    // baseline.
    const int reads = readBacks();

    // Taken, but the answer never came back: the row says it is published.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog"),
                     Fault::committedThenDropped());
    flow->setSlugText(QStringLiteral("mi-tienda"));
    EXPECT_EQ(save(*flow, true).kind, CatalogSaveOutcome::Kind::Saved);
    EXPECT_TRUE(flow->published());
    EXPECT_EQ(readBacks(), reads + 1);

    // Never answered: busy for 20 s at most, then the row says nothing changed.
    backend.clearFaults();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog"), Fault::hanging());
    const int sent = setCatalogCalls();
    flow->setSlugText(QStringLiteral("mi-tienda-2"));
    // The save is started and not awaited, because it can't finish until the clock is moved below.
    auto saving = SharedFuture<CatalogSaveOutcome>::start(flow->save(true));
    // The clock may only move once the request is out. Moved earlier, it could jump before the
    // time limit starts to count, and the save would then stay pending.
    ASSERT_TRUE(test::runUntil([&] { return setCatalogCalls() > sent; }));
    EXPECT_TRUE(flow->isBusy());
    clock.advance(CatalogPublication::kWriteLimit);
    ASSERT_TRUE(test::runUntil([&] { return saving.isReady(); }));
    EXPECT_EQ(saving.result().kind, CatalogSaveOutcome::Kind::Failed);
    EXPECT_FALSE(flow->isBusy());
    // The row read back still has "mi-tienda" and not the requested "mi-tienda-2", and this
    // difference is what makes the save a failure.
    EXPECT_EQ(flow->savedSlug(), "mi-tienda");
    EXPECT_EQ(readBacks(), reads + 2);
}

TEST_F(CatalogSettingsTest, TheModeratorsBannerSaysWhyAndWhomToWrite) {
    business()["moderation_status"] = "hidden";
    business()["moderation_note"] = "Fotos que no son de productos";
    auto flow = open();
    EXPECT_EQ(flow->moderationText(),
              QStringLiteral("Tu catálogo está oculto por una revisión de la plataforma.\n"
                             "Fotos que no son de productos\n"
                             "Para pedir que lo revisen, escribe a ") +
                  Env::supportEmail() + QLatin1Char('.'));
    // The first flow is destroyed and the container flushed before the row changes, so that the
    // second flow loads the row again and doesn't show what was read before.
    flow.reset();
    container->flush();
    // A null note removes its whole line from the banner and leaves no blank line behind.
    business()["moderation_note"] = nullptr;
    auto again = open();
    EXPECT_EQ(again->moderationText(),
              QStringLiteral("Tu catálogo está oculto por una revisión de la plataforma.\n"
                             "Para pedir que lo revisen, escribe a ") +
                  Env::supportEmail() + QLatin1Char('.'));
}

TEST_F(CatalogSettingsTest, AFailedReadSaysWhatItNeeds) {
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"), Fault::answer(503));
    auto flow = open();
    ASSERT_EQ(flow->content(), CatalogSettingsFlow::Content::Error);
    // Only the ending is compared, since the text before it depends on the kind of error.
    EXPECT_TRUE(
        flow->errorText().endsWith(QStringLiteral("\nPara arreglar tu catálogo necesitas internet.")));
}

TEST_F(CatalogSettingsTest, WhatCustomersSeeIsCountedFromTheDevicesProducts) {
    // Ten active products: p-0 to p-6 are shown and p-7 to p-9 are hidden, which gives 7 and 3.
    // Only p-0 and p-1 have no image; p-2 has an empty one.
    for (int i = 0; i < 10; ++i) {
        const QByteArray id = "p-" + QByteArray::number(i);
        addProduct(id.constData(), true, i < 7,
                   i < 2 ? std::nullopt
                         : std::optional<QString>(i == 2 ? QString() : QStringLiteral("x.jpg")));
    }
    // An inactive product must not count at all. If it did, the titles would say 8 products and 3
    // without a photo.
    addProduct("p-off", false, true, std::nullopt);
    auto flow = open();
    // The products come from the database on their own, possibly after the form is ready, so the
    // test waits for the title before it reads the other texts.
    ASSERT_TRUE(
        test::runUntil([&] { return flow->shownTitle() == QStringLiteral("7 productos en el catálogo"); }));
    EXPECT_EQ(flow->shownSubtitle(), "3 ocultos a propósito");
    EXPECT_EQ(flow->photoTitle(), "2 sin foto") << "an empty address counts as a photo";
    EXPECT_TRUE(flow->lacksPhotos());
}

} // namespace
} // namespace verallo
