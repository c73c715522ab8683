#include "../history_fixture.h"

#include "core/backend/backend_errors.h"
#include "core/money/money.h"
#include "features/sales/data/return_flow.h"
#include "features/sales/data/sales_history_repository.h"

#include <set>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class ReturnFlowTest : public HistoryTest {
protected:
    // The server's sale `id` as the history reads it.
    SaleRow saleRow(const QString& id) {
        for (const SaleRow& sale : historyOf({}).rows)
            if (sale.id == id)
                return sale;
        throw std::runtime_error("sale not read");
    }
};

TEST_F(ReturnFlowTest, QuantitiesStepByOneAndThenByTheFractionLeft) {
    // Arroz is sold by weight: 2,5 kg left; the cola line had 3, 1 of them already back.
    const Json rice = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)), "2.5", 320, {}, 3);
    const Json cola = record(2, havana(QDate(2026, 12, 14), QTime(11, 0)), "3", 180);
    serverLine(idOf(cola))["returned_quantity"] = 1;
    const Json gone = record(3, havana(QDate(2026, 12, 14), QTime(12, 0)), "1");
    serverLine(idOf(gone))["returned_quantity"] = 1;

    ReturnFlow flow(*container, saleRow(idOf(rice)));
    const QString line = flow.items().at(0).id;
    std::vector<QString> up{Money::qty(flow.chosen(line))};
    while (flow.canIncrease(line)) {
        flow.increase(line);
        up.push_back(Money::qty(flow.chosen(line)));
    }
    EXPECT_EQ(up, (std::vector<QString>{"0", "1", "2", "2,5"}));
    std::vector<QString> down;
    while (flow.canDecrease(line)) {
        flow.decrease(line);
        down.push_back(Money::qty(flow.chosen(line)));
    }
    EXPECT_EQ(down, (std::vector<QString>{"1,5", "0,5", "0"}));
    flow.decrease(line);
    EXPECT_EQ(flow.chosen(line), Decimal(0));

    ReturnFlow partly(*container, saleRow(idOf(cola)));
    const QString colaLine = partly.items().at(0).id;
    EXPECT_EQ(partly.items().at(0).left(), Decimal(2));
    for (int i = 0; i < 5; ++i)
        partly.increase(colaLine);
    EXPECT_EQ(partly.chosen(colaLine), Decimal(2));

    // A line returned whole is not offered; a sale of such lines alone is not returnable at all.
    EXPECT_FALSE(saleRow(idOf(gone)).isReturnable());
    EXPECT_TRUE(ReturnFlow(*container, saleRow(idOf(gone))).items().isEmpty());
}

TEST_F(ReturnFlowTest, NothingChosenSendsNothing) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)));
    ReturnFlow flow(*container, saleRow(idOf(sale)));
    const ReturnOutcome outcome = await(flow.save());
    EXPECT_EQ(outcome.kind, ReturnOutcome::Kind::NothingChosen);
    EXPECT_EQ(outcome.message, QStringLiteral("Indica cuántas unidades devuelve el cliente."));
    EXPECT_EQ(calls("register_return"), 0);
}

// The server recorded the return but the answer was lost: the retry from the same sheet sends the same key,
// and the server counts the return once.
TEST_F(ReturnFlowTest, ARetriedReturnWithTheSameKeyReturnsOnce) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)), "1.5", 320, {}, 3);
    const Json stockBefore = serverProduct(3)["stock_quantity"];
    ReturnFlow flow(*container, saleRow(idOf(sale)));
    const QString line = flow.items().at(0).id;
    flow.increase(line);
    flow.increase(line);
    flow.setNote(QStringLiteral("   "));
    backend.addFault("POST", rpcPath(QStringLiteral("register_return")), Fault::committedThenDropped());

    const ReturnOutcome lost = await(flow.save(), 40s);
    EXPECT_EQ(lost.kind, ReturnOutcome::Kind::Failed);
    EXPECT_FALSE(flow.isSaving());
    EXPECT_EQ(flow.chosen(line), Decimal::parse("1.5"));
    backend.clearFaults();
    const ReturnOutcome retried = await(flow.save());
    EXPECT_EQ(retried.kind, ReturnOutcome::Kind::Saved);

    // Every attempt (the client may resend a dropped one by itself) carried the same call.
    std::set<std::string> bodies;
    for (const LoggedRequest& request : backend.requests())
        if (request.path == rpcPath(QStringLiteral("register_return")))
            bodies.insert(request.json().dump());
    EXPECT_GE(calls("register_return"), 2);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(Json::parse(*bodies.begin()),
              (Json{{"p_business", sstr(business())},
                    {"p_sale_id", sale["id"]},
                    {"p_items", Json::array({Json{{"sale_item_id", sstr(line)}, {"quantity", "1.5"}}})},
                    {"p_notes", nullptr},
                    {"p_idempotency_key", sstr(flow.idempotencyKey())}}));
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 1.5);
    EXPECT_EQ(backend.table(QStringLiteral("sale_returns")).size(), 1u);
    EXPECT_EQ(Money::parse(serverProduct(3)["stock_quantity"]),
              Money::parse(stockBefore) + Decimal::parse("1.5"));

    // A sheet opened again starts from nothing with a key of its own.
    ReturnFlow again(*container, saleRow(idOf(sale)));
    EXPECT_NE(again.idempotencyKey(), flow.idempotencyKey());
    EXPECT_TRUE(again.items().isEmpty());
}

