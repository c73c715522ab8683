#pragma once

#include "new_sale_fixture.h"

#include "features/sales/data/sale_keys.h"
#include "features/sales/ui/new_sale_screen.h"
#include "support/with_window.h"

#include <QPointer>

namespace verallo::test {

// The demo shop's new-sale screen in a shown window, as a seller at the counter uses it.
class NewSaleScreenFixture : public WithWindow<NewSaleTest> {
protected:
    void TearDown() override {
        delete screen.data();
        WithWindow::TearDown();
    }

    // The screen filling the window once it lists the products and knows the business. The first visit's
    // tips are not what most tests look at: they were seen before, unless `tipsSeen` is false.
    void openScreen(QSize size = {1280, 800}, bool tipsSeen = true) {
        if (tipsSeen)
            await(db->setValue(kv::saleTipsDone(shop.userId).name(), QStringLiteral("done")));
        window->resize(size);
        screen = new NewSaleScreen(*container, window.get());
        screen->setGeometry(window->rect());
        screen->show();
        lister = screen->controller();
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            return screen->controller()->visibleCount() == 7 && screen->controller()->businessId();
        }));
    }

    QPointer<NewSaleScreen> screen;
};

} // namespace verallo::test
