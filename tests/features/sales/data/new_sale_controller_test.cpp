/*
 * Drives the sale screen's controller through a shared fixture: open() brings up the screen, add()
 * sends one product through the controller, and the cart, the outcome's kind and messages, and the
 * stored keys are then checked. The dialogs are scripted, with quantities taken in order from
 * answers and scanned codes from scans, while asked records each question put. Changes made on the
 * server side reach the controller asynchronously, so tests that make them while the screen is
 * open flush the container until the new value shows before they act. Message texts are compared
 * literally, so a change of wording in the controller has to be repeated here.
 */
#include "../new_sale_fixture.h"

#include "features/sales/data/sale_keys.h"
#include "features/sales/data/sale_tips.h"

using namespace verallo;
using namespace verallo::test;
using Kind = NewSaleOutcome::Kind;

namespace {

// Takes text so that a fraction such as 1.5 reaches Decimal without passing through a double.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

} // namespace

// The stock rules use what the server has less what unsent sales still take, and what remains after the
// cart: 5 on the server, 2 in an unsent sale, 3 available.
TEST_F(NewSaleTest, AddingNeverGoesAboveTheStockLeftByUnsentSalesAndTheCart) {
    serverStock(kSoap, 5);
    goOfflineForSales();
    // Sent while offline, the sale stays Pending: the server figure remains 5 and the 2 units are
    // held only by the outbox.
    ASSERT_EQ(sell(Cart().add(lineOf(kSoap, "2"))).op.status, OutboxStatus::Pending);
    open();
    // The product is read again on every turn, because the stock arrives some time after the
    // screen opens. Acting earlier could run the adds against a figure other than 3.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return product(kSoap).availableStock() == Decimal(3);
    }));
    const QString soap = product(kSoap).name();

    EXPECT_EQ(add(kSoap).kind, Kind::Added);
    EXPECT_EQ(inCart(kSoap), Decimal(1));
    // Ten asked, two remain after the one in the cart: two go in, and the message says two, not three, in
    // the plural.
    answers.push_back(Decimal(10));
    // The second argument forces the quantity question on a product sold by units, which would
    // otherwise go in as one without asking.
    const NewSaleOutcome capped = add(kSoap, true);
    EXPECT_EQ(capped.kind, Kind::Capped);
    EXPECT_EQ(capped.messages,
              QStringList{QStringLiteral("Solo quedan 2 unidades de ") + soap + "; se agregó lo que hay."});
    EXPECT_EQ(inCart(kSoap), Decimal(3));
    EXPECT_TRUE(controller->atLimit(product(kSoap)));

    // The cue counter is a running total, so a baseline is taken here and the later checks look at
    // the difference.
    const int errors = Feedback::count(Feedback::Cue::Error);
    const NewSaleOutcome full = add(kSoap);
    EXPECT_EQ(full.kind, Kind::NothingRemaining);
    EXPECT_EQ(full.messages, QStringList{"Ya tienes en la venta todo lo que queda de " + soap + "."});
    EXPECT_EQ(Feedback::count(Feedback::Cue::Error), errors + 1);
    EXPECT_EQ(inCart(kSoap), Decimal(3));

    // Every unit of the oil held by unsent sales: out of stock, and never at its limit.
    ASSERT_EQ(sell(Cart().add(lineOf(kOil, "8"))).op.status, OutboxStatus::Pending);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return product(kOil).availableStock() == Decimal(0);
    }));
    // Being at the limit takes some of the product in the cart: soap with 3 in the cart of 3
    // available is at it, oil with none in the cart of 0 available is not.
    EXPECT_FALSE(controller->atLimit(product(kOil)));
    const NewSaleOutcome out = add(kOil);
    EXPECT_EQ(out.kind, Kind::OutOfStock);
    EXPECT_EQ(out.messages, QStringList{product(kOil).name() +
                                        " está agotado. Anota mercancía en Inventario para poder venderlo."});
    // An absent line gives an empty result, which is different from a line with quantity zero.
    EXPECT_FALSE(inCart(kOil));
    // One error cue came from the soap refused above and one from the oil.
    EXPECT_EQ(Feedback::count(Feedback::Cue::Error), errors + 2);
}

