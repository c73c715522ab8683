/*
 * Drives the help screen inside the real router: its lists, search, support card, topic sheets and
 * keyboard path. The fixture opens the help above /mas, and its small helpers look up the current
 * screen, sheet and message anew on each call, so a test can wait for one to appear or go. Links
 * and copied texts are not sent out but read back from shared. The counts and titles depend on the
 * role, seller or admin, given to openHelp.
 */
#include "features/tour/tour_fixture.h"

#include "app/messages/message_bar.h"
#include "app/state/intro_store.h"
#include "app/ui/empty_state.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "core/config/env.h"
#include "features/help/ui/help_row.h"
#include "features/help/ui/help_screen.h"
#include "features/help/ui/help_topic_sheet.h"
#include "features/help/ui/step_rows.h"

#include <QLineEdit>
#include <QUrlQuery>

using namespace verallo;
using namespace verallo::test;

namespace {

class HelpScreenTest : public TourTest {
protected:
    // Goes to /mas first and opens the help from there, so there is a screen below it to return
    // to.
    HelpScreen* openHelp(const char* role, QSize size = {1280, 800}) {
        openAt(role, size, QStringLiteral("/mas"));
        openLocation(*container, QStringLiteral("/mas/ayuda"));
        EXPECT_TRUE(waitFor([&] { return help() != nullptr; }));
        settle();
        return help();
    }
    // Gives null while another screen is current, which lets waitFor use it as a condition.
    HelpScreen* help() const { return qobject_cast<HelpScreen*>(router().currentScreen()); }

    // Replaces the whole text at once, then settles so that the rows are read after the list has
    // followed. Ask the screen for its rows again after each search.
    void search(const char* text) {
        help()->searchField()->lineEdit()->setText(QString::fromUtf8(text));
        settle();
    }

    static QStringList titles(const QList<HelpRow*>& rows) {
        QStringList names;
        for (const HelpRow* row : rows)
            names << row->title();
        return names;
    }

    // Looks below the router, where the help's dialogs are attached, and gives null when none is
    // open.
    SoftDialog* openDialog() const { return router().findChild<SoftDialog*>(); }
    HelpTopicSheet* sheet() const { return router().findChild<HelpTopicSheet*>(); }

