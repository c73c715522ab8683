/*
 * Runs the customer editor's check and save against the fixture's fake backend, from a typed form
 * to the stored customer. A flow built without a customer makes a new one, and a flow built from a
 * customer edits it. Results are looked at from two sides: the JSON of the last upsert request,
 * and the customer as the provider lists it afterwards. Faults are queued on the backend before
 * the save they should hit, since they apply to requests still to come. The base currency label is
 * shared by the whole process, so the fixture puts it back after a test.
 */
#include "../customers_fixture.h"

#include "core/money/money.h"
#include "features/parties/data/customer_editor_flow.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class CustomerEditorFlowTest : public CustomersTest {
protected:
    // The label is static state of Money and outlives the test's container. Without this reset the
    // test that switches it to USD would change the texts seen by later tests in the same run. It
    // also runs when a test stops early at a failed ASSERT.
    void TearDown() override {
        Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
        CustomersTest::TearDown();
    }
    // Goes through the provider rather than the backend's table, so it also shows that the book
    // was read again after a save. An unknown id throws, which fails the test instead of handing
    // back a blank customer.
    Customer customerOf(const QString& id) {
        for (const Customer& customer : await(container->readFuture(customersProvider).task()))
            if (customer.id() == id)
                return customer;
        throw std::runtime_error("no such customer");
    }
    Json lastCall() {
        // Searches from the newest request backwards, because a save can be followed by a read of
        // the book and the last request need not be the upsert. With no upsert sent the result is
        // a JSON null.
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == QLatin1String("/rpc/upsert_customer"))
                return it->json();
        return nullptr;
    }
};

TEST_F(CustomerEditorFlowTest, RefusesANameTooShortOrALimitThatIsNotAnAmountNotBelowZero) {
    CustomerEditorFlow flow(*container, std::nullopt);
    struct Case {
        CustomerForm form;
        bool accepted;
        // The amount the typed limit should be read as. It is empty both for an accepted form
        // without a limit and for refused rows, where the loop leaves before reading it.
        std::optional<const char*> limit;
    };
    // A dot groups thousands and a comma starts the decimals, so "1.500" is 1500 and " 2.000,50 "
    // is 2000.5. A typed "0" is a real limit of zero, while an empty field means no limit. "  Al
    // " passes because two letters remain after trimming.
    const Case cases[] = {
        {{"A", "", "", ""}, false, std::nullopt},        {{"  Al  ", "", "", ""}, true, std::nullopt},
        {{"Ana", "", "mucho", ""}, false, std::nullopt}, {{"Ana", "", "-5", ""}, false, std::nullopt},
        {{"Ana", "", "-0,01", ""}, false, std::nullopt}, {{"Ana", "", "0", ""}, true, "0"},
        {{"Ana", "", "1.500", ""}, true, "1500"},        {{"Ana", "", " 2.000,50 ", ""}, true, "2000.5"},
    };
    for (const Case& c : cases) {
        // The answer is a variant: either the cleaned input, ready to send, or the message to
        // show. get_if gives a null pointer when it holds the message.
        const auto checked = flow.check(c.form);
        const auto* input = std::get_if<CustomerInput>(&checked);
        EXPECT_EQ(input != nullptr, c.accepted)
            << c.form.name.toStdString() << " / " << c.form.limit.toStdString();
        // A refused row has no input to compare, so the loop must move on before the dereference
        // below.
        if (!input) {
            EXPECT_EQ(std::get<QString>(checked), CustomerEditorFlow::kInvalid);
            continue;
        }
        EXPECT_EQ(input->creditLimit,
                  c.limit ? std::optional<Decimal>(Decimal::parse(*c.limit)) : std::nullopt);
    }
}

TEST_F(CustomerEditorFlowTest, ARefusedInputCallsNothing) {
    CustomerEditorFlow flow(*container, std::nullopt);
    const CustomerSaveOutcome outcome = await(flow.save({"Ana", "", "-100", ""}));
    EXPECT_EQ(outcome.kind, CustomerSaveOutcome::Kind::Invalid);
    EXPECT_EQ(outcome.message, QStringLiteral("Escribe un nombre (al menos 2 letras) y un límite válido."));
    // The form is judged before anything is sent; a count of one here would mean the refusal came
    // from the server.
    EXPECT_EQ(calls("upsert_customer"), 0);
}