TEST_F(NewSaleTest, AFractionalProductAsksItsQuantityAndSoDoesAnyProductWhenAsked) {
    open();
    // Used up in this order: 1.5 for the rice, a dialog closed without a number for the cola, 2
    // for the cola again, 0 for the water. The beer must not ask, so it has no answer here.
    answers = {d("1.5"), std::nullopt, Decimal(2), d("0")};
    EXPECT_EQ(add(kRice).kind, Kind::Added);
    EXPECT_EQ(asked.back().title, "Cantidad de Arroz (kg)");
    // A product sold by weight starts with an empty field, while one sold by units proposes 1, as
    // the cola shows below.
    EXPECT_EQ(asked.back().initial, "");
    EXPECT_EQ(inCart(kRice), d("1.5"));

    EXPECT_EQ(add(kCola, true).kind, Kind::Cancelled);
    EXPECT_EQ(asked.back().title, "Cantidad de Refresco de cola 355 ml (unidad)");
    EXPECT_EQ(asked.back().initial, "1");
    EXPECT_FALSE(inCart(kCola));
    EXPECT_EQ(add(kCola, true).kind, Kind::Added);
    EXPECT_EQ(inCart(kCola), Decimal(2));

    // A number the cart refuses is reported with the cart's own words.
    const NewSaleOutcome zero = add(kWater, true);
    EXPECT_EQ(zero.kind, Kind::Refused);
    EXPECT_EQ(zero.messages, QStringList{"La cantidad debe ser mayor que cero"});
    // A product sold by units goes in at once.
    const size_t dialogs = asked.size();
    EXPECT_EQ(add(kBeer).kind, Kind::Added);
    EXPECT_EQ(asked.size(), dialogs);
    EXPECT_EQ(inCart(kBeer), Decimal(1));
}

TEST_F(NewSaleTest, WhileOneAddWaitsForItsQuantityEveryOtherAddIsDropped) {
    open();
    // With openDialog set, the quantity question stays unanswered until complete() is called,
    // which holds the first add halfway.
    openDialog.emplace();
    auto first = SharedFuture<NewSaleOutcome>::start(controller->addProduct(product(kRice)));
    EXPECT_TRUE(controller->isAdding());
    EXPECT_EQ(add(kRice).kind, Kind::Busy);
    // The cola needs no quantity, yet it is dropped too: the guard covers the whole controller,
    // not just the product being asked about. The single entry in asked shows that neither dropped
    // add opened a dialog.
    EXPECT_EQ(add(kCola).kind, Kind::Busy);
    EXPECT_EQ(asked.size(), 1u);
    openDialog->complete(d("2"));
    ASSERT_TRUE(runUntil([&] { return first.isReady(); }));
    EXPECT_EQ(first.result().kind, Kind::Added);
    EXPECT_FALSE(controller->isAdding());
    EXPECT_EQ(cart().lines().size(), 1);
    EXPECT_EQ(inCart(kRice), Decimal(2));
    openDialog.reset();
}

