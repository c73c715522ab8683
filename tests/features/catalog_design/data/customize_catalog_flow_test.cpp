/*
 * Exercises the flow behind the design editor against a test backend, from opening and loading
 * through edits and photos to saving or resetting. The flow holds a working design and description
 * beside the saved ones, and the difference between them is what makes it dirty, what a save sends
 * and whether leaving needs a question. Most tests prepare the business row, open the flow, act on
 * it and then compare its state with the requests and rows on the server. Role, stored data and
 * faults must be set before opening, since that is when the flow reads. Saves and resets are also
 * interrupted by typing, to check that an answer does not overwrite newer edits.
 */
#include "design_fixture.h"

#include "core/backend/backend_errors.h"
#include "core/backend/backend_storage.h"
#include "features/catalog_design/data/design_providers.h"

namespace verallo {
namespace {

using test::await;
using test::runUntil;
using Content = CustomizeCatalogFlow::Content;
using Kind = DesignOutcome::Kind;

class CustomizeCatalogFlowTest : public test::DesignTest {};

TEST_F(CustomizeCatalogFlowTest, AnAdministratorGetsTheStoredDesignAndItsFields) {
    business()["catalog_theme"] = Json{{"palette", "natural"},
                                       {"accent", "#0E8F6B"},
                                       {"tagline", "Lo fresco del barrio"},
                                       {"wa_message", "Hola {negocio}: {pedido}"},
                                       {"social", {{"facebook", "https://facebook.com/elsol"}}}};
    // The spaces around the description are trimmed on loading, for the saved text and the field
    // alike. If just one were trimmed, an untouched editor would be dirty.
    business()["settings"] = Json{{"catalog_description", "  Dulces caseros  "}};
    auto flow = openLoaded();
    ASSERT_EQ(flow->content(), Content::Editor);
    EXPECT_EQ(flow->theme().palette, "natural");
    EXPECT_EQ(flow->presets().size(), 6);
    ASSERT_TRUE(flow->resolvedAccent());
    EXPECT_EQ(flow->taglineText(), "Lo fresco del barrio");
    EXPECT_EQ(flow->accentText(), "#0E8F6B");
    EXPECT_EQ(flow->waMessageText(), "Hola {negocio}: {pedido}");
    EXPECT_EQ(flow->socialText(QStringLiteral("facebook")), "https://facebook.com/elsol");
    // A link that is not stored reads as an empty text, so a field can show it without a special
    // case.
    EXPECT_EQ(flow->socialText(QStringLiteral("instagram")), "");
    EXPECT_EQ(flow->savedDescription(), "Dulces caseros");
    EXPECT_EQ(flow->descriptionText(), "Dulces caseros");
    EXPECT_FALSE(flow->dirty());
    EXPECT_EQ(flow->businessName(), "Bodega El Sol");
}

TEST_F(CustomizeCatalogFlowTest, ASellerIsRefusedAndNothingIsRead) {
    useRole("seller");
    auto flow = open();
    EXPECT_EQ(flow->content(), Content::Denied);
    // Lets pending work run first; otherwise a read that was merely late would still count as 0.
    settle();
    EXPECT_EQ(calls("/rpc/get_catalog_theme"), 0);
    // The server refuses a seller's design all the same.
    Json params{{"p_business", "b-1"}, {"p_theme", {{"layout", "list"}}}};
    try {
        await(client->rpc(QStringLiteral("set_catalog_theme"), params));
        FAIL() << "a seller's design was stored";
    } catch (const PostgrestException& refused) {
        EXPECT_EQ(refused.message(), "ADMIN_REQUIRED");
    }
    EXPECT_TRUE(business().value("catalog_theme", Json()).is_null());
}

TEST_F(CustomizeCatalogFlowTest, NothingShowsWhileTheMembershipIsUnknown) {
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"), Fault::hanging());
    CustomizeCatalogFlow flow(*container);
    // Nothing is supposed to happen, so there is no condition to wait for. Twenty rounds of
    // provider updates and events give a flow that asks too early the chance to do so.
    for (int i = 0; i < 20; ++i) {
        container->flush();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(flow.content(), Content::Checking);
    EXPECT_EQ(calls("/rpc/get_catalog_theme"), 0);
    // The fault goes first, so that a request sent once the held connections are released is not
    // held as well.
    backend.clearFaults();
    backend.releaseHangingConnections();
}

TEST_F(CustomizeCatalogFlowTest, AFailedReadIsTheErrorStateWithWhatItNeeds) {
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/get_catalog_theme"), Fault::dropped());
    auto flow = open();
    EXPECT_EQ(flow->content(), Content::Error);
    // Only the end of the text is compared: the start describes the network failure, and the flow
    // adds the line about needing internet.
    EXPECT_TRUE(
        flow->errorText().endsWith(QStringLiteral("\nPara personalizar tu catálogo necesitas internet.")));
}

TEST_F(CustomizeCatalogFlowTest, AStoredDesignComesBackByteForByteWhereItWasNotTouched) {
    // Keys a newer app wrote, in an order of their own, and known keys out of the usual order.
    const Json stored = Json::parse(R"({"button_style":{"shape":"pill","shadow":2},"layout":"list",
        "tagline":"Lo fresco","hours":{"mon":{"open":"09:00","close":"18:00"},"tue":null,"wed":null,"thu":null,
        "fri":null,"sat":null,"sun":null},"palette":"natural","zz_flags":[1,"x",null],"font_scale":1.25,
        "social":{"tiktok":"https://www.tiktok.com/@elsol","instagram":"https://instagram.com/elsol"}})");
    business()["catalog_theme"] = stored;
    auto flow = openLoaded();
    ASSERT_EQ(flow->content(), Content::Editor);
    EXPECT_FALSE(flow->dirty()) << "reading and writing back changes nothing";
    // The stored design has no accent, so this edit adds a key instead of changing one in place.
    flow->chooseAccent(QStringLiteral("#E8590C"));
    ASSERT_TRUE(flow->dirty());
    ASSERT_EQ(await(flow->save()).kind, Kind::Done);

    Json expected = stored;
    // Assigning a new key appends it to the ordered JSON, which is also where the flow must write
    // a key it had not read. The dumps below therefore compare the order as well as the values.
    expected["accent"] = "#E8590C";
    EXPECT_EQ(lastBody("/rpc/set_catalog_theme")["p_theme"].dump(), expected.dump());
    EXPECT_EQ(business()["catalog_theme"].dump(), expected.dump());
    EXPECT_FALSE(flow->dirty());
}

TEST_F(CustomizeCatalogFlowTest, OnlyWhatChangedIsSentThemeFirst) {
    auto flow = openLoaded();
    // The design is untouched, so the save must skip the theme call and send just the description,
    // trimmed.
    flow->setDescriptionText(QStringLiteral("  Todo para la casa "));
    ASSERT_EQ(await(flow->save()).kind, Kind::Done);
    EXPECT_EQ(calls("/rpc/set_catalog_theme"), 0);
    EXPECT_EQ(lastBody("/rpc/set_catalog_profile")["p_description"], "Todo para la casa");
    EXPECT_EQ(flow->savedDescription(), "Todo para la casa");

    // The second text equals the first once trimmed. The design sent holds the tagline alone, with
    // no defaults filled in for the other fields.
    flow->setTaglineText(QStringLiteral("  Lo fresco  "));
    flow->setTaglineText(QStringLiteral("Lo fresco"));
    ASSERT_EQ(await(flow->save()).kind, Kind::Done);
    EXPECT_EQ(calls("/rpc/set_catalog_theme"), 1);
    // Still 1 from the first save: the description became the saved one then and has nothing left
    // to send.
    EXPECT_EQ(calls("/rpc/set_catalog_profile"), 1);
    EXPECT_EQ(lastBody("/rpc/set_catalog_theme")["p_theme"], (Json{{"tagline", "Lo fresco"}}));
}

TEST_F(CustomizeCatalogFlowTest, SpacesAroundATextAndAChangeUndoneAreNoChange) {
    business()["catalog_theme"] = Json{{"tagline", "Lo fresco"}, {"layout", "list"}};
    auto flow = openLoaded();
    // Dirty compares the written forms, so spaces that would be trimmed on saving do not count,
    // and setting a value back to the stored one clears the state again.
    flow->setTaglineText(QStringLiteral("  Lo fresco "));
    EXPECT_FALSE(flow->dirty());
    flow->edit([](CatalogTheme& t) { t.layout = QStringLiteral("large"); });
    EXPECT_TRUE(flow->dirty());
    flow->edit([](CatalogTheme& t) { t.layout = QStringLiteral("list"); });
    EXPECT_FALSE(flow->dirty());
    // An end date without an announcement is not written: on its own it is no change.
    flow->edit([](CatalogTheme& t) { t.announcementEndsOn = QStringLiteral("2026-12-31"); });
    EXPECT_FALSE(flow->dirty());
}

TEST_F(CustomizeCatalogFlowTest, EditsTypedWhileASaveRunsStay) {
    auto flow = openLoaded();
    flow->setTaglineText(QStringLiteral("Primero"));
    flow->setDescriptionText(QStringLiteral("Uno"));
    // save() is started but not awaited, so the edits below fall between the request and its
    // answer.
    auto saving = flow->save();
    EXPECT_TRUE(flow->isBusy());
    // Typed while the design is on its way.
    flow->setTaglineText(QStringLiteral("Después"));
    flow->setDescriptionText(QStringLiteral("Dos"));
    ASSERT_EQ(await(std::move(saving)).kind, Kind::Done);
    EXPECT_EQ(flow->taglineText(), "Después");
    EXPECT_EQ(flow->theme().tagline, "Después");
    // The saved design is what was sent, not what the editor holds when the answer arrives. Taking
    // the later text for saved would make the flow clean while "Después" had never reached the
    // server.
    EXPECT_EQ(flow->savedTheme().tagline, "Primero");
    EXPECT_EQ(flow->savedDescription(), "Uno") << "what was sent is saved, not what the field holds now";
    EXPECT_TRUE(flow->dirty());
    // A second save sends the texts typed meanwhile, and only then do the editor and the server
    // agree.
    ASSERT_EQ(await(flow->save()).kind, Kind::Done);
    EXPECT_EQ(business()["catalog_theme"]["tagline"], "Después");
    EXPECT_EQ(business()["settings"]["catalog_description"], "Dos");
    EXPECT_FALSE(flow->dirty());
}

TEST_F(CustomizeCatalogFlowTest, EditsTypedWhileAResetRunsStay) {
    business()["catalog_theme"] = Json{{"palette", "noche"}, {"tagline", "Antes"}};
    auto flow = openLoaded();
    auto resetting = flow->reset();
    // One edit during the reset is enough to keep the whole working design. That is why the
    // palette noche is still there below, although the saved design no longer has one.
    flow->setTaglineText(QStringLiteral("Nuevo"));
    ASSERT_EQ(await(std::move(resetting)).kind, Kind::Done);
    EXPECT_TRUE(business()["catalog_theme"].is_null());
    EXPECT_EQ(flow->theme().tagline, "Nuevo");
    EXPECT_EQ(flow->theme().palette, "noche");
    EXPECT_FALSE(flow->savedTheme().palette.has_value());
    EXPECT_TRUE(flow->dirty());

    // Without edits meanwhile the default design is taken whole, fields included.
    auto again = flow->reset();
    ASSERT_EQ(await(std::move(again)).kind, Kind::Done);
    EXPECT_EQ(flow->taglineText(), "");
    EXPECT_FALSE(flow->theme().palette.has_value());
    EXPECT_FALSE(flow->dirty());
}

TEST_F(CustomizeCatalogFlowTest, TheLocalCheckStopsASaveWithItsFirstMessage) {
    auto flow = openLoaded();
    // Two fields are changed before the save. The WhatsApp message lacks {pedido}, yet the outcome
    // speaks of the colour alone, as one message is reported at a time.
    flow->setAccentText(QStringLiteral("#12"));
    flow->setWaMessageText(QStringLiteral("Hola {negocio}"));
    const DesignOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_EQ(outcome.message, "Ese color no sirve. Usa el formato #0E8F6B.");
    EXPECT_EQ(flow->saveError(), outcome.message);
    EXPECT_EQ(calls("/rpc/set_catalog_theme"), 0);
    // A colour typed without # and in lower case is accepted and stored as #0E8F6B, the form the
    // saved designs use.
    flow->setAccentText(QStringLiteral("0e8f6b"));
    EXPECT_EQ(flow->theme().accent, "#0E8F6B");
    EXPECT_EQ(flow->saveError(), std::nullopt) << "an edit takes the banner away";
}

TEST_F(CustomizeCatalogFlowTest, AServerRefusalIsOneMessageNamingThePlace) {
    auto flow = openLoaded();
    // A gradient from white to black: no ink reads on both ends.
    flow->edit([](CatalogTheme& t) {
        t.profileBg = ZoneBg::gradient(QStringLiteral("#FFFFFF"), QStringLiteral("#000000"));
    });
    const DesignOutcome outcome = await(flow->save());
    // Failed, where the local check would give Invalid, shows that the design was sent and the
    // server turned it down.
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.message,
              "Con esos colores no se lee bien el texto sobre el fondo del perfil. Prueba colores más "
              "claros o más oscuros, o dos colores más parecidos.");
    EXPECT_EQ(flow->saveError(), outcome.message);
    EXPECT_FALSE(flow->isBusy());
    // The refused edit stays in the editor as an unsaved change, so it can be corrected and saved
    // again.
    EXPECT_TRUE(flow->dirty());
}

TEST_F(CustomizeCatalogFlowTest, ACoverIsUploadedToTheBrandFolderAndAHeavyOneIsRefused) {
    auto flow = openLoaded();
    // One byte over the limit is refused before any upload; exactly kMaxPhotoBytes, as picked
    // next, is accepted. photo() takes the next entry of picks, and its second argument is true
    // for the cover and false for the logo.
    picks->push_back(QByteArray(CustomizeCatalogFlow::kMaxPhotoBytes + 1, 'x'));
    DesignOutcome outcome = await(flow->photo(nullptr, true));
    EXPECT_EQ(outcome.kind, Kind::Invalid);
    EXPECT_EQ(outcome.message, "Esa foto pesa más de 1 MB. Elige otra o hazla con menos calidad.");
    EXPECT_TRUE(backend.objectPaths().empty());
    // No cover is set yet, so the picker is not offered removal.
    EXPECT_FALSE(*lastCanRemove);

    picks->push_back(QByteArray(CustomizeCatalogFlow::kMaxPhotoBytes, 'x'));
    outcome = await(flow->photo(nullptr, true));
    ASSERT_EQ(outcome.kind, Kind::Done);
    // The name is built from the time in milliseconds. The test clock does not move by itself, so
    // the exact path can be predicted here.
    const QString first = QStringLiteral("b-1/brand/portada-") +
                          QString::number(clock.now().toMSecsSinceEpoch()) + QStringLiteral(".jpg");
    ASSERT_EQ(backend.objectPaths(), (std::vector<QString>{first}));
    EXPECT_EQ(flow->theme().cover, client->storage().from().getPublicUrl(first));
    EXPECT_FALSE(flow->isUploading());

    // A second logo in the same millisecond is an object of its own.
    picks->push_back(QByteArray("jpeg-1"));
    picks->push_back(QByteArray("jpeg-2"));
    ASSERT_EQ(await(flow->photo(nullptr, false)).kind, Kind::Done);
    ASSERT_EQ(await(flow->photo(nullptr, false)).kind, Kind::Done);
    EXPECT_EQ(backend.objectPaths().size(), 3u);
    EXPECT_TRUE(*lastCanRemove) << "a logo is set, so it may be removed";

    // The stored design takes the uploaded address.
    ASSERT_EQ(await(flow->save()).kind, Kind::Done);
    EXPECT_EQ(business()["catalog_theme"]["cover_url"], sstr(*flow->theme().cover));

    // Removing asks nothing of the server.
    const int before = int(backend.requests().size());
    // An empty pick is the choice to remove the photo. It clears the address in the working design
    // and leaves the uploaded object where it is.
    picks->push_back(QByteArray());
    EXPECT_EQ(await(flow->photo(nullptr, true)).kind, Kind::Done);
    EXPECT_FALSE(flow->theme().cover.has_value());
    EXPECT_EQ(int(backend.requests().size()), before);
}

TEST_F(CustomizeCatalogFlowTest, AFailedUploadKeepsTheOldAddress) {
    auto flow = openLoaded();
    // The fault is bound to one exact path, so it hits only if the upload uses the present clock
    // time in its name. Moving the clock before the pick would let the upload succeed.
    backend.addFault(QStringLiteral("POST"),
                     QStringLiteral("/storage/v1/object/productos/b-1/brand/logo-") +
                         QString::number(clock.now().toMSecsSinceEpoch()) + QStringLiteral(".jpg"),
                     Fault::answer(500, Json{{"message", "no"}}));
    picks->push_back(QByteArray("jpeg"));
    const DesignOutcome outcome = await(flow->photo(nullptr, false));
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
    // The address may change only after the upload has succeeded, or the design would point to an
    // object that does not exist.
    EXPECT_FALSE(flow->theme().logo.has_value());
    // The uploading state has to end on failure too, not just on success.
    EXPECT_FALSE(flow->isUploading());
}

TEST_F(CustomizeCatalogFlowTest, TypedDescriptionBeforeTheStoredOneArrivesStays) {
    business()["settings"] = Json{{"catalog_description", "Guardada"}};
    // The editor shows as soon as the design arrives; the description is asked for then and has not come.
    auto flow = open();
    ASSERT_EQ(flow->content(), Content::Editor);
    ASSERT_EQ(flow->savedDescription(), "");
    flow->setDescriptionText(QStringLiteral("Mía"));
    // Keeps the pending work moving until the stored description arrives. It becomes the saved
    // text but must not replace what was typed, so "Mía" against "Guardada" leaves the flow dirty.
    ASSERT_TRUE(runUntil([&] {
        settle();
        return flow->savedDescription() == QStringLiteral("Guardada");
    }));
    EXPECT_EQ(flow->descriptionText(), "Mía");
    EXPECT_TRUE(flow->dirty());
}

TEST_F(CustomizeCatalogFlowTest, ThePreviewGetsTheServersInksOnlyForTheSavedAccentAndPalette) {
    business()["catalog_theme"] = Json{{"accent", "#FFD60A"}};
    auto flow = openLoaded();
    ASSERT_TRUE(flow->previewAccent());
    // The server worked out its inks for #FFD60A. With another accent they would show wrong
    // colours, so the preview gets none until the saved accent is chosen again; the values are
    // compared, not whether an edit took place.
    flow->chooseAccent(QStringLiteral("#0A6CFF"));
    EXPECT_FALSE(flow->previewAccent());
    flow->chooseAccent(QStringLiteral("#FFD60A"));
    EXPECT_TRUE(flow->previewAccent());
    flow->choosePalette(QStringLiteral("dulce"));
    EXPECT_FALSE(flow->previewAccent()) << "the palette removes the accent and differs from the saved one";
    EXPECT_EQ(flow->accentText(), "");
}

TEST_F(CustomizeCatalogFlowTest, LeavingNeedsNoQuestionUntilSomethingChanged) {
    auto flow = openLoaded();
    EXPECT_TRUE(flow->leavesFreely());
    // The working design takes the link without the spaces around it.
    flow->setSocialText(QStringLiteral("instagram"), QStringLiteral(" https://instagram.com/elsol "));
    EXPECT_EQ(flow->theme().social,
              (TextEntries{{QStringLiteral("instagram"), QStringLiteral("https://instagram.com/elsol")}}));
    EXPECT_FALSE(flow->leavesFreely());
    // Marks the decision to leave as made: leaving is then free although the change is still
    // unsaved.
    flow->setLeaving();
    EXPECT_TRUE(flow->leavesFreely());
    // A blank text removes the entry from the list instead of storing an empty link.
    flow->setSocialText(QStringLiteral("instagram"), QStringLiteral("   "));
    EXPECT_TRUE(flow->theme().social.isEmpty());
}

} // namespace
} // namespace verallo
