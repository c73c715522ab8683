/*
 * Exercises the product form's logic without a screen: the tests set fields, save, leave, look up
 * barcodes and enhance photos, then check the form, the recorded host calls, the outbox and the
 * fake server. The fixture opens one form at a time on the shared container, and its helpers wait
 * until the providers the form depends on have answered. Existing products are read from the local
 * mirror, so that is filled before an edit can load. Faults and a hand-moved clock decide when
 * answers arrive, which is how late, failed and offline cases are reproduced.
 */
#include "products_fixture.h"
#include "sample_jpeg.h"

#include "app/errors/friendly_error.h"
#include "app/ui/reduced_motion.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/ui/product_form_flow.h"
#include "support/backend/barcode_procedures.h"

#include <QBuffer>
#include <QImage>

using namespace verallo;
using namespace verallo::test;

namespace {

// The screen's side of the form: what it was told and asked, with the answers the test chose.
class RecordingHost : public ProductFormHost {
public:
    struct Message {
        QString text;
        bool error;
    };
    std::vector<Message> messages;
    int celebrations = 0;
    int closes = 0;
    int belowCostAsked = 0;
    // The two confirmations default to no, so a test that expects to get past a question has to
    // set the answer first.
    bool belowCostAnswer = false;
    int discardAsked = 0;
    bool discardAnswer = false;
    // Keeps the order of the calls, so a test can check that the indicator went on and then off
    // again.
    std::vector<bool> enhancing;
    int choicesShown = 0;
    bool keepEnhanced = true;

    void showMessage(const QString& text, bool error) override { messages.push_back({text, error}); }
    void celebrate() override { ++celebrations; }
    QCoro::Task<bool> confirmBelowCost() override {
        ++belowCostAsked;
        co_return belowCostAnswer;
    }
    QCoro::Task<bool> confirmDiscard() override {
        ++discardAsked;
        co_return discardAnswer;
    }
    void showEnhancing(bool running) override { enhancing.push_back(running); }
    QCoro::Task<bool> chooseEnhanced(QByteArray, QByteArray) override {
        ++choicesShown;
        co_return keepEnhanced;
    }
    void close() override { ++closes; }

    // Gives a null string when nothing was shown, so a comparison with an expected text fails
    // instead of reading an empty vector.
    QString lastMessage() const { return messages.empty() ? QString() : messages.back().text; }
};

class ProductFormFlowTest : public ProductsTest {
protected:
    void SetUp() override {
        ProductsTest::SetUp();
        installBarcodeProcedures(backend);
        // The expected amounts in the tests rest on these rates: 410 CUP for a dollar and 450 CUP
        // for a euro.
        seedDemoRates(backend, shop);
        membership();
    }
    void TearDown() override {
        // The form was built on the container and points to the host, so it goes before the base
        // fixture is torn down.
        flow.reset();
        ProductsTest::TearDown();
    }

    ProductFormFlow& open(std::optional<QString> id = std::nullopt) {
        // The new form is built before the previous one is destroyed by the assignment. A
        // reference returned by an earlier open() or edit() is dangling from then on.
        flow = std::make_unique<ProductFormFlow>(*container, std::move(id), &host);
        // Waits for the payment set-up, the foreign prices and, for an edit, the product itself.
        // Without this a test could choose a currency before its rate is known.
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return container->read(paymentConfigProvider).hasValue() && flow->fxReady() &&
                   (!flow->isEditing() || flow->isLoaded());
        }));
        return *flow;
    }

    // Opens an existing product once the mirror holds it and its cost and foreign prices have arrived.
    ProductFormFlow& edit(int index) {
        // Has to come before open(), which waits for isLoaded(): a product missing from the mirror
        // never gets there.
        mirror();
        ProductFormFlow& form = open(productId(index));
        // An empty cost counts as not yet arrived, so this helper suits only products whose cost
        // the server returns.
        EXPECT_TRUE(runUntil([&] { return !form.text(FormField::Cost).isEmpty(); }));
        return form;
    }

    void fill(ProductFormFlow& form, const QString& name, const QString& price) {
        form.setText(FormField::Name, name);
        form.setText(FormField::Price, price);
    }

    void mirror() { await(sync->refresh(kProductsRefresh, business())); }

    // The first demo product's price at 0,5 USD and its cost at 0,3 USD, on the server.
    void putDollarPrices() {
        backend.table(QStringLiteral("product_fx"))
            .push_back(Json{{"business_id", sstr(business())},
                            {"product_id", sstr(productId(0))},
                            {"price_currency", "USD"},
                            {"cost_currency", "USD"},
                            {"price_amount", 0.5},
                            {"cost_amount", 0.3}});
        // Drops foreign prices that were already read, so the next form sees the new row.
        container->invalidate(productFxProvider);
    }

    int calls(const char* procedure) { return backend.count("POST", rpcPath(QLatin1String(procedure))); }

    Json lastCall(const char* procedure) {
        // Searches from the newest request backwards. When the procedure was never called the
        // result is a null Json, which makes the comparison in the test fail.
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == rpcPath(QLatin1String(procedure)))
                return it->json();
        return nullptr;
    }

    std::optional<Json> serverProductNamed(const QString& name) {
        for (const Json& row : backend.table(QStringLiteral("products")))
            if (row.value("name", std::string()) == sstr(name))
                return row;
        return std::nullopt;
    }

    // With reduced motion the form closes right after the celebration. Otherwise each
    // await(form.save()) that succeeds would hang until the clock is moved by 700 ms.
    ScopedReduceMotion still{true};
    RecordingHost host;
    // Declared after the host it points to, so it would be destroyed first even without the reset
    // in TearDown.
    std::unique_ptr<ProductFormFlow> flow;
};

