#pragma once

#include "products_fixture.h"

#include "app/messages/message_bar.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "features/products/data/product_refresh.h"

#include <QPushButton>
#include <QTest>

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
    SoftDialog* dialog() {
        SoftDialog* found = nullptr;
        runUntil([&] {
            for (SoftDialog* candidate : window->findChildren<SoftDialog*>())
                if (!candidate->isClosing())
                    found = candidate;
            return found != nullptr;
        });
        return found;
    }

    void press(SoftDialog* open, const char* button) {
        ASSERT_NE(open, nullptr);
        auto* found = open->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // The text of the message bar on the window; empty when none is shown.
    QString message() {
        MessageBarManager* bars = MessageBarManager::forContext(window.get());
        return bars && bars->current() ? bars->current()->text() : QString();
    }

    // The mirror brought up to the server's products.
    void mirror() { await(refreshProducts(*db, *client, business())); }

    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> window;
};

} // namespace verallo::test
