#pragma once

#include "sales_fixture.h"

#include "core/feedback/feedback.h"
#include "features/products/data/product_refresh.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sales_providers.h"
#include "support/settle.h"

#include <deque>

namespace verallo::test {

// The demo shop mirrored on the device with a new-sale controller over it. The number dialog and the
// scanner answer from queues the test fills, and note what they were asked.
class NewSaleTest : public SalesTest {
protected:
    struct Asked {
        QString title;
        QString initial;
    };

    std::unique_ptr<NewSaleController> controller;
    // Whose products product() looks in: the test's controller, or a screen's.
    NewSaleController* lister = nullptr;
    std::vector<Asked> asked;
    // One answer per dialog; an empty queue cancels.
    std::deque<std::optional<Decimal>> answers;
    // A dialog left open: answers once the test completes it.
    std::optional<Promise<std::optional<Decimal>>> openDialog;
    std::deque<std::optional<QString>> scans;

    void SetUp() override {
        SalesTest::SetUp();
        Feedback::resetCounts();
        mirror();
    }
    void TearDown() override {
        if (openDialog)
            openDialog->complete(std::nullopt);
        controller.reset();
        settle();
        SalesTest::TearDown();
    }

    void mirror() { await(refreshProducts(*db, *client, business())); }
    // Lets the database answer what is on its way (saves of the cart, reads of the controller).
    void settle() { test::settle(*db, {.container = container.get(), .rounds = 4}); }

    // A controller over the mirror, once it lists the products and has loaded favourites and recent sales.
    void open() {
        controller = std::make_unique<NewSaleController>(*container);
        controller->setAskNumber([this](QString title, QString initial, bool) {
            asked.push_back({title, initial});
            if (openDialog)
                return waitFor(openDialog->future());
            std::optional<Decimal> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return ready(answer);
        });
        controller->setScanCode([this] {
            std::optional<QString> code;
            if (!scans.empty()) {
                code = scans.front();
                scans.pop_front();
            }
            return ready(code);
        });
        await(controller->loadRecent());
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            return controller->products().size() == 7;
        }));
    }

    template <typename T> static QCoro::Task<T> ready(T value) { co_return value; }
    static QCoro::Task<std::optional<Decimal>> waitFor(SharedFuture<std::optional<Decimal>> answer) {
        co_return co_await answer;
    }

    Product product(int index) {
        const QList<Product>& listed = (lister ? lister : controller.get())->products();
        for (const Product& product : listed)
            if (product.id() == productId(index))
                return product;
        ADD_FAILURE() << "no product " << index;
        return listed.first();
    }
    Cart cart() { return container->read(cartProvider); }
    std::optional<Decimal> inCart(int index) {
        for (const CartLine& line : cart().lines())
            if (line.productId() == productId(index))
                return line.quantity();
        return std::nullopt;
    }
    void setCart(const Cart& next) { container->notifier(cartProvider).set(next); }
    NewSaleOutcome add(int index, bool ask = false) {
        return await(controller->addProduct(product(index), ask));
    }

    // The product `index` changed on the server now: the next refresh of the mirror takes it.
    void touch(int index) {
        serverProduct(index)["updated_at"] = sstr(clock.now().toString(Qt::ISODateWithMs));
    }
    void remirror() {
        clock.advance(std::chrono::seconds(2));
        mirror();
    }
    // The product `index` with this stock on the server, mirrored.
    void serverStock(int index, int stock) {
        serverProduct(index)["stock_quantity"] = stock;
        touch(index);
        remirror();
    }
};

} // namespace verallo::test