TEST_F(ProductFormFlowTest, AProductCreatedOfflineShowsAtOnceIsSentOnceAndKeepsItsId) {
    ProductFormFlow& form = open();
    // The outer spaces are cut off before storing, and a dot followed by three digits groups
    // thousands: "1.500" becomes 1500.
    fill(form, QStringLiteral("  Café Serrano  "), QStringLiteral("1.500"));
    form.setText(FormField::InitialStock, QStringLiteral("12"));
    // The connection goes only after open(), which needs the payment set-up from the server.
    goOffline();

    const SaveOutcome outcome = await(form.save());
    ASSERT_EQ(outcome.status, SaveOutcome::Status::Saved);
    const QString id = *outcome.productId;
    EXPECT_EQ(form.productId(), id);
    EXPECT_EQ(host.lastMessage(), "Producto guardado. Se enviará solo cuando haya conexión.");
    EXPECT_EQ(host.celebrations, 1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_FALSE(form.isBusy());

    const QList<Product> listed =
        productsWhen([&](const QList<Product>& products) { return find(products, id).has_value(); });
    EXPECT_EQ(find(listed, id)->name(), "Café Serrano");
    EXPECT_EQ(find(listed, id)->availableStock(), Decimal(12));
    EXPECT_EQ(find(listed, id)->row().priceCup, Decimal(1500));

    backend.clearFaults();
    await(sync->run(business(), true).task());
    // The second run proves that an entry already sent is not sent again.
    await(sync->run(business(), true).task());
    int onServer = 0;
    // Counts by id, not by name: a server row under another id would mean the product had lost the
    // identity it was given offline.
    for (const Json& row : backend.table(QStringLiteral("products")))
        onServer += row.value("id", std::string()) == sstr(id);
    EXPECT_EQ(onServer, 1);
    // The entry stays in the outbox after sending and is only marked as synced, so the expected
    // size is one, not zero.
    EXPECT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].id, id);
    EXPECT_EQ(outbox()[0].status, OutboxStatus::Synced);
}

TEST_F(ProductFormFlowTest, AnOfflineCreationSaysWhyItsForeignPricesAndPhotoWaitAndSendsNeither) {
    ProductFormFlow& form = open();
    fill(form, QStringLiteral("Aceite"), QStringLiteral("2.50"));
    form.chooseCurrency(FormField::Price, QStringLiteral("USD"));
    // Changing the currency converts the amount already in the field, so the price is typed again
    // in dollars. With two digits after it the dot is a decimal point: "2.50" is 2,5.
    form.setText(FormField::Price, QStringLiteral("2.50"));
    form.chooseCurrency(FormField::Cost, QStringLiteral("USD"));
    form.setText(FormField::Cost, QStringLiteral("2"));
    form.setPhotoBytes(sampleJpeg());
    goOffline();

    const SaveOutcome outcome = await(form.save());
    ASSERT_EQ(outcome.status, SaveOutcome::Status::Saved);
    EXPECT_TRUE(outcome.message.startsWith("Producto guardado. Se enviará solo cuando haya conexión."));
    EXPECT_TRUE(outcome.message.contains("precios en USD o EUR se fijan cuando llegue al servidor"));
    EXPECT_TRUE(outcome.message.contains("La foto se sube cuando el producto llegue al servidor"));
    // Neither the foreign prices nor the photo may be attempted here: both refer to a product the
    // server does not know yet.
    EXPECT_EQ(calls("set_product_fx"), 0);
    EXPECT_EQ(backend.objectPaths().size(), 0u);
    // The queued creation carries amounts already converted to pesos: 2 x 410 gives the 820 of the
    // cost.
    const Json payload = Json::parse(sstr(outbox()[0].payload));
    EXPECT_EQ(payload["p_price_cup"], "1025") << "2.50 USD at 410, in whole pesos";
    EXPECT_EQ(payload["p_cost_cup"], "820");
}

