/*
 * Drives the delivery screen as a user would: switches, address, zones, search, price dialog,
 * saving and leaving. A test puts the server's configuration in place with store(), opens the
 * screen and then compares three things that can differ: what the widgets show, what the flow
 * holds as its working copy and what the server has stored. Edits stay in the working copy until a
 * save sends them, which is why several tests also check that no save request was made. Rows and
 * dialogs come and go with the edits, so helpers look them up when they are needed.
 */
#include "../delivery_fixture.h"

#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/search_field.h"
#include "app/ui/text_block.h"
#include "features/catalog/ui/delivery_screen.h"
#include "features/catalog/ui/price_dialog.h"
#include "features/catalog/ui/zone_list.h"
#include "features/features.h"
#include "support/pick_in_list.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace verallo {
namespace {

using test::zone;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

class DeliveryScreenTest : public test::DeliveryTest {
protected:
    // Both switches are on, so every part of the form shows. Matanzas stands before La Habana here
    // while the screen shows La Habana first, which lets the tests tell the stored order from the
    // order of the cards.
    const DeliveryConfig kStored{true,
                                 true,
                                 u("Calle 23 #456, Vedado"),
                                 {zone("Matanzas", "Cárdenas", "900"), zone("La Habana", "Playa", "1500.5"),
                                  zone("La Habana", "Cerro", "200")}};

    // Returns as soon as the flow is no longer Loading, whether it shows the form or a failure.
    // Call store() or add a fault before it.
    DeliveryScreen* open() {
        auto* screen = show(new DeliveryScreen(*container));
        EXPECT_TRUE(until([&] { return screen->flow()->content() != DeliveryFlow::Content::Loading; }));
        return screen;
    }

    // Asks whether the widget would be visible with the window shown, so a hidden parent on the
    // way up counts, but being scrolled out of sight does not. A null widget counts as not shown.
    bool shown(QWidget* widget) const { return widget && widget->isVisibleTo(window.get()); }

    // The municipalities of the shown rows, card by card: "province: a, b".
    static QStringList shownCards(DeliveryScreen* screen) {
        // Relies on isHidden(), a row's own flag, to leave out the rows that the search filtered
        // away. kStored gives "La Habana: Playa, Cerro" and "Matanzas: Cárdenas".
        QStringList cards;
        for (ZoneCard* card : screen->zoneList()->shownCards()) {
            QStringList rows;
            for (ZoneRow* row : card->rows())
                if (!row->isHidden())
                    rows << row->zone().municipality;
            cards << card->province() + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
        }
        return cards;
    }

    // Goes through all the cards and does not look at isHidden(), so it can return a row that the
    // search hides. It matches the municipality alone and gives the first hit, or null. Call it
    // again after a change instead of keeping the pointer.
    ZoneRow* rowOf(DeliveryScreen* screen, const char* municipality) {
        for (ZoneCard* card : screen->zoneList()->cards())
            for (ZoneRow* row : card->rows())
                if (row->zone().municipality == u(municipality))
                    return row;
        return nullptr;
    }