TEST_F(CustomerEditorFlowTest, ANewCustomerIsSavedWithItsTrimmedTextsAndEmptyOnesAsNull) {
    CustomerEditorFlow flow(*container, std::nullopt);
    EXPECT_TRUE(flow.isNew());
    EXPECT_EQ(flow.title(), QStringLiteral("Nuevo cliente"));
    membership();
    const CustomerSaveOutcome outcome = await(flow.save({"  Marta Pérez ", "   ", "", " Paga los viernes "}));
    ASSERT_EQ(outcome.kind, CustomerSaveOutcome::Kind::Saved) << outcome.message.toStdString();
    // The whole text is compared, so the order of the keys counts as well as their values. The
    // phone of three blanks and the empty limit go out as null, not as empty strings or zero.
    EXPECT_EQ(
        lastCall().dump(),
        R"({"p_business":")" + sstr(business()) +
            R"(","p_id":null,"p_name":"Marta Pérez","p_phone":null,"p_notes":"Paga los viernes","p_credit_limit":null})");
    const Customer saved = customerOf(outcome.customerId);
    EXPECT_EQ(saved.name(), QStringLiteral("Marta Pérez"));
    EXPECT_FALSE(saved.creditLimit().has_value());
}

TEST_F(CustomerEditorFlowTest, AnExistingLimitWithThousandsComesBackUnchanged) {
    // The stored 1500 must be shown as "1.500" and read back as 1500. If the dot were taken for a
    // decimal point, editing just the name would quietly turn the limit into 1.5.
    const QString id = addCustomer("Marta", "+53 5 234 5678", 1500, "Vecina");
    CustomerEditorFlow flow(*container, customerOf(id));
    EXPECT_EQ(flow.title(), QStringLiteral("Editar cliente"));
    EXPECT_EQ(flow.initial(), (CustomerForm{"Marta", "+53 5 234 5678", "1.500", "Vecina"}));
    // The form as first shown must not count as a change, even though its limit was reformatted
    // from a number to text.
    EXPECT_FALSE(flow.isChanged(flow.initial()));
    CustomerForm edited = flow.initial();
    edited.name = QStringLiteral("Marta P.");
    EXPECT_TRUE(flow.isChanged(edited));

    const CustomerSaveOutcome outcome = await(flow.save(edited));
    ASSERT_EQ(outcome.kind, CustomerSaveOutcome::Kind::Saved);
    EXPECT_EQ(outcome.customerId, id);
    // The amount travels as a string of plain digits, without the thousands dot the form shows.
    EXPECT_EQ(lastCall()["p_credit_limit"], "1500");
    EXPECT_EQ(lastCall()["p_id"], sstr(id));
    EXPECT_EQ(customerOf(id).name(), QStringLiteral("Marta P."));
}

TEST_F(CustomerEditorFlowTest, TheLimitLabelNamesTheShopsBaseCurrency) {
    EXPECT_EQ(CustomerEditorFlow::limitLabel(), QStringLiteral("Límite de crédito en CUP (opcional)"));
    // The second label differs without a new flow, so the currency is looked up at the call and
    // not fixed at the first use.
    Money::setBaseCurrencyLabel(QStringLiteral("USD"));
    EXPECT_EQ(CustomerEditorFlow::limitLabel(), QStringLiteral("Límite de crédito en USD (opcional)"));
}

TEST_F(CustomerEditorFlowTest, ASellerIsRefusedByTheServerAndToldWhy) {
    becomeRole("seller");
    CustomerEditorFlow flow(*container, std::nullopt);
    const CustomerSaveOutcome outcome = await(flow.save({"Marta", "", "", ""}));
    // Failed and not Invalid: the form itself is fine, and the refusal arrives as the answer to
    // the request. The empty table below shows that nothing was stored.
    EXPECT_EQ(outcome.kind, CustomerSaveOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message, QStringLiteral("Esto solo lo puede hacer el dueño o administrador."));
    EXPECT_TRUE(backend.table(QStringLiteral("customers")).empty());
}