TEST_F(ProductFormFlowTest, AProductCreatedOnlineIsStoredWithItsPhotoAndForeignPrices) {
    Json& settings = backend.table(QStringLiteral("businesses"))[0]["settings"];
    // This setting is what lets the form contribute the product. It is changed before open() and
    // the cached set-up is dropped, so the form works with the new value.
    settings["share_products"] = true;
    container->invalidate(paymentConfigProvider);
    ProductFormFlow& form = open();
    fill(form, QStringLiteral("Tomate triturado"), QStringLiteral("1500"));
    form.chooseCurrency(FormField::Cost, QStringLiteral("EUR"));
    form.setText(FormField::Cost, QStringLiteral("2,10"));
    form.setText(FormField::Sku, QStringLiteral("7700000000017"));
    form.setText(FormField::PackSize, QStringLiteral("6"));
    form.setText(FormField::Description, QStringLiteral(" Lata de 400 g "));
    form.setPhotoBytes(sampleJpeg());

    const SaveOutcome outcome = await(form.save());
    ASSERT_EQ(outcome.status, SaveOutcome::Status::Saved);
    EXPECT_EQ(outcome.message, QString()) << "nothing to note: only the celebration";
    EXPECT_TRUE(host.messages.empty());
    std::optional<Json> product = serverProductNamed(QStringLiteral("Tomate triturado"));
    ASSERT_TRUE(product);
    EXPECT_EQ((*product)["id"], sstr(*outcome.productId));
    EXPECT_EQ((*product)["cost_cup"], 945) << "2,10 EUR at 450";
    EXPECT_EQ((*product)["pack_size"], 6);
    EXPECT_TRUE(QString::fromStdString((*product)["image_url"].get<std::string>()).contains("?v="));
    ASSERT_EQ(backend.objectPaths().size(), 1u);

    // The whole body is compared. The price is included although it is in pesos, because the call
    // sets both sides at once, and "2,10" is sent as the plain number 2.1.
    EXPECT_EQ(lastCall("set_product_fx"), Json({{"p_business", sstr(business())},
                                                {"p_product", sstr(*outcome.productId)},
                                                {"p_price_currency", "CUP"},
                                                {"p_price_amount", "1500"},
                                                {"p_cost_currency", "EUR"},
                                                {"p_cost_amount", "2.1"}}));
    // Saving does not promise that the contribution has already reached the server, so it is
    // awaited separately.
    ASSERT_TRUE(runUntil([&] { return calls("contribute_product") == 1; }));
    EXPECT_EQ(lastCall("contribute_product")["p_name"], "Tomate triturado");
    // The mirror was refreshed before the form closed: the list shows the photo.
    const QList<Product> listed = productsWhen([&](const QList<Product>& products) {
        const auto found = find(products, *outcome.productId);
        return found && found->row().imageUrl.has_value();
    });
    EXPECT_TRUE(find(listed, *outcome.productId));
}

TEST_F(ProductFormFlowTest, TheFormClosesSevenHundredMillisecondsAfterTheCelebration) {
    // Overrides the fixture's reduced motion for this test, which brings the pause before closing
    // back.
    ScopedReduceMotion moving{false};
    ProductFormFlow& form = open();
    fill(form, QStringLiteral("Pan"), QStringLiteral("300"));
    // Started without awaiting it: the save finishes only after the clock has moved, and awaiting
    // it here would block the lines that move it.
    auto saving = SharedFuture<SaveOutcome>::start(form.save());
    ASSERT_TRUE(runUntil([&] { return host.celebrations == 1; }));
    // During the pause the form already counts as saved and is no longer busy, though the save
    // call has not returned.
    EXPECT_TRUE(form.isSaved());
    EXPECT_FALSE(form.isBusy());
    clock.advance(std::chrono::milliseconds(699));
    // Lets a timer that fired too early show itself; without this the check that nothing closed
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.closes, 0);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(runUntil([&] { return saving.isReady(); }));
    EXPECT_EQ(host.closes, 1);
    form.setText(FormField::Name, QStringLiteral("Pan integral"));
    EXPECT_TRUE(await(form.leave()));
    EXPECT_EQ(host.discardAsked, 0) << "a saved form leaves without asking";
}

TEST_F(ProductFormFlowTest, AForeignPriceWhoseRateVanishedIsRefusedAndNothingIsSent) {
    ProductFormFlow& form = open();
    // The price stays empty at first, so there is no peso amount to convert when the currency
    // changes to euros.
    fill(form, QStringLiteral("Queso"), QString());
    form.chooseCurrency(FormField::Price, QStringLiteral("EUR"));
    form.setText(FormField::Price, QStringLiteral("4"));
    form.setText(FormField::Cost, QStringLiteral("3"));
    ASSERT_EQ(form.currency(FormField::Price), "EUR");
    EXPECT_EQ(form.equivalent(FormField::Price), "≈ 1.800 CUP a 450 por EUR");

    // The euro rate is taken away and the set-up read again.
    Json& rates = backend.table(QStringLiteral("exchange_rates"));
    rates.erase(
        std::remove_if(rates.begin(), rates.end(),
                       [](const Json& rate) { return rate.value("currency_code", std::string()) == "EUR"; }),
        rates.end());
    // The form reads rates from the cached set-up, so deleting the row on the server has no effect
    // until that is read again.
    container->invalidate(paymentConfigProvider);
    // Both conditions are needed: the set-up must have a value again, and that value must be the
    // one without the euro.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(paymentConfigProvider).hasValue() && !form.rate(QStringLiteral("EUR"));
    }));
    EXPECT_EQ(form.equivalent(FormField::Price), "Sin tasa de EUR");

    const SaveOutcome outcome = await(form.save());
    // Refused is distinct from Invalid: the number typed is fine, but there is no rate to turn it
    // into pesos. The form still shakes once.
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Refused);
    EXPECT_TRUE(outcome.message.startsWith("Sin tasa de EUR"));
    EXPECT_EQ(host.lastMessage(), outcome.message);
    EXPECT_EQ(form.shakeCount(), 1);
    EXPECT_EQ(calls("create_product"), 0);
    // The outbox is checked as well, since a creation waiting there would be sent later.
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_FALSE(serverProductNamed(QStringLiteral("Queso")));
    EXPECT_EQ(form.text(FormField::Price), "4") << "what was typed stays";
    EXPECT_FALSE(form.isBusy());
}

