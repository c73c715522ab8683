/*
 * Drives OrdersFlow against a fake backend and checks both sides of each step: what the flow
 * shows, and what the backend logged or stored. A test takes a settled flow from open(), then
 * changes the filter, refreshes or cancels, and polls until the new state has arrived. Waits that
 * hang on the list flush the container inside the polled condition. The seeded orders are two
 * pending, P-0001 and P-0002, and one cancelled, P-0003, so expected counts derive from those
 * three. Faults must be in place before the call they are meant to hit.
 */
#include "orders_fixture.h"

#include "features/orders/data/orders_flow.h"
#include "features/orders/data/orders_repository.h"

namespace verallo {
namespace {

using test::await;
using test::runUntil;
using Kind = OrderActionOutcome::Kind;

const QString kCancel = QStringLiteral("cancel_catalog_order");

class OrdersFlowTest : public test::OrdersTest {
protected:
    // Returns once the content is no longer Loading, which may mean List or Error, so callers
    // check content() themselves. Running out of time only records a failure; the flow is handed
    // back even then.
    std::unique_ptr<OrdersFlow> open() {
        auto flow = std::make_unique<OrdersFlow>(*container);
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            return flow->content() != OrdersFlow::Content::Loading;
        }));
        return flow;
    }

    // Counts reads of the orders table whatever their query, so a test that cares about one step
    // compares it with a number taken just before that step.
    int orderReads() const {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"));
    }

    static QStringList labels(const OrdersFlow& flow) {
        QStringList labels;
        for (const OrdersFlow::Chip& chip : flow.chips())
            labels << chip.label;
        return labels;
    }

    static QStringList codes(const QList<OrderView>& orders) {
        QStringList codes;
        for (const OrderView& order : orders)
            codes << order.code;
        return codes;
    }
};

TEST_F(OrdersFlowTest, TheLatestOrdersAreReadAsTheScreenNeedsThem) {
    auto flow = open();
    ASSERT_EQ(flow->content(), OrdersFlow::Content::List);
    const LoggedRequest* read = nullptr;
    // The loop does not stop at the first match, so `read` ends on the latest request for the
    // table.
    for (const LoggedRequest& request : backend.requests())
        if (request.path == QStringLiteral("/rest/v1/catalog_orders"))
            read = &request;
    ASSERT_NE(read, nullptr);
    // The parts are looked up one by one, so the order of the query parameters is free to change.
    for (const char* part : {"business_id=eq.", "order=created_at.desc", "limit=150"})
        EXPECT_TRUE(read->query.contains(QLatin1String(part))) << read->query.toStdString();
    // No saved time means the list came from the server; the test of the kept copy expects a time
    // here.
    EXPECT_EQ(flow->savedAt(), std::nullopt);
    EXPECT_EQ(codes(flow->shown()), (QStringList{"P-0001", "P-0002"}));
    EXPECT_EQ(flow->shown()[0].title, "Marta · P-0001");
}

TEST_F(OrdersFlowTest, ChipsFilterByStatusAndOnlyTheFirstCounts) {
    auto flow = open();
    // The count is part of the label only while there is something to count: "(2)" here, and no
    // "(0)" further down once nothing is pending.
    EXPECT_EQ(labels(*flow), (QStringList{"Por confirmar (2)", "Confirmados", "Cancelados"}));
    flow->setFilter(order_status::cancelled);
    EXPECT_EQ(codes(flow->shown()), QStringList{"P-0003"});
    flow->setFilter(order_status::confirmed);
    EXPECT_TRUE(flow->shown().isEmpty());
    EXPECT_EQ(flow->emptyText(),
              "Todavía no has confirmado ningún pedido.\nLos que confirmes se pasan a esta lista.");

    // The rows are changed directly in the server's table, so the flow can learn of it only by
    // reading again. The two pending orders and the cancelled one all become confirmed.
    for (Json& order : serverOrders())
        order["status"] = "confirmed";
    flow->refresh();
    // The confirmed filter set above is still on. It showed nothing before, so a size of 3 proves
    // that the refreshed list has arrived.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return flow->shown().size() == 3;
    }));
    EXPECT_EQ(labels(*flow), (QStringList{"Por confirmar", "Confirmados", "Cancelados"}));
    flow->setFilter(order_status::pending);
    EXPECT_EQ(flow->emptyText(),
              "No hay pedidos por confirmar.\nCuando un cliente pida desde tu catálogo, aparecerá aquí.");
}

TEST_F(OrdersFlowTest, WithoutTheServerTheKeptCopyShowsWithItsTime) {
    { open(); }
    // The flow from open() is already destroyed here. The flush lets the container drop the
    // provider that nobody listens to; otherwise the second open() could be served from memory and
    // the kept copy would go untested.
    container->flush();
    ASSERT_FALSE(container->contains(catalogOrdersProvider)) << "dropped with the screen";
    // Added only now because the first open() needed a successful read to leave a copy behind.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"), Fault::dropped());
    auto flow = open();
    ASSERT_EQ(flow->content(), OrdersFlow::Content::List);
    EXPECT_TRUE(flow->savedAt().has_value());
    EXPECT_EQ(flow->shown().size(), 2);
}