// The answer was lost and the sheet closed: opened again, it offers that very return under the same key,
// which the server counts once. Until then no other return of the sale goes beside it: the goods would come
// back twice.
TEST_F(ReturnFlowTest, AReturnWhoseAnswerIsLostComesBackAsItWasAndNoOtherGoesBesideIt) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)), "5", 180);
    QString key;
    QString line;
    {
        ReturnFlow first(*container, saleRow(idOf(sale)));
        line = first.items().at(0).id;
        first.increase(line);
        first.increase(line);
        first.setNote(QStringLiteral("Rotos"));
        // Lost twice: the return is sent again once by itself, under its key, and that answer is lost too.
        backend.addFault("POST", rpcPath(QStringLiteral("register_return")), Fault::committedThenDropped(2));
        EXPECT_EQ(await(first.save(), 40s).kind, ReturnOutcome::Kind::Failed);
        key = first.idempotencyKey();
    }
    backend.clearFaults();
    ReturnFlow reopened(*container, saleRow(idOf(sale)));
    EXPECT_EQ(reopened.idempotencyKey(), key);
    EXPECT_EQ(reopened.chosen(line), Decimal(2));
    EXPECT_EQ(reopened.note(), QStringLiteral("Rotos"));
    reopened.decrease(line);
    const ReturnOutcome other = await(reopened.save());
    EXPECT_EQ(other.kind, ReturnOutcome::Kind::Failed);
    EXPECT_EQ(other.message, ReturnFlow::kUnfinishedReturn);
    reopened.increase(line);
    EXPECT_EQ(await(reopened.save()).kind, ReturnOutcome::Kind::Saved);
    EXPECT_EQ(backend.table(QStringLiteral("sale_returns")).size(), 1u);
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 2);

    // Recorded: the next return of the sale is another one.
    ReturnFlow next(*container, saleRow(idOf(sale)));
    EXPECT_NE(next.idempotencyKey(), key);
    EXPECT_EQ(next.chosen(line), Decimal(0));
}

// A refusal of the server recorded nothing: the sheet may be mended and sent again.
TEST_F(ReturnFlowTest, AReturnTheServerRefusedMayBeMended) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)), "5", 180);
    ReturnFlow flow(*container, saleRow(idOf(sale)));
    const QString line = flow.items().at(0).id;
    flow.increase(line);
    flow.increase(line);
    backend.addFault("POST", rpcPath(QStringLiteral("register_return")),
                     Fault::answer(400, Json{{"message", "INVALID_QUANTITY"}}, 1));
    EXPECT_EQ(await(flow.save()).kind, ReturnOutcome::Kind::Failed);
    flow.decrease(line);
    EXPECT_EQ(await(flow.save()).kind, ReturnOutcome::Kind::Saved);
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 1);
}

TEST_F(ReturnFlowTest, TheServerRefusesWhatCannotBeReturned) {
    const Json sale = record(1, havana(QDate(2026, 12, 14), QTime(10, 0)), "2");
    const QString line = qstr(serverLine(idOf(sale))["id"].get<std::string>());
    SalesHistoryRepository repository(*client);
    struct Case {
        QList<ReturnItem> items;
        const char* code;
    };
    const std::vector<Case> cases{
        {{{line, Decimal(3)}}, "INVALID_QUANTITY"},
        {{{line, Decimal(1)}, {line, Decimal(2)}}, "INVALID_QUANTITY"},
        {{{QStringLiteral("otra-linea"), Decimal(1)}}, "SALE_ITEM_NOT_FOUND"},
    };
    int key = 0;
    for (const Case& c : cases) {
        try {
            await(repository.registerReturn(business(), idOf(sale), c.items, {}, QString::number(++key)));
            ADD_FAILURE() << c.code;
        } catch (const PostgrestException& error) {
            EXPECT_EQ(error.message(), QLatin1String(c.code));
        }
    }
    EXPECT_EQ(serverLine(idOf(sale))["returned_quantity"], 0);
    EXPECT_THROW(await(repository.registerReturn(business(), idOf(sale), {{line, Decimal(0)}}, {}, "k")),
                 StateError);
}

} // namespace
