#pragma once

#include "../payments/payments_fixture.h"

#include "app/messages/message_bar.h"
#include "app/ui/reduced_motion.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/data/exchange_rate_repository.h"
#include "support/backend/rate_service.h"

namespace verallo::test {

// The payments test shop with the test backend playing the maker's rate service, and a window to put the
// rate screens in.
class RatesTest : public PaymentsTest {
protected:
    void SetUp() override {
        PaymentsTest::SetUp();
        installRateService(backend);
        container->dispose();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync),
            exchangeRateProviderProvider.overrideWithValue(
                std::make_shared<ApiExchangeRateProvider>(db, *client, backend.url()))});
        membership();
    }
    void TearDown() override {
        widget.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PaymentsTest::TearDown();
    }

    // Shows `shown` in a window and lets it read what it needs.
    template <typename W> W& show(W* shown, QSize size = {480, 1400}) {
        widget.reset(shown);
        widget->resize(size);
        widget->show();
        settle();
        return *shown;
    }
    // Lets the providers and the widget come up to date until `ready` holds.
    void settle(const std::function<bool()>& ready = [] { return true; }) {
        runUntil([&] {
            container->flush();
            QCoreApplication::processEvents();
            return ready() && !container->read(paymentConfigProvider).isLoading() &&
                   !container->read(currentRateProvider).isLoading();
        });
        QCoreApplication::processEvents();
    }
    // The text of the message bar shown over the widget; empty when none is.
    QString message() {
        MessageBarManager* bars = MessageBarManager::forContext(widget.get());
        return bars && bars->current() ? bars->current()->text() : QString();
    }
    bool messageIsError() {
        MessageBarManager* bars = MessageBarManager::forContext(widget.get());
        return bars && bars->current() && bars->current()->isError();
    }
    void closeMessage() {
        if (MessageBarManager* bars = MessageBarManager::forContext(widget.get()))
            bars->closeCurrent();
    }

    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> widget;
};

} // namespace verallo::test
