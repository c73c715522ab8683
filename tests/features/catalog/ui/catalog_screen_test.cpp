/*
 * Drives the catalogue settings screen against the test backend and checks what the user sees and
 * what the server ends up with. A test first shapes the shop's row or adds a fault, then calls
 * open(), which waits for the load to end, so whatever the load must find has to be in place
 * before that call. After that the test types and clicks on the real widgets and reads the result
 * from the screen, the message bar, the backend's row or its count of requests.
 */
#include "catalog_ui_fixture.h"

#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/config/env.h"
#include "features/catalog/data/catalog_settings.h"
#include "features/catalog/data/catalog_settings_flow.h"
#include "features/catalog/ui/catalog_row.h"
#include "features/catalog/ui/catalog_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace verallo {
namespace {

class CatalogScreenTest : public test::CatalogUiTest {
protected:
    // Waits only for the flow to leave Loading, so it also returns when the load ended in Error.
    // After a timeout the failure is recorded and the screen is returned all the same.
    CatalogScreen* open() {
        auto* screen = show(new CatalogScreen(*container));
        EXPECT_TRUE(
            until([&] { return screen->flow()->content() != CatalogSettingsFlow::Content::Loading; }));
        return screen;
    }

    // Writes to the backend's own row, so call it before open(), whose load has to find it there.
    void publishAs(const char* slug) {
        business()["catalog_enabled"] = true;
        business()["catalog_slug"] = slug;
    }
};

TEST_F(CatalogScreenTest, AFirstPublicationOffersALinkNameAndShowsTheLinkOnceSaved) {
    CatalogScreen* screen = open();
    // No slug is set here: the offered text is the fixture's shop name, "Bodega El Sol", in lower
    // case with hyphens for the blanks.
    EXPECT_EQ(screen->slugField()->text(), "bodega-el-sol");
    EXPECT_EQ(screen->statusCard()->title()->text(), "Catálogo sin publicar");
    EXPECT_FALSE(screen->statusCard()->link()->isVisible());
    EXPECT_EQ(screen->saveButton()->spec().label, "Publicar catálogo");
    EXPECT_FALSE(screen->unpublishButton()->isVisible());
    EXPECT_FALSE(screen->moderationBanner()->isVisible());

    QTest::keyClicks(screen->phoneField(), QStringLiteral("+53 5123 4567"));
    click(screen->saveButton());
    EXPECT_TRUE(barSays(QStringLiteral("Catálogo publicado")));
    // The offered name was never touched, so the save has to send it as it stood, next to the
    // typed phone.
    EXPECT_EQ(business()["catalog_slug"], "bodega-el-sol");
    EXPECT_EQ(business()["catalog_phone"], "+53 5123 4567");
    EXPECT_EQ(screen->statusCard()->title()->text(), "Tu catálogo está publicado");
    EXPECT_TRUE(screen->statusCard()->link()->isVisible());
    EXPECT_EQ(screen->statusCard()->link()->text(), catalogUrl(QStringLiteral("bodega-el-sol")));
    EXPECT_EQ(screen->saveButton()->spec().label, "Guardar cambios");
    EXPECT_TRUE(screen->unpublishButton()->isVisible());

    clock.advance(std::chrono::seconds(10));
    click(screen->unpublishButton());
    EXPECT_TRUE(barSays(QStringLiteral("Catálogo desactivado: el enlace ya no muestra nada")));
    EXPECT_EQ(screen->statusCard()->title()->text(), "Catálogo sin publicar");
    EXPECT_EQ(screen->slugField()->text(), "bodega-el-sol") << "the name waits for the next publication";
}

TEST_F(CatalogScreenTest, ARefusedFieldIsToldAndNothingIsSent) {
    CatalogScreen* screen = open();
    // The field opens with an offered name. Without clearing it, the keys would join that name, as
    // in "bodega-el-sol-mal", and the leading hyphen would be lost.
    screen->slugField()->clear();
    QTest::keyClicks(screen->slugField(), QStringLiteral("-mal"));
    click(screen->saveButton());
    EXPECT_TRUE(barSays(CatalogSettingsFlow::kSlugRefused));
    EXPECT_FALSE(bar()->isError());
    // The count shows that the name is refused before a request goes out, not by the server's
    // answer.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog")), 0);
}

TEST_F(CatalogScreenTest, TheLinkIsCopiedAndSharedWithTheShopsName) {
    publishAs("el-sol");
    CatalogScreen* screen = open();
    const QString link = catalogUrl(QStringLiteral("el-sol"));
    click(screen->statusCard()->copyButton());
    // Comparing the whole list also catches a link that is copied twice.
    EXPECT_EQ(shared->copied, QStringList{link});
    EXPECT_TRUE(barSays(QStringLiteral("Enlace copiado")));
    clock.advance(std::chrono::seconds(10));

    click(screen->statusCard()->shareButton());
    QPlainTextEdit* preview = nullptr;
    // The sheet is looked up again on each try, since neither it nor its preview need exist right
    // after the click.
    ASSERT_TRUE(until([&] {
        auto* sheet = window->findChild<TextShareSheet*>();
        preview = sheet ? sheet->preview() : nullptr;
        return preview != nullptr;
    }));
    EXPECT_EQ(preview->toPlainText(), QStringLiteral("Mira nuestro catálogo de Bodega El Sol:\n") + link);
}

TEST_F(CatalogScreenTest, TheModeratorsNoteIsShownAsWrittenWhateverThePublication) {
    business()["moderation_status"] = "hidden";
    // The tags are there on purpose: a label that read them as rich text would drop them and show
    // bold words instead.
    business()["moderation_note"] = "<b>Fotos</b> que no son de productos";
    CatalogScreen* screen = open();
    ASSERT_TRUE(screen->moderationBanner()->isVisible());
    EXPECT_EQ(screen->moderationText()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(screen->moderationText()->text().contains(
        QStringLiteral("\n<b>Fotos</b> que no son de productos\n")));
    EXPECT_TRUE(screen->moderationText()->text().endsWith(Env::supportEmail() + QLatin1Char('.')));
}

TEST_F(CatalogScreenTest, WithoutTheServerOnlyTheFailureShows) {
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"), Fault::answer(503));
    CatalogScreen* screen = open();
    ASSERT_EQ(screen->flow()->content(), CatalogSettingsFlow::Content::Error);
    EXPECT_TRUE(screen->failure()->isVisible());
    EXPECT_TRUE(screen->failure()->message().endsWith(
        QStringLiteral("\nPara arreglar tu catálogo necesitas internet.")));
    EXPECT_FALSE(screen->saveButton()->isVisible());
}

TEST_F(CatalogScreenTest, TabGoesThroughTheFormAsItIsDrawn) {
    // Published, so that the unpublish button is visible and can take the focus after the last
    // step.
    publishAs("el-sol");
    CatalogScreen* screen = open();
    screen->designRow()->setFocus();
    QList<QWidget*> visited;
    // Each pass notes the focused widget and then presses Tab, so seven passes list seven widgets
    // and leave the focus on an eighth, the unpublish button.
    for (int i = 0; i < 7; ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QList<QWidget*>{screen->designRow(), screen->deliveryRow(), screen->productsRow(),
                                        screen->slugField(), screen->phoneField(), screen->noteField(),
                                        screen->saveButton()}));
    EXPECT_EQ(QApplication::focusWidget(), screen->unpublishButton());
    for (QLineEdit* field : {screen->slugField(), screen->phoneField(), screen->noteField()})
        EXPECT_FALSE(field->accessibleName().isEmpty());
}

} // namespace
} // namespace verallo