TEST_F(NewSaleTest, EnterAddsTheProductOfTheCodeOrTheOnlyMatchAndEmptiesTheSearch) {
    open();
    int cleared = 0;
    QObject::connect(controller.get(), &NewSaleController::searchTextChanged,
                     [&](const QString& text) { cleared += text.isEmpty() ? 1 : 0; });
    // Other names may hold the digits: the code wins.
    serverProduct(kWater)["name"] = "Agua 750100000001";
    serverStock(kWater, 30);
    // Waits for the new name as well as the full list of seven, since the search below relies on
    // both.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return controller->products().size() == 7 && product(kWater).name() == "Agua 750100000001";
    }));
    controller->setSearchText(QStringLiteral("  750100000001 "));
    // The spaces around the code are ignored. Two rows match, the cola by its code and the water
    // by its new name, so only the rule that an exact code wins can settle the add.
    EXPECT_EQ(controller->visibleCount(), 2);
    EXPECT_EQ(await(controller->submitSearch(controller->searchText())).kind, Kind::Added);
    EXPECT_EQ(cart().lines().size(), 1);
    EXPECT_EQ(inCart(kCola), Decimal(1));
    EXPECT_EQ(controller->searchText(), QString());
    EXPECT_GE(cleared, 1);

    // Accents and case ignored, one match: added (it is sold by weight, so its quantity is asked).
    answers.push_back(Decimal(1));
    EXPECT_EQ(await(controller->submitSearch(QStringLiteral("ARRÓZ"))).kind, Kind::Added);
    EXPECT_EQ(inCart(kRice), Decimal(1));
    // Two matches: nothing added, the grid shows both.
    controller->setSearchText(QStringLiteral("355"));
    // The outcome depends on the text passed in, while the grid follows setSearchText; that is why
    // the text is given to both.
    EXPECT_EQ(await(controller->submitSearch(QStringLiteral("355"))).kind, Kind::Several);
    EXPECT_EQ(controller->visibleCount(), 2);
    EXPECT_EQ(cart().lines().size(), 2);
}

// Typing on narrows the rows already shown instead of looking at every product again. Whatever is typed,
// added to or taken back, under an order and a category, the grid lists what a fresh look over every
// product lists (a change of order forces one).
TEST_F(NewSaleTest, TypingOnOrBackListsWhatAFreshLookOverEveryProductLists) {
    open();
    // Collects the ids in row order, so comparing two lists checks the order as well as the
    // contents.
    const auto shown = [&] {
        QStringList ids;
        for (int row = 0; row < controller->visibleCount(); ++row)
            ids << controller->visibleProduct(row).id();
        return ids;
    };
    // Switches to an order different from the current one and back again, leaving the sort as it
    // found it for the next step.
    const auto freshly = [&] {
        const SaleSort sort = controller->sort();
        controller->setSort(sort == SaleSort::Alphabetical ? SaleSort::TopSellers : SaleSort::Alphabetical);
        controller->setSort(sort);
        return shown();
    };
    struct Step {
        const char* typed;
        int count;
    };
    // The counts are those of the demo shop's seven products.
    for (const bool inCategory : {false, true}) {
        SCOPED_TRACE(inCategory ? "in a category" : "all categories");
        controller->setSort(inCategory ? SaleSort::Alphabetical : SaleSort::Favourites);
        if (inCategory)
            controller->chooseCategory(product(kCola).row().categoryId);
        // The steps cover narrowing (a, ar, arr gives 5, 2, 1), widening again (arr to ar goes
        // from 1 back to 2), and spaces or case that must change nothing. Going from "355 mx" to
        // "355" matters most: narrowing the empty list would give 0 instead of 2.
        for (const Step& step :
             {Step{"a", 5}, Step{"ar", 2}, Step{"arr", 1}, Step{"ar", 2}, Step{" A", 5}, Step{"a ", 5},
              Step{"3", 2}, Step{"35", 2}, Step{"355 ", 2}, Step{"355 m", 2}, Step{"355 mx", 0},
              Step{"355", 2}, Step{"CERVÉ", 1}, Step{"", 7}}) {
            SCOPED_TRACE(step.typed);
            controller->setSearchText(QString::fromUtf8(step.typed));
            // Must be taken before freshly() runs, because that call rebuilds the rows being
            // tested.
            const QStringList typedOn = shown();
            // The counts cover the whole shop, so under a category only the comparison with the
            // fresh list applies.
            if (!inCategory)
                EXPECT_EQ(typedOn.size(), step.count);
            EXPECT_EQ(typedOn, freshly());
        }
    }
}

TEST_F(NewSaleTest, AnUnknownCodeOfSixDigitsOrMoreIsReportedAndShorterTextIsNot) {
    open();
    struct Case {
        const char* typed;
        QStringList messages;
    };
    // Six digits are reported and five are not. "12345a" has six characters but a letter among
    // them, so it counts as a name being typed, and the spaces around the long code do not hide
    // that it is one.
    for (const Case& row : {Case{"123456", {"No hay un producto con ese código"}}, Case{"12345", {}},
                            Case{"xyz", {}}, Case{" 9999999999999 ", {"No hay un producto con ese código"}},
                            Case{"12345a", {}}, Case{"   ", {}}}) {
        const NewSaleOutcome outcome = await(controller->submitSearch(QLatin1String(row.typed)));
        EXPECT_EQ(outcome.messages, row.messages) << row.typed;
    }
    EXPECT_TRUE(cart().isEmpty());
}