// One press whose answer is lost after the server made the customer: the book is read back and the save is
// told as what it was, once (the press used to make two customers and say saved, or one and say failed).
TEST_F(CustomerEditorFlowTest, ANewCustomerWhoseAnswerIsLostIsMadeOnceAndSaidSaved) {
    membership();
    backend.addFault("POST", rpcPath(QStringLiteral("upsert_customer")), Fault::committedThenDropped(1));
    CustomerEditorFlow flow(*container, std::nullopt);
    const CustomerSaveOutcome saved = await(flow.save({"Marta", "", "", ""}));
    ASSERT_EQ(saved.kind, CustomerSaveOutcome::Kind::Saved) << saved.message.toStdString();
    EXPECT_EQ(backend.table(QStringLiteral("customers")).size(), 1u);
    // One call means that the flow found the customer by reading the book and did not send the
    // save a second time.
    EXPECT_EQ(calls("upsert_customer"), 1);
    EXPECT_EQ(customerOf(saved.customerId).name(), QStringLiteral("Marta"));
    // A namesake already in the book is not taken for the one just made.
    const CustomerSaveOutcome second =
        await(CustomerEditorFlow(*container, std::nullopt).save({"Marta", "", "", ""}));
    EXPECT_EQ(second.kind, CustomerSaveOutcome::Kind::Saved);
    // Both customers are called Marta, so a match by name alone would return the first id here and
    // hide the second customer.
    EXPECT_NE(second.customerId, saved.customerId);
    // Never reached the server: not in the book read back, so it is sent again once, in the same press.
    backend.addFault("POST", rpcPath(QStringLiteral("upsert_customer")), Fault::dropped(1));
    EXPECT_EQ(await(CustomerEditorFlow(*container, std::nullopt).save({"Marta", "", "", ""})).kind,
              CustomerSaveOutcome::Kind::Saved);
    EXPECT_EQ(backend.table(QStringLiteral("customers")).size(), 3u);
    // Lost twice: the press fails, and nothing stands beside what the server holds.
    backend.addFault("POST", rpcPath(QStringLiteral("upsert_customer")), Fault::dropped(2));
    EXPECT_EQ(await(CustomerEditorFlow(*container, std::nullopt).save({"Marta", "", "", ""})).kind,
              CustomerSaveOutcome::Kind::Failed);
    EXPECT_EQ(backend.table(QStringLiteral("customers")).size(), 3u);
}

TEST_F(CustomerEditorFlowTest, ANameThatShowsNothingOrAnAbsurdLimitIsRefused) {
    CustomerEditorFlow flow(*container, std::nullopt);
    // Both names are three characters long but show fewer than two letters: the first is
    // zero-width spaces, the second one letter with a combining accent and a joiner. Counting
    // characters alone would let them pass.
    for (const CustomerForm& form : {CustomerForm{QString::fromUtf8("\u200B\u200B\u200B"), "", "", ""},
                                     CustomerForm{QString::fromUtf8("A\u0301\u200D"), "", "", ""}})
        EXPECT_EQ(std::get<QString>(flow.check(form)), CustomerEditorFlow::kInvalid);
    // "1e30" is read as a number, so it gets the message about size rather than the general one.
    // "0,001" is small enough but has three decimals, and gets its own text.
    EXPECT_EQ(std::get<QString>(flow.check({"Ana", "", "1e30", ""})),
              QStringLiteral("Límite de crédito: es demasiado grande (el máximo es 999.999.999.999,99)."));
    EXPECT_EQ(std::get<QString>(flow.check({"Ana", "", "0,001", ""})),
              QStringLiteral("Límite de crédito: usa como máximo 2 decimales (los centavos)."));
}

TEST_F(CustomerEditorFlowTest, ASaveThatHangsGivesUpAfterFifteenSeconds) {
    membership();
    backend.addFault("POST", rpcPath(QStringLiteral("upsert_customer")), Fault::hanging());
    CustomerEditorFlow flow(*container, std::nullopt);
    // Starts the save without waiting for it. Awaiting it here would block on the hanging request,
    // and the clock could never be moved.
    auto pending = SharedFuture<CustomerSaveOutcome>::start(flow.save({"Marta", "", "", ""}));
    // The request must be on its way before the clock moves; advancing earlier could spend the
    // fifteen seconds before the save began to wait.
    runUntil([&] { return calls("upsert_customer") == 1; });
    clock.advance(15s);
    // Moving the clock does not by itself finish the save, so the loop is run until the result is
    // there. The ASSERT keeps result() from being read on an unfinished future.
    ASSERT_TRUE(runUntil([&] { return pending.isReady(); }));
    EXPECT_EQ(pending.result().kind, CustomerSaveOutcome::Kind::Failed);
}

} // namespace
