/*
 * Renders the customer book, a customer's page, the receivables, the customer editor and the party
 * picker as gallery pictures, from fixed data instead of a server. The plain functions at the top
 * build JSON records dated back from one fixed instant, and containerFor() puts them behind the
 * providers the screens read. A test picks who is looking and at which size, then either hands a
 * builder to shootPage() or shows the screen itself, settles it, shoots it and drains the database
 * before disposing of the container.
 */
#include "gallery_support.h"
#include "screen_gallery.h"

#include "app/ui/soft_dialog.h"
#include "core/providers.h"
#include "features/parties/data/customers_providers.h"
#include "features/parties/ui/customer_detail_screen.h"
#include "features/parties/ui/customer_editor.h"
#include "features/parties/ui/customers_screen.h"
#include "features/parties/ui/party_picker.h"
#include "features/parties/ui/receivables_screen.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/receivables.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The fixture hands this instant to ScreenGallery and ago() counts back from it, so the records
// keep the same ages relative to it on every run.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC);

// Turns an age in days into the ISO 8601 text a record carries. Fractions work because the days
// become milliseconds first: ago(0.2) goes back 17,280,000 ms, or 4 h 48 min, to
// 2026-12-15T10:12:00.000Z.
std::string ago(double days) {
    return sstr(kNow.addMSecs(qint64(-days * 86'400'000)).toString(Qt::ISODateWithMs));
}

// The four customers cover different cases of debt: José owes 1410 against a limit of 1000, Lucía
// owes 2730 with no limit, Marta owes 1250.5, sent as a string, within a limit of 5000, and Ramón
// owes nothing and so has no oldest pending date. Tests pick customers by place, Marta as
// book()[2] and Ramón as the last one, so the order matters.
QList<Customer> book() {
    const auto customer = [](Json fields) { return Customer::fromJson(fields); };
    return {
        customer(Json{{"id", "c-jose"},
                      {"name", "José Álvarez"},
                      {"phone", nullptr},
                      {"notes", "Paga los viernes"},
                      {"credit_limit_cup", 1000},
                      {"owed_cup", 1410},
                      {"owed_count", 2},
                      {"oldest_pending_at", ago(15)},
                      {"total_bought_cup", 3860},
                      {"last_purchase_at", ago(2)}}),
        customer(Json{{"id", "c-lucia"},
                      {"name", "Lucía Fernández"},
                      {"phone", "5 876 1122"},
                      {"credit_limit_cup", nullptr},
                      {"owed_cup", 2730},
                      {"owed_count", 2},
                      {"oldest_pending_at", ago(40)},
                      {"total_bought_cup", 2730},
                      {"last_purchase_at", ago(0.2)}}),
        customer(Json{{"id", "c-marta"},
                      {"name", "Marta Pérez"},
                      {"phone", "+53 5 234 5678"},
                      {"credit_limit_cup", 5000},
                      {"owed_cup", "1250.5"},
                      {"owed_count", 1},
                      {"oldest_pending_at", ago(1)},
                      {"total_bought_cup", 1900},
                      {"last_purchase_at", ago(1)}}),
        customer(Json{{"id", "c-ramon"},
                      {"name", "Ramón Díaz"},
                      {"phone", "+53 5 300 4455"},
                      {"credit_limit_cup", 3000},
                      {"owed_cup", 0},
                      {"owed_count", 0},
                      {"total_bought_cup", 1800},
                      {"last_purchase_at", ago(20)}}),
    };
}

