#include "../data/design_fixture.h"

#include "app/ui/combo_field.h"
#include "app/ui/empty_state.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "features/catalog_design/ui/catalog_preview.h"
#include "features/catalog_design/ui/content_sections.h"
#include "features/catalog_design/ui/customize_catalog_screen.h"
#include "features/catalog_design/ui/design_parts.h"
#include "features/catalog_design/ui/look_sections.h"
#include "features/catalog_design/ui/products_section.h"
#include "support/test_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

namespace verallo {
namespace {

using Content = CustomizeCatalogFlow::Content;
using test::await;

class CustomizeCatalogScreenTest : public test::DesignTest, protected test::TestWindow {
protected:
    ScopedReduceMotion still{true};

    void SetUp() override {
        DesignTest::SetUp();
        openWindow({1100, 1400});
        // The fields take the keys only in the active window.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        followContainer(container.get());
    }
    void TearDown() override {
        closeWindow();
        DesignTest::TearDown();
    }

    CustomizeCatalogScreen* open() {
        followContainer(container.get());
        auto* screen = show(new CustomizeCatalogScreen(*container));
        EXPECT_TRUE(until([&] {
            const Content content = screen->flow()->content();
            return content != Content::Checking && content != Content::Loading;
        }));
        return screen;
    }

    CustomizeCatalogScreen* openEditor() {
        CustomizeCatalogScreen* screen = open();
        EXPECT_EQ(screen->flow()->content(), Content::Editor);
        EXPECT_TRUE(until([&] { return screen->body() != nullptr; }));
        return screen;
    }
};

TEST_F(CustomizeCatalogScreenTest, ASellerSeesOnlyWhoMayChangeTheDesign) {
    useRole("seller");
    CustomizeCatalogScreen* screen = open();
    EXPECT_EQ(screen->pages()->currentWidget(), screen->denied());
    EXPECT_EQ(screen->denied()->message(),
              "Solo el dueño o administrador puede cambiar cómo se ve el catálogo.");
    EXPECT_EQ(screen->body(), nullptr) << "nothing of the editor is made";
    EXPECT_FALSE(screen->barSave()->isVisible());
}

TEST_F(CustomizeCatalogScreenTest, TheFormBesideThePreviewFrom760Wide) {
    CustomizeCatalogScreen* screen = openEditor();
    DesignBody* body = screen->body();
    body->resize(760, 900);
    EXPECT_TRUE(body->isWide());
    EXPECT_EQ(body->previewScroll()->geometry(), QRect(360, 0, 400, 900));
    EXPECT_EQ(body->formScroll()->geometry().width(), 360);
    EXPECT_FALSE(body->previewHeading()->isHidden());

    body->resize(759, 900);
    EXPECT_FALSE(body->isWide());
    EXPECT_EQ(body->previewScroll()->geometry().top(), 0);
    EXPECT_EQ(body->previewScroll()->geometry().width(), 759);
    const int previewHeight = body->previewScroll()->height();
    EXPECT_GT(previewHeight, 0);
    EXPECT_EQ(body->formScroll()->geometry().top(), previewHeight);

    body->setKeyboardUp(true);
    EXPECT_EQ(body->formScroll()->geometry().top(), 0) << "the preview folds away while the keyboard is up";
    EXPECT_TRUE(body->previewScroll()->isHidden());
    body->setKeyboardUp(false);
    EXPECT_EQ(body->formScroll()->geometry().top(), previewHeight);
}

TEST_F(CustomizeCatalogScreenTest, APresetTakesTheOwnColourAwayAndTheFieldNormalises) {
    business()["catalog_theme"] = Json{{"accent", "#C92A2A"}, {"mode", "dark"}, {"profile_color", "#FDE2E4"}};
    CustomizeCatalogScreen* screen = openEditor();
    PaletteSection* palette = screen->palette();
    EXPECT_FALSE(palette->isOpen()) << "folded when the editor opens";
    EXPECT_EQ(palette->subtitle(), "Clásico · #C92A2A");
    click(palette->header());
    ASSERT_TRUE(palette->isOpen());
    ASSERT_EQ(palette->tiles().size(), 6);
    EXPECT_EQ(palette->accentField()->text(), "#C92A2A");

    click(palette->tiles()[2]);
    EXPECT_EQ(screen->flow()->theme().palette, "natural");
    EXPECT_FALSE(screen->flow()->theme().accent.has_value());
    EXPECT_EQ(palette->accentField()->text(), "");
    EXPECT_EQ(screen->flow()->theme().mode, "dark");
    EXPECT_EQ(screen->flow()->theme().profileBg, ZoneBg::solid(QStringLiteral("#FDE2E4")));
    EXPECT_TRUE(palette->tiles()[2]->isChosen());
    EXPECT_FALSE(palette->paletteButton()->isVisible());

    QTest::keyClicks(palette->accentField(), QStringLiteral("0e8f6b"));
    EXPECT_EQ(screen->flow()->theme().accent, "#0E8F6B");
    EXPECT_EQ(palette->accentField()->text(), "0e8f6b") << "the field keeps what was typed";
    EXPECT_TRUE(palette->accentDots()[1]->isChosen());
    EXPECT_TRUE(palette->paletteButton()->isVisible());

    palette->accentField()->clear();
    QTest::keyClicks(palette->accentField(), QStringLiteral("#12"));
    EXPECT_EQ(screen->flow()->theme().accent, "#12");
    EXPECT_EQ(palette->accentError()->text(), "Ese color no sirve. Usa el formato #0E8F6B.");
    EXPECT_EQ(palette->note(), "");
    EXPECT_TRUE(palette->subtitle().endsWith(QStringLiteral(" · #12")));

    click(palette->paletteButton());
    EXPECT_FALSE(screen->flow()->theme().accent.has_value());
    EXPECT_EQ(palette->accentField()->text(), "");
}

TEST_F(CustomizeCatalogScreenTest, AZoneKeepsItsColoursAcrossKinds) {
    business()["catalog_theme"] = Json{{"profile_gradient", {{"from", "#DFE7FD"}, {"to", "#1C1C1E"}}}};
    CustomizeCatalogScreen* screen = openEditor();
    click(screen->palette()->header());
    ZoneEditor* zone = screen->palette()->profileZone();
    zone->kindChoice()->segment(1)->click();
    EXPECT_EQ(screen->flow()->theme().profileBg, ZoneBg::solid(QStringLiteral("#DFE7FD")));
    zone->kindChoice()->segment(2)->click();
    EXPECT_EQ(screen->flow()->theme().profileBg,
              ZoneBg::gradient(QStringLiteral("#DFE7FD"), QStringLiteral("#F0EFEB")));
    zone->swatches(QStringLiteral("to"))[12]->click();
    EXPECT_EQ(screen->flow()->theme().profileBg->to(), "#1C1C1E");
    EXPECT_TRUE(zone->swatches(QStringLiteral("to"))[12]->isChosen());
    zone->kindChoice()->segment(0)->click();
    EXPECT_FALSE(screen->flow()->theme().profileBg.has_value());
    ZoneEditor* products = screen->palette()->productsZone();
    products->kindChoice()->segment(2)->click();
    EXPECT_EQ(screen->flow()->theme().productsBg,
              ZoneBg::gradient(QStringLiteral("#FFF4E0"), QStringLiteral("#F0EFEB")));
}

TEST_F(CustomizeCatalogScreenTest, HoursFromTheSwitchAndAMalformedTimeStartsTheDefault) {
    business()["catalog_theme"] =
        Json{{"hours", {{"mon", {{"open", "9:00"}, {"close", "medianoche"}}}, {"tue", nullptr}}}};
    CustomizeCatalogScreen* screen = openEditor();
    HoursSection* hours = screen->hours();
    EXPECT_TRUE(hours->showSwitch()->isChecked());
    EXPECT_EQ(hours->errorLine()->text(), "Lunes: escribe las horas como 09:00.");

    // A stored time the picker cannot show opens it at the usual time instead of failing.
    click(hours->timeButton(0, false));
    ComboField* hour = nullptr;
    ASSERT_TRUE(until([&] {
        for (SoftDialog* dialog : dialogs())
            if ((hour = dialog->findChild<ComboField*>(QStringLiteral("hour"))))
                return true;
        return false;
    }));
    EXPECT_EQ(hour->currentData().toInt(), 18);
    hour->setCurrentIndex(0);
    dialogs().back()->findChild<ComboField*>(QStringLiteral("minute"))->setCurrentIndex(0);
    ASSERT_TRUE(answer("accept"));
    ASSERT_TRUE(until([&] { return dialogs().isEmpty(); }));
    EXPECT_EQ(screen->flow()->theme().hours->at(0)->close, "24:00") << "closing at midnight";
    EXPECT_EQ(hours->timeButton(0, false)->text(), "24:00");

    // Closing a day and opening it again gives it the usual hours.
    hours->closedSwitch(0)->click();
    EXPECT_FALSE(screen->flow()->theme().hours->at(0).has_value());
    hours->closedSwitch(0)->click();
    EXPECT_EQ(screen->flow()->theme().hours->at(0),
              (DayHours{QStringLiteral("09:00"), QStringLiteral("18:00")}));

    hours->showSwitch()->click();
    EXPECT_FALSE(screen->flow()->theme().hours.has_value());
    EXPECT_FALSE(hours->dayRow(0)->isVisibleTo(screen));
    hours->showSwitch()->click();
    for (const std::optional<DayHours>& day : *screen->flow()->theme().hours)
        EXPECT_EQ(day, (DayHours{QStringLiteral("09:00"), QStringLiteral("18:00")}));
}

TEST_F(CustomizeCatalogScreenTest, PlaceholdersGoAtTheEndAtTheCursorOrOverTheSelection) {
    CustomizeCatalogScreen* screen = openEditor();
    MessageSection* message = screen->message();
    EXPECT_EQ(message->example()->text(), "Si lo dejas vacío, se usa el mensaje de siempre.");
    message->messageField()->setPlainText(QStringLiteral("Hola {negocio}"));
    message->messageField()->moveCursor(QTextCursor::Start);
    click(message->placeholderChip(1));
    EXPECT_EQ(message->messageField()->toPlainText(), "Hola {negocio}{pedido}")
        << "never focused: at the end";

    message->messageField()->setFocus();
    QTextCursor cursor = message->messageField()->textCursor();
    cursor.setPosition(5);
    message->messageField()->setTextCursor(cursor);
    click(message->placeholderChip(2));
    EXPECT_EQ(message->messageField()->toPlainText(), "Hola {total}{negocio}{pedido}");
    EXPECT_EQ(message->messageField()->textCursor().position(), 12);

    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    message->messageField()->setTextCursor(cursor);
    click(message->placeholderChip(0));
    EXPECT_EQ(screen->flow()->theme().waMessage, "{negocio} {total}{negocio}{pedido}");
    EXPECT_EQ(message->example()->text(),
              "Así les llegará a tus clientes:\nBodega El Sol 1 500 CUPBodega El Sol2 x "
              "Producto de ejemplo");
    EXPECT_TRUE(message->messageError()->isHidden());
}

TEST_F(CustomizeCatalogScreenTest, SavingFromTheFormCelebratesAndTheBarButtonFollowsChanges) {
    CustomizeCatalogScreen* screen = openEditor();
    EXPECT_FALSE(screen->barSave()->isVisible());
    EXPECT_FALSE(screen->saveButton()->isEnabledButton());
    QTest::keyClicks(screen->texts()->taglineField(), QStringLiteral("Lo fresco del barrio"));
    EXPECT_TRUE(screen->barSave()->isVisible());
    EXPECT_TRUE(screen->preview()->texts().contains(QStringLiteral("Lo fresco del barrio")));
    click(screen->saveButton());
    EXPECT_TRUE(barSays(QStringLiteral("Guardado. Tus clientes lo verán en unos 15 segundos.")));
    EXPECT_EQ(business()["catalog_theme"]["tagline"], "Lo fresco del barrio");
    EXPECT_TRUE(until([&] { return !screen->barSave()->isVisible(); }));

    // A refusal of the local check stands above the button until the next edit.
    clock.advance(std::chrono::seconds(10));
    QTest::keyClicks(screen->texts()->taglineField(), QStringLiteral(" <3"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("errorLine"))->isVisible(), true);
    click(screen->barSave());
    EXPECT_TRUE(barSays(QStringLiteral("El eslogan no puede llevar los signos < o >.")));
    EXPECT_TRUE(screen->errorBanner()->isVisible());
    QTest::keyClick(screen->texts()->taglineField(), Qt::Key_Backspace);
    EXPECT_FALSE(screen->errorBanner()->isVisible());
}

TEST_F(CustomizeCatalogScreenTest, FeaturedProductsByPickerAndByKeyboard) {
    addProduct(QStringLiteral("p-1"), QStringLiteral("Arroz"), "100", "9");
    addProduct(QStringLiteral("p-2"), QStringLiteral("Café"), "800", "2");
    addProduct(QStringLiteral("p-3"), QStringLiteral("Jabón"), "50", "9");
    backend.table(QStringLiteral("categories")) =
        Json::array({Json{{"id", "c-1"}, {"business_id", "b-1"}, {"name", "b"}},
                     Json{{"id", "c-2"}, {"business_id", "b-1"}, {"name", "A"}},
                     Json{{"id", "c-3"}, {"business_id", "b-1"}, {"name", "a"}}});
    business()["catalog_theme"] = Json{{"featured", {"p-1", "p-2", "gone"}}};
    CustomizeCatalogScreen* screen = openEditor();
    ProductsSection* products = screen->products();
    ASSERT_TRUE(
        until([&] { return screen->flow()->visible().size() == 3 && screen->flow()->categoriesKnown(); }));
    EXPECT_EQ(products->featuredList()->keys(), (QStringList{"p-1", "p-2", "gone"}));
    EXPECT_TRUE(products->categorySection()->isVisible());
    EXPECT_EQ(products->categoryList()->keys(), (QStringList{"A", "a", "b"}));

    // By keyboard: Tab goes from a row's handle to its remove button, then to the next row; Alt+Down moves
    // the row and the keys go with it.
    QWidget* handle = products->featuredList()->handle(0);
    handle->setFocus();
    ASSERT_TRUE(handle->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "removeFeatured");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), products->featuredList()->handle(1));
    products->featuredList()->handle(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(screen->flow()->theme().featured, (QStringList{"p-2", "p-1", "gone"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(screen->flow()->theme().featured, (QStringList{"p-2", "gone", "p-1"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(screen->flow()->theme().featured, (QStringList{"p-2", "p-1", "gone"}));

    click(products->featureButton());
    QPushButton* row = nullptr;
    ASSERT_TRUE(until([&] {
        for (SoftDialog* dialog : dialogs())
            if ((row = dialog->findChild<QPushButton*>(QStringLiteral("pick:p-3"))))
                return true;
        return false;
    }));
    EXPECT_EQ(dialogs().back()->findChild<QPushButton*>(QStringLiteral("pick:p-1")), nullptr);
    click(row);
    ASSERT_TRUE(until([&] { return dialogs().isEmpty(); }));
    EXPECT_EQ(screen->flow()->theme().featured, (QStringList{"p-2", "p-1", "gone", "p-3"}));
    // The preview shows the visible ones in that order.
    EXPECT_EQ(screen->flow()->previewItems().first().name, "Café");

    click(products->categoryList()->handle(2));
    QTest::keyClick(products->categoryList()->handle(2), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(screen->flow()->theme().categoryOrder, (QStringList{"A", "b", "a"}));
    EXPECT_TRUE(products->alphabeticalButton()->isVisible());
    click(products->alphabeticalButton());
    EXPECT_TRUE(screen->flow()->theme().categoryOrder.isEmpty());
    EXPECT_FALSE(products->alphabeticalButton()->isVisible());
}

TEST_F(CustomizeCatalogScreenTest, LeavingWithChangesAsksFirst) {
    CustomizeCatalogScreen* screen = openEditor();
    EXPECT_TRUE(await(screen->confirmLeave()));
    QTest::keyClicks(screen->texts()->announcementField(), QStringLiteral("Hoy envio gratis"));
    auto leaving = screen->confirmLeave();
    ASSERT_TRUE(answer("decline"));
    EXPECT_FALSE(await(std::move(leaving)));
    EXPECT_EQ(screen->flow()->theme().announcement, "Hoy envio gratis") << "the changes stay";
    auto again = screen->confirmLeave();
    ASSERT_TRUE(answer("confirm"));
    EXPECT_TRUE(await(std::move(again)));
    EXPECT_TRUE(screen->flow()->leavesFreely());
}

} // namespace
} // namespace verallo