TEST_F(OrdersFlowTest, WithNothingKeptAFailureIsTheScreensPlaceholder) {
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"), Fault::dropped());
    auto flow = open();
    EXPECT_EQ(flow->content(), OrdersFlow::Content::Error);
    // Cleared before the refresh, which could otherwise meet the same fault again.
    backend.clearFaults();
    flow->refresh();
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return flow->content() == OrdersFlow::Content::List;
    }));
}

TEST_F(OrdersFlowTest, CancellingMarksTheOrderBusyThenReadsTheListAgain) {
    auto flow = open();
    // Held by value, since the order leaves shown() after the cancellation while its key, id and
    // code are still needed below.
    const OrderView order = flow->shown()[0];
    backend.addFault(QStringLiteral("POST"), rpcPath(kCancel), Fault::delayed(1000, 1));
    // Started without waiting for it, so that the busy mark can be seen while the answer is held
    // back. The mark has to be there as soon as the call has started, before the backend has
    // received anything.
    auto cancelling = SharedFuture<OrderActionOutcome>::start(flow->cancel(order));
    EXPECT_TRUE(flow->isCancelling(order.key));
    EXPECT_EQ(await(flow->cancel(order)).kind, Kind::Ignored) << "no second cancellation while one runs";
    // The request has to reach the backend before the clock moves, so that the 1000 ms advance
    // covers the 1000 ms delay put on its answer.
    ASSERT_TRUE(runUntil([&] { return calls(kCancel) == 1; }));
    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(runUntil([&] { return cancelling.isReady(); }));
    EXPECT_EQ(cancelling.result(), (OrderActionOutcome{Kind::Done, QStringLiteral("Pedido cancelado")}));
    EXPECT_FALSE(flow->isCancelling(order.key));
    // Still one call, so the ignored attempt sent nothing.
    EXPECT_EQ(calls(kCancel), 1);
    EXPECT_EQ(lastParams(kCancel), (Json{{"p_business", sstr(business())}, {"p_order", order.id}}));
    EXPECT_EQ(serverOrder(order.code)["status"], "cancelled");
    // The flow reads the list again by itself, with no refresh() here. Two pending orders less the
    // cancelled one leave 1, which the chip must show too.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return flow->shown().size() == 1;
    }));
    EXPECT_EQ(labels(*flow)[0], "Por confirmar (1)");
}

TEST_F(OrdersFlowTest, ARefusedCancellationSaysWhyAndReadsNothing) {
    auto flow = open();
    const OrderView order = flow->shown()[0];
    becomeSeller();
    // The list is read again for the new membership; the cancellation itself reads nothing.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(catalogOrdersProvider).isLoading();
    }));
    // Taken after the reload has settled; any earlier, and that read would be blamed on the
    // cancellation.
    const int reads = orderReads();
    EXPECT_EQ(await(flow->cancel(order)),
              (OrderActionOutcome{Kind::Failed,
                                  QStringLiteral("Esto solo lo puede hacer el dueño o administrador.")}));
    EXPECT_EQ(orderReads(), reads);
    EXPECT_EQ(serverOrder(order.code)["status"], "pending");
}

TEST_F(OrdersFlowTest, ACancellationWithoutAnAnswerIsJudgedByTheOrderReadBack) {
    auto flow = open();
    const OrderView taken = flow->shown()[0];
    const OrderView lost = flow->shown()[1];
    // Done on the server, the answer lost on the way back.
    backend.addFault(QStringLiteral("POST"), rpcPath(kCancel), Fault::committedThenDropped());
    EXPECT_EQ(await(flow->cancel(taken)).kind, Kind::Done);
    // Never reached the server: after 30 s the order is still pending and the user is told.
    backend.clearFaults();
    backend.addFault(QStringLiteral("POST"), rpcPath(kCancel), Fault::hanging(1));
    // The first cancellation is already in the log, so the wait below looks for a call beyond this
    // number.
    const int sent = calls(kCancel);
    auto cancelling = SharedFuture<OrderActionOutcome>::start(flow->cancel(lost));
    ASSERT_TRUE(runUntil([&] { return calls(kCancel) > sent; }));
    // The hanging call gets no answer, so moving the clock by the whole write limit is what brings
    // the cancellation to its end.
    clock.advance(OrdersRepository::kWriteLimit);
    ASSERT_TRUE(runUntil([&] { return cancelling.isReady(); }));
    EXPECT_EQ(cancelling.result().kind, Kind::Failed);
    // The busy mark must go after a failure too, or the order could not be cancelled again.
    EXPECT_FALSE(flow->isCancelling(lost.key));
    EXPECT_EQ(serverOrder(lost.code)["status"], "pending");
    EXPECT_EQ(serverOrder(taken.code)["status"], "cancelled");
}

TEST_F(OrdersFlowTest, ASellerCountsNoPendingOrderButStillSeesTheList) {
    becomeSeller();
    // Keeps the provider watched while the test polls it; with no listener a flush could drop it
    // between two reads.
    auto watching = container->listen(pendingOrdersCountProvider, [](const auto&) {});
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        const auto count = container->read(pendingOrdersCountProvider);
        return count.hasValue() && !count.isLoading();
    }));
    EXPECT_EQ(*container->read(pendingOrdersCountProvider).valueOrNull(), 0);
    // The filter picks out the count's own read from the list's. The trailing "&" keeps out a
    // longer column list that also begins with id.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"),
                            QStringLiteral("select=id&")),
              0);
    auto flow = open();
    EXPECT_EQ(flow->shown().size(), 2);
}

} // namespace
} // namespace verallo