TEST_F(ProductFormFlowTest, LeavingAsksOnlyWhenSomethingChanged) {
    ProductFormFlow& form = open();
    EXPECT_TRUE(await(form.leave()));
    EXPECT_EQ(host.discardAsked, 0);
    // A clean form closes without a question, so the count is already one before the first change.
    EXPECT_EQ(host.closes, 1);

    form.setText(FormField::Name, QStringLiteral("Pan"));
    EXPECT_TRUE(form.isDirty());
    EXPECT_FALSE(await(form.leave()));
    EXPECT_EQ(host.discardAsked, 1);
    EXPECT_EQ(host.closes, 1) << "the user kept the form";

    host.discardAnswer = true;
    EXPECT_TRUE(await(form.leave()));
    EXPECT_EQ(host.closes, 2);

    // Being dirty is a comparison with the starting state, not a flag set by typing, so restoring
    // the old value makes the form clean again.
    form.setText(FormField::Name, QString());
    EXPECT_FALSE(form.isDirty()) << "back to what it was";
    // Empty bytes are not the same as no bytes: they stand for removing the photo.
    form.setPhotoBytes(QByteArray());
    EXPECT_TRUE(form.isDirty()) << "a photo to remove is a change";
}

TEST_F(ProductFormFlowTest, ACostLoadedIntoAnUntouchedFormKeepsItCleanButNotOnceTyped) {
    mirror();
    // Holds the cost back for three seconds of test time, so the form can be examined while it has
    // the product but not its cost.
    backend.addFault("POST", rpcPath(QStringLiteral("admin_product_costs")), Fault::delayed(3000));
    ProductFormFlow& untouched = open(productId(0));
    ASSERT_TRUE(runUntil([&] { return calls("admin_product_costs") == 1; }));
    EXPECT_EQ(untouched.text(FormField::Name), "Refresco de cola 355 ml");
    EXPECT_EQ(untouched.text(FormField::Price), "180");
    EXPECT_EQ(untouched.text(FormField::MinStock), "5");
    EXPECT_EQ(untouched.text(FormField::Cost), QString());
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(runUntil([&] { return !untouched.text(FormField::Cost).isEmpty(); }));
    EXPECT_EQ(untouched.text(FormField::Cost), "126");
    // The starting state moves along with the loaded cost. If it did not, merely opening a product
    // would make the form ask on leaving.
    EXPECT_FALSE(untouched.isDirty());
    EXPECT_TRUE(await(untouched.leave()));
    EXPECT_EQ(host.discardAsked, 0);

    // This destroys the form behind "untouched", which must not be used below this line.
    ProductFormFlow& typed = open(productId(0));
    // Typing before the cost arrives is what separates this half from the first one.
    typed.setText(FormField::Name, QStringLiteral("Refresco"));
    ASSERT_TRUE(runUntil([&] { return calls("admin_product_costs") == 2; }));
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(runUntil([&] { return !typed.text(FormField::Cost).isEmpty(); }));
    EXPECT_TRUE(typed.isDirty());
    // The name is back to its stored value, but the starting state was not moved: it still has an
    // empty cost while the field now holds 126.
    typed.setText(FormField::Name, QStringLiteral("Refresco de cola 355 ml"));
    EXPECT_TRUE(typed.isDirty()) << "the loaded cost counts once the user had typed";
}

