/*
 * Pays a supplier through the payment flow and checks that one payment is recorded once, however
 * often it is sent. The flow has an id before it sends, and a resend carries the same id, by which
 * the server knows the copy. After an unclear failure the flow is locked: a retry repeats the
 * payment first sent and ignores the fields. That payment outlives the flow, so a new flow for the
 * supplier takes it up until its outcome is known.
 */
#include "../suppliers_fixture.h"

#include "features/parties/data/supplier_payment_flow.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class SupplierPaymentFlowTest : public SuppliersTest {
protected:
    // The base set-up comes first, because the backend and container used here are made ready by
    // it. Tests therefore start from a debt of 1234.5, and one payment of 500 leaves 734.5.
    void SetUp() override {
        SuppliersTest::SetUp();
        supplier = addSupplier("Distribuidora Habana");
        addPurchase(supplier, kDay, "1234.5");
    }
    QString supplier;
};

TEST_F(SupplierPaymentFlowTest, TheAmountStartsAsWhatIsOwedAndIsReadBackTheSame) {
    struct Case {
        const char* owed;
        const char* shown;
    };
    // The debt is offered as typed text: 1234.5 becomes "1.234,50", with two decimals, while 1234
    // stays without any. A debt of zero or below leaves the field empty, since there is nothing to
    // suggest paying.
    for (const Case& c :
         {Case{"1234", "1.234"}, Case{"1234.5", "1.234,50"}, Case{"0", ""}, Case{"-20", ""}}) {
        SupplierPaymentFlow flow(*container, supplier, Decimal::parse(c.owed));
        EXPECT_EQ(flow.initialAmount(), QLatin1String(c.shown)) << c.owed;
        if (!flow.initialAmount().isEmpty()) {
            // Feeds the suggested text straight back in. If the dot were read as a decimal point,
            // accepting the suggestion for 1234 would pay 1.234.
            const auto checked = flow.check({flow.initialAmount(), SupplierPayMethod::Cash, {}});
            ASSERT_TRUE(std::holds_alternative<SupplierPayment>(checked));
            EXPECT_EQ(std::get<SupplierPayment>(checked).amount, Decimal::parse(c.owed));
        }
    }
}

TEST_F(SupplierPaymentFlowTest, AnInvalidAmountIsRefusedWithoutACall) {
    SupplierPaymentFlow flow(*container, supplier, Decimal(0));
    // Zero is refused in both spellings, "0" and "0,00", so the rule looks at the value and not at
    // the text.
    for (const char* typed : {"", "0", "-5", "abc", "0,00"}) {
        const SupplierPaymentOutcome outcome =
            await(flow.pay({QLatin1String(typed), SupplierPayMethod::Cash, {}}));
        EXPECT_EQ(outcome.kind, SupplierPaymentOutcome::Kind::Invalid) << typed;
        EXPECT_EQ(outcome.message, QStringLiteral("Escribe un monto válido.")) << typed;
    }
    // Nothing was sent, so there is no payment to hold on to and the fields must stay open for
    // correction.
    EXPECT_FALSE(flow.isLocked());
    EXPECT_EQ(calls("add_supplier_payment"), 0);
}

TEST_F(SupplierPaymentFlowTest, APaymentSendsItsExactParametersAndRefreshesTheDebt) {
    // Reads the list before paying, so that the zero at the end can only come from a new read and
    // not from a first one.
    ASSERT_EQ(suppliers().front().owed(), Decimal::parse("1234.5"));
    SupplierPaymentFlow flow(*container, supplier, Decimal::parse("1234.5"));
    const SupplierPaymentOutcome paid =
        await(flow.pay({QStringLiteral(" 1.234,50 "), SupplierPayMethod::Transfer, QStringLiteral("  ")}));
    ASSERT_EQ(paid.kind, SupplierPaymentOutcome::Kind::Paid);
    EXPECT_EQ(paid.message, QStringLiteral("Pago registrado: 1.234,50 CUP"));
    // The typed " 1.234,50 " goes out as "1234.5", the method as its Spanish word and the blank
    // note as null. The payment is the last request here because the list has not been asked for
    // again yet.
    EXPECT_EQ(backend.requests().back().json(), (Json{{"p_business", sstr(business())},
                                                      {"p_id", sstr(flow.paymentId())},
                                                      {"p_supplier", sstr(supplier)},
                                                      {"p_amount", "1234.5"},
                                                      {"p_method", "Transferencia"},
                                                      {"p_note", nullptr}}));
    // The id must be a real UUID: fromString gives a null one for text it cannot parse.
    EXPECT_FALSE(QUuid::fromString(flow.paymentId()).isNull());
    EXPECT_EQ(suppliers().front().owed(), Decimal(0));
}