// These agree with José's record in book(): 450 + 960 pending make the 1410 he owes, and with the
// paid 2450 they make the 3860 he has bought. An amount changed here needs the same change there.
QList<CustomerSale> joseSales() {
    return {CustomerSale::fromJson(Json{{"id", "s-5"},
                                        {"sale_number", 5},
                                        {"sold_at", ago(2)},
                                        {"total_cup", 450},
                                        {"payment_status", "pending"}}),
            CustomerSale::fromJson(Json{{"id", "s-3"},
                                        {"sale_number", 3},
                                        {"sold_at", ago(15)},
                                        {"total_cup", 960},
                                        {"payment_status", "pending"}}),
            CustomerSale::fromJson(Json{{"id", "s-1"},
                                        {"sale_number", 1},
                                        {"sold_at", ago(30)},
                                        {"total_cup", 2450},
                                        {"payment_status", "paid"}})};
}

// Unpaid sales from the oldest to the newest, adding up to 6110.5. Of that, 5390.5 is what the
// customers of book() owe together, and the other 720 is s-6, which has no customer. The rows also
// mix in a total sent as a string, null notes and notes padded with spaces.
Receivables pending() {
    // The Json parameters let one helper take numbers, strings and null alike; they come by value
    // and are moved into the record.
    const auto row = [](const char* id, int number, double days, Json total, Json notes, Json customer) {
        return Receivable::fromJson(Json{{"id", id},
                                         {"sale_number", number},
                                         {"sold_at", ago(days)},
                                         {"total_cup", std::move(total)},
                                         {"notes", std::move(notes)},
                                         {"sold_by", "u-1"},
                                         {"customer_id", std::move(customer)}});
    };
    return Receivables{
        {row("s-1", 1, 40, 2400, "Arroz y frijoles del mes", "c-lucia"),
         row("s-3", 3, 15, 960, nullptr, "c-jose"), row("s-4", 4, 14, 450, "  Cigarros  ", "c-jose"),
         row("s-6", 6, 3, 720, nullptr, nullptr), row("s-7", 7, 1, "1250.5", nullptr, "c-marta"),
         row("s-8", 8, 0.2, 330, nullptr, "c-lucia")},
        true};
}

// The name ends up in the picture's name: "narrow" under "customers" gives customers-narrow.
struct Size {
    const char* name;
    QSize size;
};

class CustomersGallery : public ScreenGallery {
protected:
    CustomersGallery() : ScreenGallery(kNow) {}

    // With `withData` false the book and the receivables are empty, while José's sales stay in
    // place. Sales are supplied for the id c-jose alone, so a page for another customer would not
    // get its sales from here.
    std::unique_ptr<ProviderContainer> containerFor(bool admin, bool withData = true) {
        return containerOver(
            admin, {
                       customersProvider.overrideWithValue(withData ? book() : QList<Customer>{}),
                       customerSalesProvider(QStringLiteral("c-jose")).overrideWithValue(joseSales()),
                       receivablesProvider.overrideWithValue(withData ? pending() : Receivables{}),
                       unsyncedOpsProvider.overrideWithValue(QList<OutboxOp>{}),
                   });
    }

    void drain() { drainDatabase(*database); }

    // Light, then dark after switching while the screen is up; each checked for readable texts.
    void shoot(QWidget* screen, const QString& name, QWidget* within = nullptr) {
        shootLightAndDark(screen, dir + QLatin1Char('/') + name, name, within);
    }

    // The customer book over `container`, at one size.
    void shootBook(std::unique_ptr<ProviderContainer> container, const QString& name, QSize size) {
        {
            // The inner block ends the screen's life before the database is drained and the
            // container disposed of, because the screen was built over that container.
            CustomersScreen screen(*container, [](const QString&) {});
            screen.setAutoFillBackground(true);
            screen.resize(size);
            screen.show();
            settle(*container, &screen);
            shoot(&screen, name);
        }
        drain();
        container->dispose();
    }

    // Each size gets a container of its own, so no provider state passes from one picture to the
    // next. `make` receives that container and returns the new screen.
    template <typename Make>
    void eachSize(const char* name, std::initializer_list<Size> sizes, bool admin, Make make) {
        for (const Size& size : sizes)
            shootPage(containerFor(admin),
                      QStringLiteral("%1-%2").arg(QLatin1String(name), QLatin1String(size.name)), size.size,
                      make);
    }
};

} // namespace