// Amounts go into the fields in the form the fields read (a decimal comma): a cost stored with three decimals
// read back with Spanish grouping was a thousand times itself, and renaming the product saved that.
TEST_F(ProductFormFlowTest, AStoredAmountIsPutIntoItsFieldAsTheFieldReadsIt) {
    serverProduct(0)["cost_cup"] = "8.333";
    serverProduct(0)["price_cup"] = "1250.5";
    ProductFormFlow& form = edit(0);
    EXPECT_EQ(form.text(FormField::Cost), "8,333");
    // A decimal comma and no grouping: the field gets "1250,5", not "1.250,5".
    EXPECT_EQ(form.text(FormField::Price), "1250,5");
    form.setText(FormField::Name, QStringLiteral("Refresco"));
    // Three decimals are refused, not rounded, so an amount the user never touched can stop the
    // save until it is corrected.
    EXPECT_EQ(await(form.save()).status, SaveOutcome::Status::Invalid);
    EXPECT_EQ(form.error(FormField::Cost), QStringLiteral("Usa como máximo 2 decimales"));
    EXPECT_EQ(calls("update_product"), 0);
    form.setText(FormField::Cost, QStringLiteral("8,33"));
    ASSERT_EQ(await(form.save()).status, SaveOutcome::Status::Saved);
    // Amounts leave the form with a decimal point whatever the field shows: "8,33" is sent as
    // "8.33".
    EXPECT_EQ(lastCall("update_product")["p_fields"]["cost_cup"], "8.33");
    EXPECT_EQ(lastCall("update_product")["p_fields"]["price_cup"], "1250.5");
}

// A read that arrives after the user typed never replaces what was typed, and the save sends the typed value.
TEST_F(ProductFormFlowTest, ALateReadNeverOverwritesWhatTheUserTyped) {
    // The stored prices are in dollars, so a late read would change the currencies as well as the
    // two amounts.
    putDollarPrices();
    mirror();
    backend.addFault("POST", rpcPath(QStringLiteral("admin_product_costs")), Fault::delayed(3000));
    backend.addFault("POST", rpcPath(QStringLiteral("product_fx_list")), Fault::delayed(3000));
    // Built directly because open() waits for the foreign prices, and those are held back until
    // the clock moves further down.
    flow = std::make_unique<ProductFormFlow>(*container, productId(0), &host);
    ProductFormFlow& form = *flow;
    // The typing has to fall between two moments: after the product has loaded and while its cost
    // is still on the way.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return form.isLoaded() && calls("admin_product_costs") == 1;
    }));
    form.setText(FormField::Cost, QStringLiteral("150"));
    form.setText(FormField::Price, QStringLiteral("210"));
    clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return form.fxReady();
    }));
    // Gives work that is still pending the chance to finish, so that a late write into the fields
    // would be seen by the checks below.
    settle(*db, {.container = container.get()});
    EXPECT_EQ(form.text(FormField::Cost), "150");
    EXPECT_EQ(form.text(FormField::Price), "210");
    // Typing an amount also keeps its currency: 210 stays in pesos, since under the stored dollars
    // the same digits would be a far higher price.
    EXPECT_EQ(form.currency(FormField::Price), "CUP");
    EXPECT_EQ(form.currency(FormField::Cost), "CUP");
    ASSERT_EQ(await(form.save()).status, SaveOutcome::Status::Saved);
    EXPECT_EQ(lastCall("update_product")["p_fields"]["cost_cup"], "150");
    EXPECT_EQ(lastCall("update_product")["p_fields"]["price_cup"], "210");
}

// Until the product is in the fields, a save would write the form's defaults over it.
TEST_F(ProductFormFlowTest, AProductIsNotSavedBeforeItHasLoaded) {
    // The mirror has not been filled yet, so the product cannot load. open() would wait for it in
    // vain.
    flow = std::make_unique<ProductFormFlow>(*container, productId(0), &host);
    ASSERT_FALSE(flow->isLoaded());
    flow->setText(FormField::Name, QStringLiteral("Refresco"));
    flow->setText(FormField::Price, QStringLiteral("100"));
    const SaveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Ignored);
    EXPECT_EQ(host.lastMessage(), QStringLiteral("Espera a que cargue el producto para guardarlo."));
    EXPECT_EQ(calls("update_product"), 0);
    // Typed before the product arrived, the name stands once it does.
    mirror();
    // The same form goes on living: filling the mirror is enough for it to load, without opening
    // it again.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return flow->isLoaded();
    }));
    EXPECT_EQ(flow->text(FormField::Name), "Refresco");
    EXPECT_EQ(flow->text(FormField::Unit), "unidad");
}

TEST_F(ProductFormFlowTest, AFailedUpdateKeepsEverythingTyped) {
    ProductFormFlow& form = edit(0);
    form.setText(FormField::Name, QStringLiteral("Refresco grande"));
    form.setText(FormField::Price, QStringLiteral("200"));
    form.setAllowsFraction(true);
    // Taken after the last change, so any field altered by the failed save would show as a
    // difference.
    const QString before = form.fingerprint();
    // The server answers with an error here, so the save fails and the form stays open; the
    // offline creations above count as saved because they wait in the outbox.
    backend.addFault("POST", rpcPath(QStringLiteral("update_product")),
                     Fault::answer(500, Json{{"message", "boom"}}));

    const SaveOutcome outcome = await(form.save());
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_TRUE(host.messages.back().error);
    EXPECT_EQ(host.messages.back().text, outcome.message);
    EXPECT_EQ(form.fingerprint(), before);
    EXPECT_TRUE(form.isDirty());
    EXPECT_FALSE(form.isBusy());
    EXPECT_FALSE(form.isSaved());
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(host.celebrations, 0);
}

