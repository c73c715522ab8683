#pragma once

#include "core/notifications/system_notifier.h"
#include "features/notices/data/notice_center.h"
#include "support/backend/salary_procedures.h"
#include "support/recording_notification_platform.h"
#include "team_fixture.h"

#include <QTimeZone>

namespace verallo::test {

// The team's shop with its salary procedures, and a notifier over a recording platform on the test's clock.
// Luis, the seller, has no salary until a test gives him one.
class SalaryTest : public TeamTest {
protected:
    std::shared_ptr<RecordingNotificationPlatform> platform =
        std::make_shared<RecordingNotificationPlatform>();
    std::unique_ptr<SystemNotifier> notifier = std::make_unique<SystemNotifier>(platform);
    std::vector<ProviderSubscription> kept;

    void SetUp() override {
        TeamTest::SetUp();
        installSalaryProcedures(backend);
        container->dispose();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            noticeNotifierProvider.overrideWithValue(notifier.get())});
    }

    void TearDown() override {
        kept.clear();
        TeamTest::TearDown();
        notifier.reset();
    }

    // The business's today: the demo shop runs on Havana's clock.
    QDate today() const { return clock.now().toTimeZone(QTimeZone("America/Havana")).date(); }

    void giveSalary(const QString& user, const Json& amount, const char* currency, const char* every,
                    int inDays, const char* note = nullptr) {
        setMemberSalary(backend, shop.businessId, user, amount, currency, every, today().addDays(inDays),
                        note);
    }

    // A completed sale of `total` CUP by `seller`, `daysAgo` days before now.
    void sale(const QString& seller, int total, int daysAgo = 0) {
        RecordedSale recorded;
        recorded.businessId = shop.businessId;
        recorded.number = ++m_saleNumber;
        recorded.soldAt = clock.now().addDays(-daysAgo).addSecs(-60);
        recorded.soldBy = seller;
        recorded.lines = {{QStringLiteral("Arroz"), Decimal(1), Decimal(total), Decimal(0), QString()}};
        addRecordedSale(backend, recorded);
    }

    // The provider's value once it has loaded, kept alive meanwhile.
    template <typename P> auto loaded(const P& provider) {
        kept.push_back(container->listen(provider, [](const auto&) {}));
        EXPECT_TRUE(waitFor([&] { return !container->read(provider).isLoading(); }));
        return container->read(provider);
    }

    int rows(const char* table) const { return int(backend.table(QLatin1String(table)).size()); }

private:
    int m_saleNumber = 500;
};

} // namespace verallo::test