TEST_F(NewSaleTest, ScanningAddsOnlyByTheExactCode) {
    open();
    scans = {QStringLiteral(" 750100000003 "), QStringLiteral("cerveza"), std::nullopt};
    EXPECT_EQ(await(controller->scan()).kind, Kind::Added);
    EXPECT_EQ(inCart(kBeer), Decimal(1));
    // Typed in the search box this word could match by name. A scan looks at codes alone, and
    // reports the miss even though the text has no digits.
    const NewSaleOutcome byName = await(controller->scan());
    EXPECT_EQ(byName.kind, Kind::NoMatch);
    EXPECT_EQ(byName.messages, QStringList{"No hay un producto con ese código"});
    // Closing the scanner without a code ends quietly and leaves the cart as it was.
    EXPECT_EQ(await(controller->scan()).kind, Kind::Done);
    EXPECT_EQ(inCart(kBeer), Decimal(1));
}

TEST_F(NewSaleTest, OneLessRemovesALineOfOneWithItsUndoAndTakesOneFromMore) {
    open();
    setCart(Cart().add(lineOf(kCola, "1")).add(lineOf(kRice, "1.5")));
    const Cart before = cart();
    // The caller passes the name and the quantity it shows, and the message uses that name as
    // given. A quantity of 1 or less removes the line, so 1.5 becomes 0.5 and the next step takes
    // the line out.
    const NewSaleOutcome removed =
        controller->stepDown(productId(kCola), QStringLiteral("Refresco"), Decimal(1));
    EXPECT_EQ(removed.messages, QStringList{"Refresco quitado"});
    ASSERT_TRUE(removed.undo);
    EXPECT_FALSE(inCart(kCola));
    // The undo holds the whole earlier cart, so restoring it replaces everything rather than
    // putting one line back.
    controller->restoreCart(*removed.undo);
    EXPECT_TRUE(cart() == before);

    EXPECT_TRUE(controller->stepDown(productId(kRice), QStringLiteral("Arroz"), d("1.5")).messages.isEmpty());
    EXPECT_EQ(inCart(kRice), d("0.5"));
    EXPECT_TRUE(controller->stepDown(productId(kRice), QStringLiteral("Arroz"), d("0.5")).undo);
    EXPECT_FALSE(inCart(kRice));

    setCart(Cart().add(lineOf(kBeer, "2")));
    const Cart full = cart();
    const NewSaleOutcome emptied = controller->emptyCart();
    EXPECT_TRUE(cart().isEmpty());
    EXPECT_EQ(emptied.messages, QStringList{"Carrito vaciado"});
    EXPECT_TRUE(emptied.undo && *emptied.undo == full);
}