    // Waits for the dialog to turn up after a click. A timeout is not reported here but comes back
    // as null, so the caller has to check before using it.
    PriceDialog* priceDialog() {
        PriceDialog* found = nullptr;
        until([&] { return (found = dialogContent<PriceDialog>()) != nullptr; });
        return found;
    }
};

TEST_F(DeliveryScreenTest, EverythingStartsOffAndEachSwitchShowsItsPart) {
    DeliveryScreen* screen = open();
    ASSERT_EQ(screen->flow()->content(), DeliveryFlow::Content::Form);
    EXPECT_FALSE(screen->deliverySwitch()->isChecked());
    EXPECT_FALSE(screen->pickupSwitch()->isChecked());
    EXPECT_FALSE(shown(screen->addressField()));
    EXPECT_FALSE(shown(screen->zoneSection()));
    EXPECT_FALSE(shown(screen->barSaveButton()));
    // Nothing has changed yet, so there is nothing to save.
    EXPECT_FALSE(screen->saveButton()->isEnabledButton());

    screen->deliverySwitch()->click();
    EXPECT_TRUE(shown(screen->zoneSection()));
    EXPECT_EQ(screen->zonesHeading()->text(), "Tus zonas");
    // The section has a text of its own for an empty list, and the search stays away while there
    // is nothing to look through.
    EXPECT_TRUE(shown(screen->noZones()));
    EXPECT_FALSE(shown(screen->searchField()));
    EXPECT_EQ(screen->addButton()->spec().label, "Marca al menos un municipio");
    EXPECT_TRUE(shown(screen->barSaveButton()));

    screen->pickupSwitch()->click();
    EXPECT_TRUE(shown(screen->addressField()));
    // The second click on each switch restores the loaded state. The bar's save button must
    // disappear again, so it has to go by a comparison with what was loaded, not by whether
    // anything was touched.
    screen->deliverySwitch()->click();
    screen->pickupSwitch()->click();
    EXPECT_FALSE(shown(screen->zoneSection()));
    EXPECT_FALSE(shown(screen->barSaveButton())) << "both switches are back where they were";
}

TEST_F(DeliveryScreenTest, BlanksAtTheEndsOfTheAddressChangeNothingToSave) {
    store(kStored);
    DeliveryScreen* screen = open();
    EXPECT_EQ(screen->addressField()->text(), kStored.pickupAddress);
    // The stored address has 21 characters out of the 200 that the field takes.
    EXPECT_EQ(screen->addressCounter()->text(), "21/200");
    // Blanks at the end do not count as a change. The "x" typed after them does: it turns them
    // into blanks inside the text, which then differs from the stored address.
    QTest::keyClicks(screen->addressField(), QStringLiteral("   "));
    EXPECT_FALSE(shown(screen->barSaveButton()));
    QTest::keyClicks(screen->addressField(), QStringLiteral("x"));
    EXPECT_TRUE(shown(screen->barSaveButton()));
    EXPECT_EQ(screen->addressField()->maxLength(), 200);
}

TEST_F(DeliveryScreenTest, MunicipalitiesAreMarkedAndAddedAtTheTypedPrice) {
    DeliveryScreen* screen = open();
    screen->deliverySwitch()->click();
    EXPECT_TRUE(screen->chips().isEmpty());
    test::pick(screen, "province", u("Cienfuegos"));
    // One chip that marks all, plus the eight municipalities of the province.
    ASSERT_EQ(screen->chips().size(), 9);
    EXPECT_EQ(screen->chips().first()->text(), "Todos los municipios");
    EXPECT_EQ(screen->chips()[1]->text(), "Aguada de Pasajeros") << "in the list's order";

    // Starts at 1 to skip the chip for all: marking the eight one by one has to check that chip
    // too.
    for (int i = 1; i < screen->chips().size(); ++i)
        click(screen->chips()[i]);
    EXPECT_TRUE(screen->chip(u("Todos los municipios"))->isChecked());
    // Taking one mark away unchecks the chip for all. Clicking that chip then fills in the missing
    // mark, and clicking it once more, with everything marked, clears them all.
    click(screen->chip(u("Rodas")));
    EXPECT_FALSE(screen->chip(u("Todos los municipios"))->isChecked());
    click(screen->chip(u("Todos los municipios")));
    EXPECT_TRUE(screen->chip(u("Rodas"))->isChecked());
    click(screen->chip(u("Todos los municipios")));
    EXPECT_FALSE(screen->chip(u("Rodas"))->isChecked());

    // This is the municipality that shares the province's name. It is now the only mark, hence "1
    // zona" in the singular.
    click(screen->chip(u("Cienfuegos")));
    EXPECT_EQ(screen->addButton()->spec().label, "Añadir 1 zona");
    EXPECT_FALSE(screen->addButton()->isEnabledButton()) << "no price yet";
    EXPECT_TRUE(screen->priceLabeled()->error().isEmpty());
    // The comma is the decimal mark, so this has three decimals and is refused. In "1.500" below
    // the dot groups thousands, and the price reads as 1500.
    QTest::keyClicks(screen->priceField(), QStringLiteral("12,505"));
    EXPECT_EQ(screen->priceLabeled()->error(), "Escribe un número de 0 en adelante");
    EXPECT_FALSE(screen->addButton()->isEnabledButton());
    screen->priceField()->clear();
    QTest::keyClicks(screen->priceField(), QStringLiteral("1.500"));
    EXPECT_TRUE(screen->priceLabeled()->error().isEmpty());
    ASSERT_TRUE(screen->addButton()->isEnabledButton());
    click(screen->addButton());
    EXPECT_TRUE(barSays(u("Zonas añadidas. Recuerda tocar «Guardar».")));
    // The new zone shows up in the list at once, although so far it is only in the working copy.
    EXPECT_EQ(shownCards(screen), QStringList{u("Cienfuegos: Cienfuegos")});
    EXPECT_EQ(rowOf(screen, "Cienfuegos")->priceText(), "1.500 CUP");
    EXPECT_EQ(screen->zonesHeading()->text(), "Tus zonas (1)");
    EXPECT_FALSE(shown(screen->noZones()));
    EXPECT_FALSE(screen->chip(u("Cienfuegos"))->isChecked()) << "the marks are cleared";
    EXPECT_EQ(screen->priceField()->text(), "1.500");
    // Adding sends nothing; that waits for the save which the message reminds the user of.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog_delivery")), 0);

    // The chips now belong to the new province, whose own list also begins with a municipality of
    // the same name.
    test::pick(screen, "province", u("Matanzas"));
    EXPECT_EQ(screen->chips()[1]->text(), "Matanzas");
    EXPECT_EQ(screen->priceField()->text(), "1.500") << "another province keeps the price";
}

TEST_F(DeliveryScreenTest, TheSearchComesWithTheNinthZoneAndFiltersAsTheUserTypes) {
    DeliveryConfig eight = kStored;
    // Five on top of the three of kStored make eight, the largest number here that still goes
    // without the search field.
    for (const char* municipality : {"Regla", "Cotorro", "Boyeros", "Marianao", "La Lisa"})
        eight.zones.append(zone("La Habana", municipality, "300"));
    store(eight);
    DeliveryScreen* screen = open();
    EXPECT_EQ(screen->zonesHeading()->text(), "Tus zonas (8)");
    EXPECT_FALSE(shown(screen->searchField()));
    // The cards stand in the province list's order, each zone in the order of the list.
    EXPECT_EQ(shownCards(screen),
              (QStringList{u("La Habana: Playa, Cerro, Regla, Cotorro, Boyeros, Marianao, La Lisa"),
                           u("Matanzas: Cárdenas")}));

    DeliveryConfig nine = eight;
    nine.zones.append(zone("Pinar del Río", "Viñales", "700"));
    store(nine);
    delete screen;
    // The next visit reads the server again: nothing keeps the configuration once the screen is gone.
    ASSERT_TRUE(until([&] { return !container->contains(deliveryConfigProvider); }));
    screen = open();
    ASSERT_TRUE(shown(screen->searchField()));
    // Finds "Viñales" from part of its name, in the wrong case and with a plain N for the ñ.
    QTest::keyClicks(screen->searchField(), QStringLiteral("VINA"));
    EXPECT_EQ(shownCards(screen), QStringList{u("Pinar del Río: Viñales")});
    EXPECT_FALSE(shown(screen->noMatch()));
    // These keys are added to the text already there, so the search is now "VINAzz", which matches
    // no zone.
    QTest::keyClicks(screen->searchField(), QStringLiteral("zz"));
    EXPECT_TRUE(shownCards(screen).isEmpty());
    EXPECT_TRUE(shown(screen->noMatch()));
    screen->searchField()->clear();
    // With the search empty, all three provinces are back: La Habana, Matanzas and Pinar del Río.
    EXPECT_EQ(shownCards(screen).size(), 3);
}

TEST_F(DeliveryScreenTest, QuitarTodasTakesTheProvinceAlsoWhereTheSearchHidesIt) {
    DeliveryConfig nine = kStored;
    // Six more make nine zones, enough for the search field to appear. Eight of them are in La
    // Habana.
    for (const char* municipality : {"Regla", "Cotorro", "Boyeros", "Marianao", "La Lisa", "Guanabacoa"})
        nine.zones.append(zone("La Habana", municipality, "300"));
    store(nine);
    DeliveryScreen* screen = open();
    QTest::keyClicks(screen->searchField(), QStringLiteral("playa"));
    ASSERT_EQ(shownCards(screen), QStringList{u("La Habana: Playa")});
    // The card shows only Playa at this point, but its button has to remove all eight zones of the
    // province, the seven hidden ones included.
    click(screen->zoneList()->shownCards().first()->removeAllButton());
    EXPECT_EQ(screen->flow()->working().zones, QList<DeliveryZone>{zone("Matanzas", "Cárdenas", "900")});
    // The zone that is left, Cárdenas, does not match "playa", so the list has nothing to show.
    EXPECT_TRUE(shown(screen->noMatch()));
    EXPECT_TRUE(shown(screen->searchField())) << "a search under way stays with one zone left";
}

TEST_F(DeliveryScreenTest, ARowsButtonRemovesItsZoneAndTheRowChangesItsPrice) {
    store(kStored);
    DeliveryScreen* screen = open();
    ZoneRow* cerro = rowOf(screen, "Cerro");
    ASSERT_NE(cerro, nullptr);
    EXPECT_EQ(cerro->removeButton()->toolTip(), "Quitar Cerro");
    click(cerro->removeButton());
    // Cerro was the second zone of its card, so the card stays, with Playa alone.
    EXPECT_EQ(shownCards(screen), (QStringList{u("La Habana: Playa"), u("Matanzas: Cárdenas")}));

    click(rowOf(screen, "Playa")->editArea());
    PriceDialog* dialog = priceDialog();
    ASSERT_NE(dialog, nullptr);
    // The stored 1500.5 is put into the field with a decimal comma, two decimals and no grouping,
    // unlike the "2.000 CUP" that the row shows later.
    EXPECT_EQ(dialog->field()->text(), "1500,50");
    // The focus may reach the field only after the dialog has opened, so this waits for it.
    EXPECT_TRUE(until([&] { return QApplication::focusWidget() == dialog->field(); }));
    // An emptied field is an error in the dialog, while the form for adding zones shows none
    // before a price is typed.
    dialog->field()->clear();
    EXPECT_EQ(dialog->labeledField()->error(), "Escribe un número de 0 en adelante");
    EXPECT_FALSE(dialog->acceptButton()->isEnabled());
    QTest::keyClicks(dialog->field(), QStringLiteral("2.000"));
    ASSERT_TRUE(dialog->acceptButton()->isEnabled());
    click(dialog->acceptButton());
    // The row is looked up on every try, so the check holds whether the list updates the row or
    // replaces it.
    ASSERT_TRUE(until([&] { return rowOf(screen, "Playa")->priceText() == u("2.000 CUP"); }));
    // Compares the working copy, which keeps the stored order: Matanzas is still first even though
    // its card is drawn second. A change made by removing and adding again could pass the check
    // above but not be told apart without this one.
    EXPECT_EQ(screen->flow()->working().zones,
              (QList<DeliveryZone>{zone("Matanzas", "Cárdenas", "900"), zone("La Habana", "Playa", "2000")}))
        << "the zone keeps its place";

    click(rowOf(screen, "Playa")->editArea());
    dialog = priceDialog();
    ASSERT_NE(dialog, nullptr);
    // Typing before the cancel matters: it shows that a changed text is dropped, not merely that
    // an untouched dialog leaves the price alone.
    QTest::keyClicks(dialog->field(), QStringLiteral("5"));
    ASSERT_TRUE(answer("cancel"));
    ASSERT_TRUE(until([&] { return dialogs().isEmpty(); }));
    EXPECT_EQ(rowOf(screen, "Playa")->priceText(), "2.000 CUP");
}

TEST_F(DeliveryScreenTest, TheScreenIsLockedWhileItSavesAndFollowsTheServersAnswer) {
    store(kStored);
    // Holds the answer back for 2000 ms of the test clock, so the save stays under way, and the
    // locked state can be checked, until the clock is advanced below.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_catalog_delivery"),
                     Fault::delayed(2000));
    DeliveryScreen* screen = open();
    QTest::keyClicks(screen->addressField(), QStringLiteral("  "));
    // Moves the cursor to the start without selecting, so the next keys go in front of the address
    // instead of replacing it.
    screen->addressField()->home(false);
    QTest::keyClicks(screen->addressField(), QStringLiteral("  Bajos, "));
    ASSERT_TRUE(shown(screen->barSaveButton()));
    click(screen->barSaveButton());
    // The request has to have reached the backend before the clock moves on.
    ASSERT_TRUE(until([&] { return saves() == 1; }));
    EXPECT_TRUE(screen->saveButton()->spec().loading);
    EXPECT_FALSE(screen->barSaveButton()->isEnabled());
    // The casts give the list a single element type; the controls are of different widget classes.
    for (QWidget* control :
         {static_cast<QWidget*>(screen->deliverySwitch()), static_cast<QWidget*>(screen->addressField()),
          static_cast<QWidget*>(screen->provinceBox()),
          static_cast<QWidget*>(rowOf(screen, "Playa")->removeButton())})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(screen->searchField()->isEnabled()) << "looking is not changing";

