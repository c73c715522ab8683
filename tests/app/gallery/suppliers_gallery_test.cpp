/*
 * Draws the supplier list, the supplier page and the dialogs opened over them, from fixed data at
 * a fixed time. Each test calls shoot, which builds a container through containerFor and passes it
 * to shootPage together with a function that makes the page and, for dialogs, one that opens the
 * dialog over it. The data comes from provider overrides, so the screens show the same suppliers,
 * purchases and dates on each run. The id "s-habana" ties the pieces together: it is in the
 * supplier list, keys the overridden purchases and is the supplier whose page is shown.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/ui/soft_dialog.h"
#include "core/providers.h"
#include "features/dashboard/data/restock.h"
#include "features/parties/data/suppliers_providers.h"
#include "features/parties/ui/party_picker.h"
#include "features/parties/ui/supplier_detail_screen.h"
#include "features/parties/ui/supplier_editor.h"
#include "features/parties/ui/supplier_order_dialog.h"
#include "features/parties/ui/supplier_payment_dialog.h"
#include "features/parties/ui/suppliers_screen.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace verallo;
using namespace verallo::test;

namespace {

// The dates below are counted back from this moment, and the fixture hands the same moment to
// ScreenGallery, so ages such as "3 days" do not drift with the day the tests run.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);

// Days become milliseconds, so fractions of a day work too: ago(3) goes back 259,200,000 ms from
// kNow and gives 2026-12-12T15:00:00.000Z.
std::string ago(double days) {
    return sstr(kNow.addMSecs(qint64(-days * 86'400'000)).toString(Qt::ISODateWithMs));
}

// Four suppliers chosen to differ: one with phone, notes and a debt, one with nothing but a name,
// one with nothing owed, and one with a negative balance. Names with accents and Ñ are among them.
QList<Supplier> suppliers() {
    // Phone, notes, amounts and date are Json rather than typed values, so a row can hold a null,
    // or an amount written as text like "-360", and still pass through Supplier::fromJson.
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

// The two purchases agree with the Habana row in suppliers(): 7250 + 18500 is its bought total of
// 25750, and the newer one is 3 days old like its last purchase. Change both places together.
QList<SupplierPurchase> habanaPurchases() {
    const auto purchase = [](double days, Json total, Json paid, const char* summary) {
        return SupplierPurchase::fromJson(Json{{"created_at", ago(days)},
                                               {"total_cost_cup", std::move(total)},
                                               {"paid_cup", std::move(paid)},
                                               {"items_summary", summary}});
    };
    // The first purchase has nothing paid and the second is paid in part, 14000 of 18500, so the
    // page has both kinds to show.
    return {purchase(3, 7250, 0, "Detergente en polvo 500 g"),
            purchase(20, 18500, 14000, "Arroz, Frijoles negros, Aceite vegetal 1 L")};
}

class SuppliersGallery : public ScreenGallery {
protected:
    SuppliersGallery() : ScreenGallery(kNow) {}

    // `withData` empties only the supplier list; the purchases depend on `admin` alone. The
    // purchases override covers the single id "s-habana", so a page for another supplier would
    // need an override of its own.
    std::unique_ptr<ProviderContainer> containerFor(bool admin, bool withData = true) {
        // The purchases are read for administrators only.
        const QList<SupplierPurchase> purchases = admin ? habanaPurchases() : QList<SupplierPurchase>{};
        return containerOver(
            admin, {
                       suppliersProvider.overrideWithValue(withData ? suppliers() : QList<Supplier>{}),
                       supplierPurchasesProvider(QStringLiteral("s-habana")).overrideWithValue(purchases),
                       restockProvider.overrideWithValue(QList<RestockSuggestion>{}),
                   });
    }

    // A page shot over a container for `admin`, with the gallery's data or none.
    void shoot(const QString& name, QSize size, bool admin, bool withData,
               const std::function<QWidget*(ProviderContainer&)>& make,
               const std::function<SoftDialog*(QWidget*, ProviderContainer&)>& open = {}) {
        shootPage(containerFor(admin, withData), name, size, make, open);
    }

    // The callback for a chosen supplier does nothing, since a picture needs no navigation.
    static QWidget* list(ProviderContainer& container) {
        return new SuppliersScreen(container, [](const QString&) {});
    }
    static QWidget* habana(ProviderContainer& container) {
        return new SupplierDetailScreen(container, QStringLiteral("s-habana"), [] {});
    }
};

} // namespace

TEST_F(SuppliersGallery, Suppliers) {
    shoot(QStringLiteral("suppliers-narrow"), {420, 900}, true, true, list);
    shoot(QStringLiteral("suppliers-wide"), {1100, 800}, true, true, list);
    // A seller with no suppliers: both flags are false, so the list and the purchases are empty.
    shoot(QStringLiteral("suppliers-seller-empty-narrow"), {420, 760}, false, false, list);
}

TEST_F(SuppliersGallery, SupplierPage) {
    shoot(QStringLiteral("supplier-detail-narrow"), {420, 1000}, true, true, habana);
    shoot(QStringLiteral("supplier-detail-wide"), {1100, 900}, true, true, habana);
    // The seller still gets the supplier list, because the page looks for "s-habana" there; what
    // changes is that the purchases are empty.
    shoot(QStringLiteral("supplier-detail-seller-narrow"), {420, 900}, false, true, habana);
}

TEST_F(SuppliersGallery, Dialogs) {
    shoot(QStringLiteral("supplier-payment"), {520, 900}, true, true, habana,
          [](QWidget* page, ProviderContainer& container) {
              // The amount repeats the owed_cup of "s-habana" in suppliers(), so the dialog and
              // the page behind it show the same debt.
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
              // Index 0 is "s-habana", so the editor opens on an existing supplier whose fields
              // are already filled.
              SoftDialog* editor = openSupplierEditor(page, container, suppliers()[0]);
              auto* card = editor->findChild<SupplierEditorCard*>();
              card->nameField()->setText(QStringLiteral("D"));
              card->save();
              // The picture has to wait for the message: taken right after save(), it could still
              // show the editor without it.
              runUntil([&] { return card->errorLabel()->isVisible(); });
              return editor;
          });
    shoot(QStringLiteral("supplier-picker"), {520, 900}, true, true, list,
          [](QWidget* page, ProviderContainer& container) {
              return openPartyPicker(PartyKind::Supplier, page, container, QStringLiteral("s-nico"));
          });
}
