/*
 * Checks that the cart being filled survives a restart: CartNotifier writes each change to the
 * database and a new notifier takes the draft back. Both happen in the background, so the tests
 * settle the database before they look at the result. A draft is restored only for its own user,
 * its lines are checked and priced against the product mirror, and a cart begun in the meantime
 * wins over it. The tests prepare the kept text and the mirror first and create the notifier last,
 * because creating it starts the restore.
 */
#include "features/sales/data/cart_notifier.h"

#include "core/database/app_database.h"
#include "features/products/data/product_mirror.h"
#include "support/event_loop.h"
#include "support/settle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// The tests read and write this key directly, so it has to be the one CartNotifier uses.
const QString kKey = QStringLiteral("cart:v1");

// The draft of user "u1": rice with a tier and a line discount, bread without either, 5 off the order.
const char* const kKept =
    R"({"u":"u1","d":"5","lines":[{"id":"a","n":"Arroz","p":"320","q":"2.5","f":true,"d":"10","t":[["5","300"]]},)"
    R"({"id":"b","n":"Pan","p":"50","q":"1","f":false,"d":null,"t":[]}]})";

class CartNotifierTest : public ::testing::Test {
protected:
    // Declared before the database because its path is needed to open it, and because members are
    // destroyed in reverse order: the folder goes last.
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> db =
        std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    // Read through a lambda whenever the notifier asks, so a test changes the user by assigning
    // here before it creates the next notifier.
    std::optional<QString> user = QStringLiteral("u1");

    // Waits for the database to close while the temporary folder still exists.
    ~CartNotifierTest() override { await(db->close()); }

    std::unique_ptr<CartNotifier> notifier() {
        return std::make_unique<CartNotifier>(db, [this] { return user; });
    }
    // Lets every step of a restore (and every save) reach the database and come back.
    void settle() { test::settle(*db, {.rounds = 6}); }
    // No value means the key was never written, which differs from the empty text left by a
    // cleared cart.
    std::optional<QString> kept() { return await(db->getValue(kKey)); }
    void keep(const QString& text) { await(db->setValue(kKey, text)); }
    // Puts one product into the mirror, with the id serving as its name too. The tests vary only
    // its price and whether it is active.
    void mirror(const char* id, const char* price, bool active) {
        await(ProductMirror(*db).upsert({LocalProductChanges::insert(
            QLatin1String(id), QStringLiteral("b1"), QLatin1String(id), QStringLiteral("unidad"), true,
            d(price), Decimal(10), Decimal(1), active, QDateTime::currentDateTimeUtc())}));
    }
    static QStringList ids(const Cart& cart) {
        QStringList list;
        for (const CartLine& line : cart.lines())
            list << line.productId();
        return list;
    }
};

TEST_F(CartNotifierTest, EveryChangeIsKeptInItsFixedFormAndAnEmptyCartAsTheEmptyText) {
    auto cart = notifier();
    settle();
    // The same cart that kKept spells out. The texts are compared whole, so the order of the
    // fields, amounts as text and null for a missing discount are all part of the format.
    const Cart sale =
        Cart()
            .add(CartLine("a", "Arroz", d("320"), d("2.5"), true, d("10"), {{d("5"), d("300")}}))
            .add(CartLine("b", "Pan", d("50"), d("1"), false))
            .withDiscount(d("5"));
    cart->set(sale);
    // The state changes at once, before anything is saved; the text below needs the settle first.
    EXPECT_TRUE(cart->state() == sale);
    settle();
    EXPECT_EQ(kept(), QString::fromUtf8(kKept));

    cart->clear();
    EXPECT_TRUE(cart->state().isEmpty());
    settle();
    EXPECT_EQ(kept(), QString());
    // Nothing comes back from an empty draft.
    auto again = notifier();
    settle();
    EXPECT_TRUE(again->state().isEmpty());
}

TEST_F(CartNotifierTest, TheKeptCartComesBackOnlyForTheUserWhoKeptIt) {
    keep(QString::fromUtf8(kKept));
    auto mine = notifier();
    EXPECT_TRUE(mine->state().isEmpty()); // first the empty cart, then the kept one
    settle();
    EXPECT_EQ(ids(mine->state()), (QStringList{"a", "b"}));
    EXPECT_EQ(mine->state().lines()[0].lineDiscount(), std::optional<Decimal>(d("10")));
    EXPECT_EQ(mine->state().lines()[0].tiers(), (QList<PriceTier>{{d("5"), d("300")}}));
    EXPECT_EQ(mine->state().discount(), d("5"));

    // The kept text names u1 as its owner, so for u2 the cart stays empty even after the restore
    // has had time to finish.
    user = QStringLiteral("u2");
    auto theirs = notifier();
    settle();
    EXPECT_TRUE(theirs->state().isEmpty());
    // Not restored, not deleted either.
    EXPECT_EQ(kept(), QString::fromUtf8(kKept));
}