TEST_F(NewSaleTest, RepeatingTheLastSaleSkipsWhatCannotBeSoldAndOffersTheCartItReplaced) {
    // Three products sold; one is deactivated since.
    ASSERT_EQ(
        sell(Cart().add(lineOf(kCola, "2")).add(lineOf(kRice, "1.5")).add(lineOf(kBeans, "1"))).op.status,
        OutboxStatus::Synced);
    // The beans are deactivated before the screen opens, so the repeat already finds them
    // unavailable.
    serverProduct(kBeans)["is_active"] = false;
    touch(kBeans);
    remirror();
    open();
    ASSERT_TRUE(controller->canRepeatLast());
    // A product outside the last sale shows that repeating replaces the cart instead of adding to
    // it.
    setCart(Cart().add(lineOf(kWater, "1")));
    const Cart before = cart();

    const NewSaleOutcome repeated = controller->repeatLast();
    EXPECT_EQ(repeated.messages, QStringList{"Última venta repetida (1 sin disponibilidad)"});
    ASSERT_EQ(cart().lines().size(), 2);
    EXPECT_EQ(inCart(kCola), Decimal(2));
    EXPECT_EQ(inCart(kRice), d("1.5"));
    EXPECT_FALSE(inCart(kWater));
    ASSERT_TRUE(repeated.undo);
    controller->restoreCart(*repeated.undo);
    EXPECT_TRUE(cart() == before);

    // Nothing of it can be sold: the cart stays.
    serverProduct(kCola)["is_active"] = false;
    serverProduct(kRice)["is_active"] = false;
    touch(kCola);
    touch(kRice);
    remirror();
    // This time the screen is already open and repeatLast() answers at once, so both changes must
    // have arrived before it is called.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !product(kCola).row().isActive && !product(kRice).row().isActive;
    }));
    const NewSaleOutcome none = controller->repeatLast();
    EXPECT_EQ(none.kind, Kind::Unavailable);
    EXPECT_EQ(none.messages, QStringList{"No se pudo repetir: esos productos ya no están disponibles."});
    EXPECT_TRUE(cart() == before);
}

TEST_F(NewSaleTest, FavouritesKeepTheOrderInWhichTheyWereMadeAndComeFirst) {
    open();
    const QString key = kv::favProducts(business()).name();
    const NewSaleOutcome made = await(controller->toggleFavourite(product(kSoap)));
    EXPECT_EQ(made.messages, QStringList{product(kSoap).name() + ": favorito, sale primero"});
    EXPECT_TRUE(made.replacesCurrent);
    EXPECT_EQ(controller->visibleProduct(0).id(), productId(kSoap));
    await(controller->toggleFavourite(product(kCola)));
    EXPECT_EQ(await(controller->toggleFavourite(product(kSoap))).messages,
              QStringList{product(kSoap).name() + ": ya no es favorito"});
    // Made a favourite again, the soap goes to the end: soap, cola becomes cola, then cola, soap.
    // The stored value keeps that order as ids joined by commas.
    await(controller->toggleFavourite(product(kSoap)));
    EXPECT_EQ(await(db->getValue(key)), productId(kCola) + "," + productId(kSoap));

    // A new screen reads them back.
    controller.reset();
    open();
    EXPECT_EQ(controller->favourites(), (QStringList{productId(kCola), productId(kSoap)}));
    EXPECT_TRUE(controller->isFavourite(productId(kSoap)));
}

TEST_F(NewSaleTest, TheTipsShowOncePerUserAndCountAsSeenAsSoonAsTheyShow) {
    open();
    await(controller->maybeShowTips());
    EXPECT_EQ(controller->tipStep(), 0);
    // Already stored while the first tip is still showing, before any advance, so leaving halfway
    // cannot bring the tips back.
    EXPECT_EQ(await(db->getValue(kv::saleTipsDone(shop.userId).name())), "done");
    EXPECT_EQ(SaleTipsFlow::hint(0), "Toca para seguir (1/3)");
    controller->advanceTip();
    EXPECT_EQ(controller->tipStep(), 1);

    // Left in the middle: the next screen shows none.
    controller.reset();
    open();
    await(controller->maybeShowTips());
    // A step of -1 means no tip is showing. Steps count from 0 and the hint from 1, so step 2 is
    // the last of three and offers to close.
    EXPECT_EQ(controller->tipStep(), -1);
    EXPECT_EQ(SaleTipsFlow::hint(2), "Toca para cerrar");
}

TEST_F(NewSaleTest, TheQuantityOfALineIsCappedAtTheAvailableStock) {
    open();
    // The result is the smaller of the number passed and the available stock, here 3: 10 gives 3
    // and 2 stays 2. An id with no product has no stock to cap by, so its number comes back
    // unchanged.
    EXPECT_EQ(controller->maxQty(productId(kSoap), Decimal(10)), Decimal(3));
    EXPECT_EQ(controller->maxQty(productId(kSoap), Decimal(2)), Decimal(2));
    EXPECT_EQ(controller->maxQty(QStringLiteral("gone"), Decimal(10)), Decimal(10));
}