TEST_F(ProductFormFlowTest, AnUpdateSendsTheFixedFieldsAndAsksBeforeSellingBelowCost) {
    ProductFormFlow& form = edit(0);
    // Below the cost of 126, so the server turns the update down until it is confirmed.
    form.setText(FormField::Price, QStringLiteral("100"));
    form.setText(FormField::PackSize, QString());
    form.setText(FormField::Sku, QString());
    form.setActive(false);

    SaveOutcome outcome = await(form.save());
    EXPECT_EQ(host.belowCostAsked, 1);
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed) << "the user declined";
    EXPECT_EQ(host.lastMessage(), friendlyError(QStringLiteral("BELOW_COST")));
    // One call was made although the user declined: the update goes out first, the question
    // follows the server's refusal, and a no sends nothing more.
    EXPECT_EQ(calls("update_product"), 1);

    host.belowCostAnswer = true;
    outcome = await(form.save());
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Saved);
    // The earlier answer is not remembered: each save that runs into the cost asks again, and a
    // yes repeats the call with the confirmation set.
    EXPECT_EQ(host.belowCostAsked, 2);
    const Json sent = lastCall("update_product");
    EXPECT_EQ(sent["p_confirm_below_cost"], true);
    const Json fields = sent["p_fields"];
    std::vector<std::string> keys;
    for (const auto& [key, value] : fields.items())
        keys.push_back(key);
    // Names and order are both compared, so a field that is added, dropped or moved fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "sku", "unit", "allows_fraction", "price_cup",
                                              "cost_cup", "min_stock", "pack_size", "is_active",
                                              "category_id", "show_in_catalog"}));
    EXPECT_EQ(fields["price_cup"], "100");
    EXPECT_EQ(fields["cost_cup"], "126");
    // Emptied fields are sent as null. Leaving them out would not tell the server to clear the old
    // value.
    EXPECT_TRUE(fields["pack_size"].is_null());
    EXPECT_TRUE(fields["sku"].is_null());
    EXPECT_EQ(fields["is_active"], false);
    EXPECT_EQ(calls("set_product_fx"), 0) << "all in CUP";
}

TEST_F(ProductFormFlowTest, AProductOnceInDollarsStillSendsItsForeignPricesWhenSwitchedBack) {
    putDollarPrices();
    ProductFormFlow& form = edit(0);
    ASSERT_TRUE(runUntil([&] { return form.currency(FormField::Price) == "USD"; }));
    EXPECT_EQ(form.text(FormField::Price), "0,5");
    EXPECT_EQ(form.text(FormField::Cost), "0,3");
    // Replacing the peso amounts with the stored dollar ones is loading, not editing, so it must
    // not count as a change.
    EXPECT_FALSE(form.isDirty());
    EXPECT_EQ(form.currencyInfo(), "El precio en CUP se actualiza solo cuando cambia la tasa.");

    form.chooseCurrency(FormField::Price, QStringLiteral("CUP"));
    form.chooseCurrency(FormField::Cost, QStringLiteral("CUP"));
    // Switching back converts at 410: 0,5 gives 205 and 0,3 gives 123.
    EXPECT_EQ(form.text(FormField::Price), "205");
    EXPECT_EQ(form.text(FormField::Cost), "123");
    // Still true with both sides in pesos, because the server holds dollar prices for this product
    // and has to be told they no longer apply.
    EXPECT_TRUE(form.needsFx());
    ASSERT_EQ(await(form.save()).status, SaveOutcome::Status::Saved);
    EXPECT_EQ(lastCall("set_product_fx")["p_price_currency"], "CUP");
    EXPECT_EQ(lastCall("set_product_fx")["p_cost_currency"], "CUP");
    EXPECT_EQ(lastCall("update_product")["p_fields"]["price_cup"], "205");
}

TEST_F(ProductFormFlowTest, TheCurrencyMenuOffersOnlyCurrenciesWithARate) {
    Json& rates = backend.table(QStringLiteral("exchange_rates"));
    // Done before open(), so the first read of the set-up already lacks the euro and nothing has
    // to be invalidated.
    rates.erase(
        std::remove_if(rates.begin(), rates.end(),
                       [](const Json& rate) { return rate.value("currency_code", std::string()) == "EUR"; }),
        rates.end());
    ProductFormFlow& form = open();
    const QList<CurrencyChoice> choices = form.currencyChoices(FormField::Price);
    ASSERT_EQ(choices.size(), 3);
    EXPECT_TRUE(choices[0].enabled && choices[0].current);
    EXPECT_TRUE(choices[1].enabled);
    EXPECT_EQ(choices[2].label, "EUR (sin tasa)");
    EXPECT_FALSE(choices[2].enabled);
    // The form itself refuses the currency and does not rely on the menu having disabled the
    // entry.
    form.chooseCurrency(FormField::Price, QStringLiteral("EUR"));
    EXPECT_EQ(form.currency(FormField::Price), "CUP") << "a currency without a rate cannot be chosen";

    form.setText(FormField::Price, QStringLiteral("1000"));
    form.chooseCurrency(FormField::Price, QStringLiteral("USD"));
    // 1000 / 410 is 2,439..., rounded to two decimals.
    EXPECT_EQ(form.text(FormField::Price), "2,44");
    EXPECT_EQ(form.currencyInfo(), "El precio en CUP se actualiza solo cuando cambia la tasa.");
}