TEST_F(CartNotifierTest, LinesOfProductsTheMirrorNoLongerSellsAreDropped) {
    struct Case {
        const char* name;
        std::function<void()> fill;
        QStringList restored;
    };
    // An empty mirror says nothing about what is sold, so all lines stay. The product "z" is in no
    // cart; it just makes the mirror non-empty, and then a missing product counts as no longer
    // sold.
    const Case cases[] = {
        {"empty mirror: everything", [] {}, {"a", "b"}},
        {"bread inactive",
         [this] {
             mirror("a", "320", true);
             mirror("b", "50", false);
         },
         {"a"}},
        {"bread missing",
         [this] {
             mirror("a", "320", true);
             mirror("z", "1", true);
         },
         {"a"}},
        {"nothing left", [this] { mirror("z", "1", true); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wipe clears both the draft and the mirror of the case before, so it must come before
        // the draft is kept again.
        await(db->wipeAll());
        keep(QString::fromUtf8(kKept));
        c.fill();
        auto cart = notifier();
        settle();
        EXPECT_EQ(ids(cart->state()), c.restored);
    }
}

TEST_F(CartNotifierTest, TheKeptCartIsRepricedFromTheMirrorAndTheKeptTiers) {
    // Rice costs 400 now and its tier from 2 units is 350 (kept as numbers); bread is gone, so the 5 off
    // still fits the rice alone.
    keep(QString::fromUtf8(kKept));
    // The 2.5 units of rice reach the new tier from 2, so the price is 350 and the gross 2.5 x 350
    // = 875. With the draft's own tier, which starts at 5 units, the price would have stayed at
    // 400.
    mirror("a", "400", true);
    await(db->setValue(QStringLiteral("tiers:v1"), QStringLiteral(R"({"a":[[2,350]]})")));
    auto cart = notifier();
    settle();
    ASSERT_EQ(ids(cart->state()), QStringList{"a"});
    const CartLine& rice = cart->state().lines()[0];
    EXPECT_EQ(rice.unitPrice(), d("400"));
    EXPECT_EQ(rice.effectivePrice(), d("350"));
    EXPECT_EQ(rice.gross(), d("875"));
    EXPECT_EQ(cart->state().discount(), d("5"));
    // Taken back without being written again.
    EXPECT_EQ(kept(), QString::fromUtf8(kKept));

    // An order discount above what is left is dropped.
    await(db->wipeAll());
    // The pattern matches the order discount alone, since the line discounts are "10" and null.
    // Rice comes to at most 2.5 x 320 = 800, so a discount of 900 no longer fits.
    keep(QString::fromUtf8(kKept).replace(R"("d":"5")", R"("d":"900")"));
    mirror("a", "320", true);
    auto other = notifier();
    settle();
    EXPECT_EQ(ids(other->state()), QStringList{"a"});
    EXPECT_FALSE(other->state().orderDiscount().has_value());
}

TEST_F(CartNotifierTest, ACartBegunMeanwhileIsNeverReplaced) {
    keep(QString::fromUtf8(kKept));
    auto cart = notifier();
    const Cart begun = Cart().add(CartLine("c", "Café", d("90"), d("1"), false));
    // Set right after creation, with no wait in between, so the restore is still under way and
    // finds a cart that isn't empty when it ends.
    cart->set(begun);
    settle();
    EXPECT_TRUE(cart->state() == begun);

    // A notifier gone before its restore ends touches nothing.
    keep(QString::fromUtf8(kKept));
    // Destroyed at once with its restore still pending. The settle then lets the database finish
    // its work, which must not reach the notifier that is gone.
    notifier().reset();
    settle();
    EXPECT_EQ(kept(), QString::fromUtf8(kKept));
}

TEST_F(CartNotifierTest, AnUnreadableKeptCartRestoresNothing) {
    // After the text that isn't JSON, each entry has a single flaw: a quantity as a number, a flag
    // as text, no tiers, a tier without its price, an order discount as a number, lines that are
    // no list. The draft is strict about amounts as text, unlike the separately kept tiers, where
    // numbers are accepted.
    const char* const broken[] = {
        "{not json",
        R"({"u":"u1","d":null,"lines":[{"id":"a","n":"Arroz","p":"320","q":2,"f":true,"d":null,"t":[]}]})",
        R"({"u":"u1","d":null,"lines":[{"id":"a","n":"Arroz","p":"320","q":"2","f":"true","d":null,"t":[]}]})",
        R"({"u":"u1","d":null,"lines":[{"id":"a","n":"Arroz","p":"320","q":"2","f":true,"d":null}]})",
        R"({"u":"u1","d":null,"lines":[{"id":"a","n":"Arroz","p":"320","q":"2","f":true,"d":null,"t":[["1"]]}]})",
        R"({"u":"u1","d":3,"lines":[]})",
        R"({"u":"u1","d":null,"lines":{}})",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        keep(QString::fromUtf8(text));
        auto cart = notifier();
        settle();
        // One bad field discards the whole draft: the readable parts of the line aren't restored
        // either.
        EXPECT_TRUE(cart->state().isEmpty());
    }
}

} // namespace