TEST_F(CustomersGallery, CustomerBook) {
    eachSize(
        "customers", {{"narrow", {420, 900}}, {"wide", {1100, 800}}}, true,
        [](ProviderContainer& container) { return new CustomersScreen(container, [](const QString&) {}); });
}

// A customer whose debt the server sent as null: the total leaves it out and says so.
TEST_F(CustomersGallery, CustomerBookWithAnUnknownDebt) {
    // Only Ramón, the last in the list, is replaced. The other three keep their known debts, 1410
    // + 2730 + 1250.5 = 5390.5, so there is still a sum to show beside the unknown one.
    QList<Customer> customers = book();
    Json unknown{
        {"id", "c-ramon"}, {"name", "Ramón Díaz"}, {"phone", "+53 5 300 4455"}, {"owed_cup", nullptr}};
    customers.back() = Customer::fromJson(unknown);
    shootBook(containerOver(true, {customersProvider.overrideWithValue(customers),
                                   unsyncedOpsProvider.overrideWithValue(QList<OutboxOp>{})}),
              QStringLiteral("customers-incomplete-narrow"), {420, 900});
}

TEST_F(CustomersGallery, EmptyCustomerBook) {
    shootBook(containerFor(false, false), QStringLiteral("customers-seller-empty-narrow"), {420, 760});
}

TEST_F(CustomersGallery, CustomerPage) {
    eachSize("customer-detail", {{"narrow", {420, 1000}}, {"wide", {1100, 900}}}, true,
             [](ProviderContainer& container) {
                 // The id has to be c-jose, the one customer whose sales containerFor() supplies.
                 return new CustomerDetailScreen(container, QStringLiteral("c-jose"), [] {});
             });
}

TEST_F(CustomersGallery, Receivables) {
    eachSize("receivables", {{"narrow", {420, 1100}}, {"wide", {1280, 760}}}, true,
             [](ProviderContainer& container) { return new ReceivablesScreen(container); });
}

TEST_F(CustomersGallery, EmptyReceivables) {
    auto container = containerFor(true, false);
    {
        // Built by hand rather than through eachSize(), which asks for a container with data. The
        // block destroys the screen before its container is disposed of.
        ReceivablesScreen screen(*container);
        screen.setAutoFillBackground(true);
        screen.resize(420, 760);
        screen.show();
        settle(*container, &screen);
        shoot(&screen, QStringLiteral("receivables-empty-narrow"));
    }
    drain();
    container->dispose();
}

// The editor after "Guardar" refused a name of one letter: the message under the fields, what was typed kept.
TEST_F(CustomersGallery, EditorAndPicker) {
    auto container = containerFor(true);
    {
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(520, 900);
        // The page has to be on show first: isVisible() on the error label below is true only when
        // its ancestors are visible too.
        page.show();
        SoftDialog* editor = openCustomerEditor(&page, *container, book()[2]);
        auto* card = editor->findChild<CustomerEditorCard*>();
        ASSERT_NE(card, nullptr);
        card->nameField()->setText(QStringLiteral("M"));
        card->save();
        // The message may come some turns of the event loop after save(), so the test waits for it
        // instead of looking once.
        ASSERT_TRUE(runUntil([&] { return card->errorLabel()->isVisible(); }));
        settle(*container, &page);
        shoot(&page, QStringLiteral("customer-editor"), editor);
        editor->pop();

        SoftDialog* picker =
            openPartyPicker(PartyKind::Customer, &page, *container, QStringLiteral("c-marta"));
        settle(*container, &page);
        shoot(&page, QStringLiteral("customer-picker"), picker);
        picker->pop();
        // Deletions queued with deleteLater() run here, while the page and the container still
        // exist; plain event processing could leave them pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    drain();
    container->dispose();
}