    clock.advance(std::chrono::milliseconds(2000));
    EXPECT_TRUE(barSays(u("Guardado. Tus clientes lo verán en unos 15 segundos.")));
    // The field held "  Bajos, Calle 23 #456, Vedado  ". The blanks at both ends are gone once the
    // answer is in, so the form no longer differs from what is stored.
    EXPECT_EQ(screen->addressField()->text(), u("Bajos, Calle 23 #456, Vedado")) << "as the server kept it";
    EXPECT_FALSE(shown(screen->barSaveButton()));
    EXPECT_TRUE(screen->addressField()->isEnabled());
    EXPECT_FALSE(screen->saveButton()->spec().loading);
}

TEST_F(DeliveryScreenTest, ASaveThatDoesNotPassSendsNothing) {
    DeliveryScreen* screen = open();
    // Delivery on without a single zone is a change, so the button can be clicked, but the save is
    // refused.
    screen->deliverySwitch()->click();
    click(screen->saveButton());
    EXPECT_TRUE(barSays(u("Para entregar a domicilio añade al menos una zona con su precio.")));
    EXPECT_FALSE(bar()->isError());
    // The refusal comes before any request, and as a plain message rather than an error.
    EXPECT_EQ(saves(), 0);
}

TEST_F(DeliveryScreenTest, ASellerSeesOnlyWhoSetsTheDelivery) {
    // Seeds the same user and shop again, now as a seller, and reloads the membership before the
    // screen opens, so that the screen meets the new role.
    seedMembership(backend, QStringLiteral("b-1"), userId, "seller");
    reloadMembership();
    DeliveryScreen* screen = open();
    ASSERT_TRUE(until([&] { return shown(screen->deniedState()); }));
    EXPECT_EQ(screen->deniedState()->message(), "Solo el dueño o administrador puede cambiar cómo entregas.");
    EXPECT_FALSE(shown(screen->deliverySwitch()));
    EXPECT_FALSE(shown(screen->barSaveButton()));
}