TEST_F(SupplierPaymentFlowTest, ARetryAfterAnUnclearFailureIsRecordedOnce) {
    SupplierPaymentFlow flow(*container, supplier, Decimal::parse("1234.5"));
    // The server records the payment but its answer never arrives.
    backend.addFault("POST", rpcPath(QStringLiteral("add_supplier_payment")), Fault::committedThenDropped(2));
    const SupplierPaymentOutcome lost =
        await(flow.pay({QStringLiteral("500"), SupplierPayMethod::Cash, QStringLiteral("Adelanto")}));
    // Two lost answers are needed to get here, as the flow resends once by itself. Failed means
    // that the outcome is unknown, not that nothing was recorded; the single row below shows that
    // it was.
    ASSERT_EQ(lost.kind, SupplierPaymentOutcome::Kind::Failed);
    EXPECT_FALSE(lost.message.isEmpty());
    EXPECT_TRUE(flow.isLocked());
    ASSERT_EQ(payments().size(), 1u);

    // The retry sends that very payment, whatever the fields say now.
    backend.clearFaults();
    // Amount, method and note all differ from the first press, so anything that leaked in from
    // these fields would show in the message or the row.
    const SupplierPaymentOutcome retried =
        await(flow.pay({QStringLiteral("900"), SupplierPayMethod::Transfer, {}}));
    EXPECT_EQ(retried.kind, SupplierPaymentOutcome::Kind::Paid);
    EXPECT_EQ(retried.message, QStringLiteral("Pago registrado: 500 CUP"));
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(payments()[0]["amount_cup"], 500);
    EXPECT_EQ(payments()[0]["note"], "Adelanto");
    // 1234.5 less 500, taken off once although the payment was sent three times.
    EXPECT_EQ(suppliers().front().owed(), Decimal::parse("734.5"));

    // Another opening of the dialog is another payment.
    SupplierPaymentFlow next(*container, supplier, Decimal::parse("734.5"));
    EXPECT_NE(next.paymentId(), flow.paymentId());
}

// The payment's id is its key: a connection lost on the way sends it again at once, and the server takes the
// second copy for the first.
TEST_F(SupplierPaymentFlowTest, APaymentWhoseAnswerIsLostOnceIsToldAsPaidAndRecordedOnce) {
    SupplierPaymentFlow flow(*container, supplier, Decimal::parse("1234.5"));
    backend.addFault("POST", rpcPath(QStringLiteral("add_supplier_payment")), Fault::committedThenDropped(1));
    EXPECT_EQ(await(flow.pay({QStringLiteral("500"), SupplierPayMethod::Cash, {}})).kind,
              SupplierPaymentOutcome::Kind::Paid);
    // Two sends and one row: the second went out under the same id, and the server did not add it
    // again. For a new customer or supplier the lost answer is settled by reading instead, with
    // one call.
    EXPECT_EQ(calls("add_supplier_payment"), 2);
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(suppliers().front().owed(), Decimal::parse("734.5"));
}