TEST_F(ProductFormFlowTest, InvalidFieldsShakeAndOpenMoreOptionsOnlyForTheirOwnErrors) {
    ProductFormFlow& form = open();
    form.setText(FormField::Price, QStringLiteral("10"));
    SaveOutcome outcome = await(form.save());
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Invalid);
    EXPECT_EQ(host.lastMessage(), "Revisa los campos marcados en rojo y vuelve a guardar.");
    EXPECT_EQ(form.error(FormField::Name), "Escribe el nombre del producto");
    EXPECT_EQ(form.shakeCount(), 1);
    EXPECT_FALSE(form.isMoreOpen()) << "a name error alone";

    form.setText(FormField::Name, QStringLiteral("Pan"));
    EXPECT_EQ(form.error(FormField::Name), std::nullopt) << "typing clears the message";
    // The minimum stock sits under "more options", and leaving it empty is an error. That section
    // must open, or the marked field would stay out of sight.
    form.setText(FormField::MinStock, QString());
    outcome = await(form.save());
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Invalid);
    EXPECT_TRUE(form.isMoreOpen());
    EXPECT_EQ(form.shakeCount(), 2);
    EXPECT_EQ(calls("create_product"), 0);

    // Closed by hand so that the opening checked at the end can come only from the pack size.
    form.setMoreOpen(false);
    form.setText(FormField::MinStock, QStringLiteral("2"));
    // Read as two and a half, which a product not sold in fractions cannot have.
    form.setText(FormField::PackSize, QStringLiteral("2.5"));
    await(form.save());
    EXPECT_EQ(form.error(FormField::PackSize), "Quita los decimales o activa «Fraccionable»");
    EXPECT_TRUE(form.isMoreOpen());
}

TEST_F(ProductFormFlowTest, ABarcodeIsLookedUpOnlyForANewProductByAnAdminOnce) {
    ProductFormFlow& form = open();
    // One code is too short with seven digits, one contains a letter, and one is too long with
    // fifteen digits; none of them reaches the server.
    for (const char* code : {"1234567", "75010000001A", "123456789012345"}) {
        // The field is set along with each lookup because an answer counts only while its code is
        // still in the field.
        form.setText(FormField::Sku, QString::fromLatin1(code));
        await(form.lookup(QString::fromLatin1(code)));
    }
    EXPECT_EQ(calls("lookup_barcode"), 0);

    form.setText(FormField::Sku, QStringLiteral("7501000000107"));
    // The surrounding spaces are cut off, so this code matches the one in the field and the repeat
    // below is recognised as the same.
    await(form.lookup(QStringLiteral(" 7501000000107 ")));
    ASSERT_TRUE(form.hit());
    EXPECT_EQ(form.hit()->fullName(), "La Huerta Tomate triturado");
    await(form.lookup(QStringLiteral("7501000000107")));
    EXPECT_EQ(calls("lookup_barcode"), 1) << "the same code twice";

    form.setText(FormField::Name, QStringLiteral("Mi tomate"));
    form.setText(FormField::Unit, QStringLiteral("g"));
    // Taking the hit over fills what the user left empty, here the pack size and the photo, and
    // then clears the hit so it is not offered again.
    form.useHit();
    EXPECT_EQ(form.text(FormField::Name), "Mi tomate") << "what was typed stays";
    EXPECT_EQ(form.text(FormField::PackSize), "400");
    ASSERT_TRUE(form.photoBytes());
    EXPECT_FALSE(form.photoBytes()->isEmpty());
    EXPECT_FALSE(form.hit());

    form.setText(FormField::Sku, QStringLiteral("7509999999999"));
    await(form.lookup(QStringLiteral("7509999999999")));
    EXPECT_TRUE(form.isLookupNotFound());

    backend.addFault("POST", rpcPath(QStringLiteral("lookup_barcode")), Fault::answer(500, Json::object()));
    form.setText(FormField::Sku, QStringLiteral("7501000000206"));
    await(form.lookup(QStringLiteral("7501000000206")));
    // "Not found" is reserved for an answer from the server that has no product; an error says
    // nothing about the code.
    EXPECT_FALSE(form.isLookupNotFound()) << "a failed lookup shows nothing";
    EXPECT_FALSE(form.hit());
    EXPECT_FALSE(form.isLookupRunning());

    ProductFormFlow& editing = edit(1);
    await(editing.lookup(QStringLiteral("7501000000206")));
    // The three calls are the code that was found, the unknown one and the failed one; the edit
    // adds none.
    EXPECT_EQ(calls("lookup_barcode"), 3) << "an edit looks nothing up";
}