    // Gives an empty text both when there is no message bar and when it shows nothing.
    QString barText() {
        MessageBarManager* bars = MessageBarManager::forContext(help());
        return bars && bars->current() ? bars->current()->text() : QString();
    }
};

TEST_F(HelpScreenTest, ASellerSeesTheStartRowsAndTwentyOneTopicsBySection) {
    HelpScreen* screen = openHelp("seller");
    EXPECT_EQ(titles(screen->startRows()), QStringList({"Ver el tour otra vez", "¿Qué quieres hacer?",
                                                        "Ver tutorial", "Lo nuevo para ti"}));
    EXPECT_EQ(screen->topicRows().size(), 21);
    // Equipo is missing: none of its topics is open to a seller, and a section without topics gets
    // no heading.
    EXPECT_EQ(screen->shownSections(), QStringList({"Vender", "Inventario", "Dinero", "Negocio", "Cuenta"}));
    EXPECT_EQ(screen->emptyState(), nullptr);
    // The search field has the keys as the screen opens.
    EXPECT_EQ(screen->window()->focusWidget(), screen->searchField()->lineEdit());
}

TEST_F(HelpScreenTest, ASearchHidesTheStartRowsAndListsOnlyTheMatchingTopics) {
    HelpScreen* screen = openHelp("admin");
    EXPECT_EQ(screen->topicRows().size(), 43);
    search("Caja");
    EXPECT_TRUE(screen->startRows().isEmpty());
    // Titles such as Hacer una venta do not contain the word, so the search covers more than the
    // title. The order is that of the topics, not of how well they match.
    EXPECT_EQ(titles(screen->topicRows()),
              QStringList({"Hacer una venta", "Crear un producto", "Exigir turno a los vendedores",
                           "Iniciar el turno", "Anotar un gasto de la caja", "Cuadrar y cerrar el turno"}));
    EXPECT_EQ(screen->shownSections(), QStringList({"Vender", "Inventario", "Equipo", "Dinero"}));

    // Blanks count as no query: the four start rows and all 43 topics come back.
    search("   ");
    EXPECT_EQ(screen->startRows().size(), 4);
    EXPECT_EQ(screen->topicRows().size(), 43);
}

TEST_F(HelpScreenTest, NothingFoundShowsThePlaceholderAndTheSupportCardOnly) {
    HelpScreen* screen = openHelp("admin");
    search("zzz");
    ASSERT_NE(screen->emptyState(), nullptr);
    EXPECT_EQ(screen->emptyState()->message(),
              QStringLiteral("No encontramos ese tema.\nPrueba con otra palabra o escríbenos abajo."));
    EXPECT_TRUE(screen->topicRows().isEmpty());
    EXPECT_TRUE(screen->shownSections().isEmpty());
    EXPECT_TRUE(screen->startRows().isEmpty());
    // The support card must stay, as the message above sends the user down to it.
    EXPECT_TRUE(screen->supportCard()->isVisible());
}

TEST_F(HelpScreenTest, TheSupportCardCopiesTheAddressAndOpensOnlyWebAndMailLinks) {
    HelpScreen* screen = openHelp("seller");
    EXPECT_EQ(screen->emailButton()->text(), Env::supportEmail());
    // The address button only copies, so it adds nothing to the links counted below.
    tap(screen->emailButton());
    EXPECT_EQ(shared->copied, QStringList{Env::supportEmail()});
    EXPECT_EQ(barText(), QStringLiteral("Correo copiado. Pégalo en tu app de correo."));

    EXPECT_EQ(screen->whatsAppButton()->text(), QStringLiteral("WhatsApp: ") + Env::supportWhatsApp());
    // The tour finds this button by name, so the name must stay tied to it.
    EXPECT_EQ(TourTarget::target(QStringLiteral("help.whatsapp")), screen->whatsAppButton());
    tap(screen->whatsAppButton());
    tap(screen->instagramButton());
    tap(screen->facebookButton());
    tap(screen->problemButton());
    ASSERT_EQ(shared->links.size(), 4);
    // A wa.me link takes the number as digits alone, while the button shows it as configured, with
    // whatever signs it has.
    QString digits = Env::supportWhatsApp();
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_EQ(shared->links[0], QUrl(QStringLiteral("https://wa.me/") + digits));
    EXPECT_EQ(shared->links[1], QUrl(Env::supportInstagramUrl()));
    EXPECT_EQ(shared->links[2], QUrl(Env::supportFacebookUrl()));
    EXPECT_EQ(shared->links[3].scheme(), QStringLiteral("mailto"));
    // The body is percent-encoded inside the link and must be decoded before its text can be
    // compared.
    EXPECT_TRUE(QUrlQuery(shared->links[3])
                    .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .contains(QStringLiteral("Pantalla: /mas/ayuda")));
}

TEST_F(HelpScreenTest, ATopicRowOpensItsSheetAndItsPlaceOpensAboveTheHelp) {
    HelpScreen* screen = openHelp("seller");
    search("cobrar una venta fiada");
    // All words of the query must match, which leaves one topic out of the seller's 21.
    ASSERT_EQ(screen->topicRows().size(), 1);
    tap(screen->topicRows().first());
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->topicId(), QStringLiteral("cobrar-fiado"));
    ASSERT_NE(sheet()->goButton(), nullptr);
    EXPECT_EQ(sheet()->goButton()->spec().label, QStringLiteral("Llévame ahí"));
    tap(sheet()->goButton());
    // The place opens above the help and the sheet closes by itself, so a single pop leads back to
    // the help and not to the sheet.
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/mas/por-cobrar"); }));
    EXPECT_TRUE(waitFor([&] { return sheet() == nullptr; }));
    router().pop();
    EXPECT_TRUE(waitFor([&] { return help() != nullptr; }));
}