// The dialog closed after an answer that never came: opened again it offers that very payment under its id
// (never a new one, which the server would record beside it) until its outcome is known.
TEST_F(SupplierPaymentFlowTest, AnUnfinishedPaymentKeepsItsIdWhenTheDialogOpensAgain) {
    QString id;
    {
        SupplierPaymentFlow first(*container, supplier, Decimal::parse("1234.5"));
        // Lost twice: sent again once by itself under its id, and that answer is lost too.
        backend.addFault("POST", rpcPath(QStringLiteral("add_supplier_payment")),
                         Fault::committedThenDropped(2));
        EXPECT_EQ(
            await(first.pay({QStringLiteral("500"), SupplierPayMethod::Transfer, QStringLiteral("Adelanto")}))
                .kind,
            SupplierPaymentOutcome::Kind::Failed);
        // Copied out before the flow is gone, to compare with the id of the next one.
        id = first.paymentId();
    }
    backend.clearFaults();
    // The flow is told of a debt of 734.5, yet it must offer 500, because the unfinished payment
    // goes before the usual suggestion.
    SupplierPaymentFlow reopened(*container, supplier, Decimal::parse("734.5"));
    EXPECT_EQ(reopened.paymentId(), id);
    EXPECT_TRUE(reopened.isLocked());
    EXPECT_EQ(reopened.initialAmount(), QStringLiteral("500"));
    ASSERT_TRUE(reopened.sentPayment().has_value());
    EXPECT_EQ(reopened.sentPayment()->method, SupplierPayMethod::Transfer);
    // Again the fields say something else, and the recorded amount is still 500: the lock holds
    // across openings too.
    EXPECT_EQ(await(reopened.pay({QStringLiteral("900"), SupplierPayMethod::Cash, {}})).kind,
              SupplierPaymentOutcome::Kind::Paid);
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(payments()[0]["amount_cup"], 500);

    // Known to have ended: the next opening is a new payment.
    EXPECT_NE(SupplierPaymentFlow(*container, supplier, Decimal(0)).paymentId(), id);
}

// A refusal of the server recorded nothing: the payment may be mended, under a new id.
TEST_F(SupplierPaymentFlowTest, ARefusedPaymentIsFreedForAnotherAttempt) {
    SupplierPaymentFlow flow(*container, supplier, Decimal::parse("1234.5"));
    backend.addFault("POST", rpcPath(QStringLiteral("add_supplier_payment")),
                     Fault::answer(400, Json{{"message", "INVALID_AMOUNT"}}, 1));
    // Taken before paying, because unlocking replaces the id and the old one could not be asked
    // for afterwards.
    const QString id = flow.paymentId();
    EXPECT_EQ(await(flow.pay({QStringLiteral("500"), SupplierPayMethod::Cash, {}})).kind,
              SupplierPaymentOutcome::Kind::Failed);
    // Right after a clear refusal only. Doing this after a lost answer would give the retry a new
    // id, and the server could record both payments.
    flow.unlockAfterRefusal();
    EXPECT_FALSE(flow.isLocked());
    EXPECT_NE(flow.paymentId(), id);
    EXPECT_EQ(await(flow.pay({QStringLiteral("400"), SupplierPayMethod::Cash, {}})).kind,
              SupplierPaymentOutcome::Kind::Paid);
    // The first row is the payment of 400, so the refused 500 left none before it.
    EXPECT_EQ(payments()[0]["amount_cup"], 400);
}

TEST_F(SupplierPaymentFlowTest, AnAmountNoShopMeansIsRefusedNamingTheField) {
    SupplierPaymentFlow flow(*container, supplier, Decimal(0));
    // Ten million million is above the largest amount accepted, one cent short of a million
    // million. It is a valid number, so the message names the field and the maximum instead of
    // asking for a valid amount.
    EXPECT_EQ(std::get<QString>(flow.check({QStringLiteral("10000000000000"), SupplierPayMethod::Cash, {}})),
              QStringLiteral("Monto pagado: es demasiado grande (el máximo es 999.999.999.999,99)."));
    // The comma starts the decimals, so this is ten and a thousandth, not ten thousand and one. It
    // is refused for its third decimal rather than rounded to 10.
    EXPECT_EQ(std::get<QString>(flow.check({QStringLiteral("10,001"), SupplierPayMethod::Cash, {}})),
              QStringLiteral("Monto pagado: usa como máximo 2 decimales (los centavos)."));
}

} // namespace