TEST_F(ProductFormFlowTest, AnAnswerForACodeNoLongerInTheFieldIsDropped) {
    ProductFormFlow& form = open();
    backend.addFault("POST", rpcPath(QStringLiteral("lookup_barcode")), Fault::delayed(2000));
    form.setText(FormField::Sku, QStringLiteral("7501000000107"));
    // Started without awaiting it, so the field can change while the answer is still on its way.
    auto lookup = SharedFuture<void>::start(form.lookup(QStringLiteral("7501000000107")));
    EXPECT_TRUE(form.isLookupRunning());
    // The code in the field no longer matches the one asked for, so the late answer must produce
    // neither a hit nor a "not found".
    form.setText(FormField::Sku, QStringLiteral("75010000001"));
    ASSERT_TRUE(runUntil([&] { return calls("lookup_barcode") == 1; }));
    clock.advance(std::chrono::seconds(2));
    ASSERT_TRUE(runUntil([&] { return lookup.isReady(); }));
    EXPECT_FALSE(form.hit());
    EXPECT_FALSE(form.isLookupNotFound());
    EXPECT_FALSE(form.isLookupRunning());
}

TEST_F(ProductFormFlowTest, ASellerLooksNothingUp) {
    // The role changes before the form is opened, so the form starts out with the seller's rights.
    becomeSeller();
    ProductFormFlow& form = open();
    form.setText(FormField::Sku, QStringLiteral("7501000000107"));
    await(form.lookup(QStringLiteral("7501000000107")));
    EXPECT_EQ(calls("lookup_barcode"), 0);
    EXPECT_FALSE(form.isAdmin());
}

TEST_F(ProductFormFlowTest, APhotoRemovalThatFailsIsNotedAfterTheSave) {
    // Set before edit() fills the mirror, because the form takes the stored photo from there.
    backend.table(QStringLiteral("products"))[0]["image_url"] = sstr(backend.url() + "/x.jpg");
    ProductFormFlow& form = edit(0);
    ASSERT_TRUE(form.storedPhoto());
    EXPECT_EQ(form.photoCaption(), "Toca para cambiar la foto");
    EXPECT_TRUE(form.canRemovePhoto());
    form.setPhotoBytes(QByteArray());
    // The old photo disappears from the form at once, although the server still has it until the
    // save.
    EXPECT_EQ(form.shownPhotoAddress(), std::nullopt);
    EXPECT_EQ(form.photoCaption(), "Añadir foto (aparece en el catálogo)");
    backend.addFault("DELETE", QStringLiteral("/storage/v1/object/productos"),
                     Fault::answer(503, Json::object()));

    const SaveOutcome outcome = await(form.save());
    // The product and its photo are saved in separate steps. A failed removal does not undo the
    // first: it adds a note that is not an error, and the form still closes.
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Saved);
    EXPECT_EQ(host.lastMessage(),
              "Producto guardado. La foto no se pudo subir sin conexión: vuelve a añadirla "
              "cuando haya internet.");
    EXPECT_FALSE(host.messages.back().error);
    EXPECT_EQ(host.closes, 1);
}

TEST_F(ProductFormFlowTest, AnEnhancedPhotoReplacesThePickedOneOnlyWhenTheUserKeepsIt) {
    ProductFormFlow& form = open();
    const QByteArray picked = encodedImage(productShot({800, 600}), "JPG");
    form.setPhotoBytes(picked);

    host.keepEnhanced = false;
    EXPECT_EQ(await(form.enhancePhoto()), EnhanceOutcome::Kept);
    EXPECT_EQ(form.photoBytes(), picked);
    // The indicator is switched off again even when the user keeps the original.
    EXPECT_EQ(host.enhancing, std::vector<bool>({true, false}));
    EXPECT_EQ(host.choicesShown, 1);

    host.keepEnhanced = true;
    EXPECT_EQ(await(form.enhancePhoto()), EnhanceOutcome::Replaced);
    ASSERT_TRUE(form.photoBytes().has_value());
    // The picked photo measured 800 x 600, so the square size proves that the bytes were replaced.
    EXPECT_EQ(QImage::fromData(*form.photoBytes()).size(), QSize(1080, 1080));
    EXPECT_FALSE(form.isEnhancing());

    form.setPhotoBytes(sampleJpeg());
    EXPECT_EQ(await(form.enhancePhoto()), EnhanceOutcome::Failed) << "a flat picture has no object";
    EXPECT_EQ(form.photoBytes(), sampleJpeg());
    EXPECT_EQ(host.lastMessage(), "No se pudo mejorar esta foto. Se queda la original; prueba con otra con "
                                  "el producto bien a la vista.");
    // Still two after the failure: without an enhanced picture there is nothing to choose between,
    // so the host is not asked.
    EXPECT_EQ(host.choicesShown, 2);

    // Empty bytes mark a removal, so there is no picture to work on and the request is ignored
    // instead of failing.
    form.setPhotoBytes(QByteArray());
    EXPECT_EQ(await(form.enhancePhoto()), EnhanceOutcome::Ignored) << "only a photo not stored yet";
}
} // namespace
