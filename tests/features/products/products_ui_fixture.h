#pragma once

#include "products_fixture.h"

#include "app/ui/reduced_motion.h"
#include "features/products/data/product_refresh.h"
#include "support/dialog_probe.h"

namespace verallo::test {

// The products test shop with a shown window to put screens and dialogs in.
class ProductsUiTest : public ProductsTest {
protected:
    void SetUp() override {
        ProductsTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(480, 800);
        window->show();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProductsTest::TearDown();
    }

    // The soft dialog open over the window, once it is there.
    SoftDialog* dialog() { return openDialogOn(window.get()); }
    void press(SoftDialog* open, const char* button) { pressIn(open, button); }
    // The text of the message bar on the window; empty when none is shown.
    QString message() { return messageOn(window.get()); }

    // The mirror brought up to the server's products.
    void mirror() { await(refreshProducts(*db, *client, business())); }

    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> window;
};

} // namespace verallo::test
