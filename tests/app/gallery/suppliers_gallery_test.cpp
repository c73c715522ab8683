#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/dashboard/data/restock.h"
#include "features/suppliers/data/suppliers_providers.h"
#include "features/suppliers/ui/supplier_detail_screen.h"
#include "features/suppliers/ui/supplier_editor.h"
#include "features/suppliers/ui/supplier_order_dialog.h"
#include "features/suppliers/ui/supplier_payment_dialog.h"
#include "features/suppliers/ui/supplier_picker.h"
#include "features/suppliers/ui/suppliers_screen.h"
#include "support/event_loop.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace verallo;
using namespace verallo::test;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);

std::string ago(double days) {
    return sstr(kNow.addMSecs(qint64(-days * 86'400'000)).toString(Qt::ISODateWithMs));
}

QList<Supplier> suppliers() {
    const auto supplier = [](const char* id, const char* name, Json phone, Json notes, Json owed, Json bought,
                             Json last) {
        return Supplier::fromJson(Json{{"id", id},
                                       {"name", name},
                                       {"phone", std::move(phone)},
                                       {"notes", std::move(notes)},
                                       {"owed_cup", std::move(owed)},
                                       {"bought_total_cup", std::move(bought)},
                                       {"last_purchase_at", std::move(last)}});
    };
    return {supplier("s-habana", "Distribuidora Habana", "+53 7 866 1234", "Entrega martes y viernes", 21750,
                     25750, ago(3)),
            supplier("s-alamos", "Granja Los Álamos", nullptr, nullptr, 0, 0, nullptr),
            supplier("s-nico", "Panadería Ñico", "5 234 8899", nullptr, 0, 2400, ago(1)),
            supplier("s-caribe", "Refrescos del Caribe", "+53 5 410 2020", nullptr, "-360", 8640, ago(9))};
}

QList<SupplierPurchase> habanaPurchases() {
    const auto purchase = [](double days, Json total, Json paid, const char* summary) {
        return SupplierPurchase::fromJson(Json{{"created_at", ago(days)},
                                               {"total_cost_cup", std::move(total)},
                                               {"paid_cup", std::move(paid)},
                                               {"items_summary", summary}});
    };
    return {purchase(3, 7250, 0, "Detergente en polvo 500 g"),
            purchase(20, 18500, 14000, "Arroz, Frijoles negros, Aceite vegetal 1 L")};
}

class SuppliersGallery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dir));
        applyTheme(buildTheme(Brightness::Light, false));
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    }
    void TearDown() override {
        applyTheme(buildTheme(Brightness::Light, false));
        drainDatabase(*database);
        await(database->close());
    }

    std::unique_ptr<ProviderContainer> containerFor(bool admin, bool withData = true) {
        const std::optional<Membership> membership = Membership(
            QStringLiteral("America/Havana"), QStringLiteral("biz-1"), QStringLiteral("Bodega La Esquina"),
            admin ? QStringLiteral("admin") : QStringLiteral("seller"));
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            membershipProvider.overrideWithValue(membership),
            currentUserIdProvider.overrideWithValue(QStringLiteral("u-1")),
            suppliersProvider.overrideWithValue(withData ? suppliers() : QList<Supplier>{}),
            supplierPurchasesProvider(QStringLiteral("s-habana")).overrideWithValue(habanaPurchases()),
            restockProvider.overrideWithValue(QList<RestockSuggestion>{}),
        });
    }

    void settle(ProviderContainer& container, QWidget* screen) {
        for (int i = 0; i < 6; ++i) {
            container.flush();
            QCoreApplication::processEvents();
        }
        drainDatabase(*database);
        for (ScreenIntro* intro : screen->findChildren<ScreenIntro*>())
            intro->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Shows the page `make` builds at `size`, lets `open` put a dialog over it, and shoots it light, then
    // dark after a switch while it is up.
    void shoot(const QString& name, QSize size, bool admin, bool withData,
               const std::function<QWidget*(ProviderContainer&)>& make,
               const std::function<SoftDialog*(QWidget*, ProviderContainer&)>& open = {}) {
        auto container = containerFor(admin, withData);
        {
            std::unique_ptr<QWidget> page(make(*container));
            page->setAutoFillBackground(true);
            page->resize(size);
            page->show();
            settle(*container, page.get());
            SoftDialog* dialog = open ? open(page.get(), *container) : nullptr;
            if (dialog)
                settle(*container, page.get());
            shootLightAndDark(page.get(), dir + QLatin1Char('/') + name, name, dialog);
            if (dialog)
                dialog->pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainDatabase(*database);
        container->dispose();
    }

    static QWidget* list(ProviderContainer& container) {
        return new SuppliersScreen(container, [](const QString&) {});
    }
    static QWidget* habana(ProviderContainer& container) {
        return new SupplierDetailScreen(container, QStringLiteral("s-habana"), [] {});
    }

    ScopedReduceMotion still{true};
    FakeClock clock{kNow};
    ScopedClock scopedClock{clock};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database;
};

} // namespace

TEST_F(SuppliersGallery, Suppliers) {
    shoot(QStringLiteral("suppliers-narrow"), {420, 900}, true, true, list);
    shoot(QStringLiteral("suppliers-wide"), {1100, 800}, true, true, list);
    shoot(QStringLiteral("suppliers-seller-empty-narrow"), {420, 760}, false, false, list);
}

TEST_F(SuppliersGallery, SupplierPage) {
    shoot(QStringLiteral("supplier-detail-narrow"), {420, 1000}, true, true, habana);
    shoot(QStringLiteral("supplier-detail-wide"), {1100, 900}, true, true, habana);
    shoot(QStringLiteral("supplier-detail-seller-narrow"), {420, 900}, false, true, habana);
}

TEST_F(SuppliersGallery, Dialogs) {
    shoot(QStringLiteral("supplier-payment"), {520, 900}, true, true, habana,
          [](QWidget* page, ProviderContainer& container) {
              return openSupplierPayment(page, container, QStringLiteral("s-habana"), Decimal(21750));
          });
    shoot(QStringLiteral("supplier-order"), {520, 900}, true, true, habana,
          [](QWidget* page, ProviderContainer& container) {
              return openSupplierOrder(
                  page, container,
                  QStringLiteral("Hola, necesito:\n• Arroz: 25 kg\n• Aceite vegetal 1 L: 12 u"));
          });
    // The editor after "Guardar" refused a name of one letter: the message under the fields, the text kept.
    shoot(QStringLiteral("supplier-editor"), {520, 900}, true, true, list,
          [](QWidget* page, ProviderContainer& container) {
              SoftDialog* editor = openSupplierEditor(page, container, suppliers()[0]);
              auto* card = editor->findChild<SupplierEditorCard*>();
              card->nameField()->setText(QStringLiteral("D"));
              card->save();
              runUntil([&] { return card->errorLabel()->isVisible(); });
              return editor;
          });
    shoot(QStringLiteral("supplier-picker"), {520, 900}, true, true, list,
          [](QWidget* page, ProviderContainer& container) {
              return openSupplierPicker(page, container, QStringLiteral("s-nico"));
          });
}