// A topic, its number of steps and whether it has a place to go to. Without a place the sheet has
// no go button at all.
struct SheetCase {
    const char* id;
    qsizetype steps;
    bool place;
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// Test base beside the one from the fixture.
class HelpSheetTest : public HelpScreenTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(HelpSheetTest, ShowsTheStepsAndTheWayThereOfAnyTopicWhateverTheRole) {
    openHelp("seller");
    // Opens the sheet by id and not through a row, so the filter by role plays no part.
    ASSERT_NE(openHelpTopicSheet(help(), *container, QString::fromLatin1(GetParam().id)), nullptr);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->findChild<StepRows*>()->steps().size(), GetParam().steps);
    EXPECT_EQ(sheet()->goButton() != nullptr, GetParam().place);
    EXPECT_EQ(sheet()->problemButton()->text(), QStringLiteral("Tengo un problema aquí"));
    // The sheet leaves a part of the window uncovered.
    EXPECT_LE(openDialog()->content()->height(), int(router().height() * 0.85) + 1);
}

INSTANTIATE_TEST_SUITE_P(Topics, HelpSheetTest,
                         ::testing::Values(SheetCase{"imprimir", 6, false}, SheetCase{"invitar", 4, true},
                                           SheetCase{"soporte", 5, true}),
                         [](const auto& info) {
                             // Test names may not contain hyphens, which topic ids often do.
                             std::string name = info.param.id;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_F(HelpScreenTest, AnUnknownTopicOpensNothing) {
    openHelp("admin");
    // The null result alone would not show that an empty dialog was left behind, so that is
    // checked as well.
    EXPECT_EQ(openHelpTopicSheet(help(), *container, QStringLiteral("no-existe")), nullptr);
    settle();
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(HelpScreenTest, TheSheetsProblemReportNamesTheScreenBehindIt) {
    openHelp("admin");
    openHelpTopicSheet(help(), *container, QStringLiteral("imprimir"));
    settle();
    ASSERT_NE(sheet(), nullptr);
    tap(sheet()->problemButton());
    ASSERT_EQ(shared->links.size(), 1);
    const QString body =
        QUrlQuery(shared->links[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith(QStringLiteral("Negocio: Bodega"))) << body.toStdString();
    // The sheet is not a location of its own, so the report names the route of the screen under
    // it.
    EXPECT_TRUE(body.contains(QStringLiteral("Pantalla: /mas/ayuda")));
}

TEST_F(HelpScreenTest, AScreensIntroOpensItsTopic) {
    openAt("admin", {1280, 800});
    // This page stands outside the router, so its sheet is looked up below the page; sheet() would
    // not find it.
    QWidget page;
    page.resize(600, 700);
    auto* intro = new ScreenIntro(QStringLiteral("prueba"), VrIcons::help, QStringLiteral("Prueba"),
                                  QStringLiteral("Para qué sirve."), QStringLiteral("vender"), &page);
    bindScreenIntro(intro, *container);
    page.show();
    // Sends the signal directly. The intro must already be bound, or nothing would answer it.
    emit intro->helpTopicRequested(QStringLiteral("vender"));
    settle();
    auto* shown = page.findChild<HelpTopicSheet*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->topicId(), QStringLiteral("vender"));
}

} // namespace

namespace {

TEST_F(HelpScreenTest, TheKeyboardAloneFindsATopicAndOpensAndClosesItsSheet) {
    HelpScreen* screen = openHelp("seller");
    QWidget* window = screen->window();
    ASSERT_EQ(window->focusWidget(), screen->searchField()->lineEdit());
    // Tab goes from the search down the page: the first row of "Empieza aquí" comes next.
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), screen->startRows().first());

    screen->searchField()->lineEdit()->setFocus();
    QTest::keyClicks(screen->searchField()->lineEdit(), QStringLiteral("impresora"));
    settle();
    ASSERT_EQ(screen->topicRows().size(), 1);
    // The field's own clear button, then the row found.
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), static_cast<QWidget*>(screen->searchField()->clearButton()));
    QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), screen->topicRows().first());
    // Keys go to whatever has the focus at that moment, so the widget is asked for anew before
    // each one.
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->topicId(), QStringLiteral("imprimir"));
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return sheet() == nullptr; }));
    // Closing gives the focus back to the row that opened the sheet, so the user can go on from
    // there.
    EXPECT_EQ(window->focusWidget(), screen->topicRows().first());
}

} // namespace