TEST_F(DeliveryScreenTest, WithoutTheServerOnlyTheFailureShows) {
    // Has to be in place before open(), whose load makes this request.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/businesses"), Fault::answer(503));
    DeliveryScreen* screen = open();
    ASSERT_TRUE(shown(screen->placeholder()));
    EXPECT_TRUE(
        screen->placeholder()->message().endsWith(u("\nPara cambiar la entrega necesitas internet.")));
    EXPECT_EQ(screen->placeholder()->actionButton(), nullptr) << "opening the screen again loads again";
}

TEST_F(DeliveryScreenTest, TabGoesDownTheScreenAsItIsDrawn) {
    store(kStored);
    DeliveryScreen* screen = open();
    // The municipality chips appear only with a province chosen. The mark and the price that
    // follow enable the add button, since Tab passes over a disabled one.
    test::pick(screen, "province", u("Cienfuegos"));
    click(screen->chip(u("Rodas")));
    QTest::keyClicks(screen->priceField(), QStringLiteral("100"));
    ASSERT_TRUE(until([&] { return screen->chips().last()->isVisible(); }));
    // The province's list was a window of its own: the keys come back to the screen's.
    window->activateWindow();
    ASSERT_TRUE(until([&] { return window->isActiveWindow(); }));
    // kStored fills two cards, so the first and the last are all of them.
    ZoneCard* habana = screen->zoneList()->cards().first();
    ZoneCard* matanzas = screen->zoneList()->cards().last();
    const QList<QWidget*> expected{screen->deliverySwitch(), screen->pickupSwitch(), screen->addressField(),
                                   screen->provinceBox()};
    screen->deliverySwitch()->setFocus();
    QList<QWidget*> visited;
    // Four controls at the top, nine chips, the price with its button, and seven stops in the zone
    // list: 22 in all. The slices below start at 0, 4, 13 and 15 accordingly.
    for (int i = 0; i < 4 + 9 + 2 + 7; ++i) {
        visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited.mid(0, 4), expected);
    EXPECT_EQ(visited.mid(4, 9), QList<QWidget*>(screen->chips().begin(), screen->chips().end()));
    EXPECT_EQ(visited.mid(13, 2), (QList<QWidget*>{screen->priceField(), screen->addButton()}));
    // Five stops in La Habana, one for the card and two for each of its rows, then the first two
    // of Matanzas. The walk ends before the last row's remove button.
    EXPECT_EQ(visited.mid(15, 7),
              (QList<QWidget*>{habana->removeAllButton(), habana->rows()[0]->editArea(),
                               habana->rows()[0]->removeButton(), habana->rows()[1]->editArea(),
                               habana->rows()[1]->removeButton(), matanzas->removeAllButton(),
                               matanzas->rows()[0]->editArea()}));
    // Every stop on the way must also have a name for a screen reader.
    for (QWidget* control : visited) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    }
}

// Through the application's routes: the arrow leaves at once with nothing to save, and asks first with
// unsaved changes.
TEST_F(DeliveryScreenTest, LeavingWithUnsavedChangesAsksFirst) {
    store(kStored);
    registerFeatures();
    reloadMembership();
    // The router is a widget of its own with its own dialogs, which is why this test searches
    // below it instead of using the fixture's window.
    Router& router = *container->read(routerProvider);
    router.resize(480, 900);
    router.show();
    router.go(QStringLiteral("/mas/catalogo"));
    ASSERT_TRUE(until([&] { return router.currentLocation() == QStringLiteral("/mas/catalogo"); }))
        << router.currentLocation().toStdString();
    const QString delivery = QStringLiteral("/mas/catalogo/entrega");
    const auto openDelivery = [&]() -> DeliveryScreen* {
        // Starts the navigation without waiting for its result; the loop below watches for the
        // screen instead.
        SharedFuture<std::optional<QVariant>>::start(router.push(delivery));
        DeliveryScreen* screen = nullptr;
        EXPECT_TRUE(until([&] {
            // The cast gives null while another screen is current, so the wait covers both the
            // change of screen and the load of its form. On a timeout the text after the check
            // tells where the router stood; -1 means there was no delivery screen.
            screen = qobject_cast<DeliveryScreen*>(router.currentScreen());
            return screen && screen->flow()->content() == DeliveryFlow::Content::Form;
        })) << router.currentLocation().toStdString()
            << " " << (router.currentScreen() ? router.currentScreen()->objectName().toStdString() : "none")
            << " " << (screen ? int(screen->flow()->content()) : -1);
        return screen;
    };
    const auto dialogOverRouter = [&]() -> SoftDialog* {
        SoftDialog* found = nullptr;
        until([&] {
            const QList<SoftDialog*> open = router.findChildren<SoftDialog*>();
            // A dialog that is closing can still be among the children. Passing over it keeps the
            // second question from being mistaken for the first.
            found = open.isEmpty() || open.last()->isClosing() ? nullptr : open.last();
            return found != nullptr;
        });
        return found;
    };

    DeliveryScreen* screen = openDelivery();
    ASSERT_NE(screen, nullptr);
    IconButton* back = screen->findChild<IconButton*>(QStringLiteral("back"));
    click(back);
    ASSERT_TRUE(until([&] { return router.currentLocation() == QStringLiteral("/mas/catalogo"); }));

    screen = openDelivery();
    ASSERT_NE(screen, nullptr);
    // kStored has delivery on, so one click turns it off and leaves a change to lose.
    screen->deliverySwitch()->click();
    click(screen->findChild<IconButton*>(QStringLiteral("back")));
    SoftDialog* asking = dialogOverRouter();
    ASSERT_NE(asking, nullptr);
    // Declining stays on the screen with the change intact, as the two checks after the wait
    // confirm.
    QTest::mouseClick(asking->findChild<QPushButton*>(QStringLiteral("decline")), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return router.findChildren<SoftDialog*>().isEmpty(); }));
    EXPECT_EQ(router.currentLocation(), delivery);
    EXPECT_TRUE(screen->flow()->isDirty());

    // Escape has to ask the same question as the arrow.
    QTest::keyClick(screen, Qt::Key_Escape);
    asking = dialogOverRouter();
    ASSERT_NE(asking, nullptr);
    QTest::mouseClick(asking->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    EXPECT_TRUE(until([&] { return router.currentLocation() == QStringLiteral("/mas/catalogo"); }));
    // Leaving after the confirmation drops the change: nothing was sent, and the server still has
    // what it had at the start.
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(stored(), kStored);
}

} // namespace
} // namespace verallo
