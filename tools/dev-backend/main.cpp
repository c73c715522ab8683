#include "support/backend/account_procedures.h"
#include "support/backend/barcode_procedures.h"
#include "support/backend/catalog_order_procedures.h"
#include "support/backend/catalog_procedures.h"
#include "support/backend/customer_procedures.h"
#include "support/backend/demo_catalogue.h"
#include "support/backend/demo_shop.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/payment_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/rate_service.h"
#include "support/backend/receive_procedures.h"
#include "support/backend/restock_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/setup_procedures.h"
#include "support/backend/stock_count_procedures.h"
#include "support/backend/stock_procedures.h"
#include "support/backend/supplier_procedures.h"
#include "support/backend/test_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// No built-in password: each start makes its own unless one is given.
QString randomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return password;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verallo-dev-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A local stand-in for the Verallo online backend, with a demo shop. Listens on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: a free one)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("E-mail of the demo account."),
                                   QStringLiteral("E"), QStringLiteral("demo@verallo.test"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("Password of the demo account (default: a random one)."),
                                      QStringLiteral("P"));
    const QCommandLineOption products(
        QStringLiteral("products"),
        QStringLiteral("Adds N made-up products to the demo shop, for trying a large shop (default: none)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption requireShift(
        QStringLiteral("require-shift"),
        QStringLiteral("The demo shop requires its sellers to open a cash shift before selling."));
    parser.addOptions({port, email, password, products, requireShift});
    parser.process(app);

    bool ok = false;
    const uint requested = parser.value(port).toUInt(&ok);
    if (!ok || requested > 65535) {
        std::fprintf(stderr, "verallo-dev-backend: --port needs a number from 0 to 65535\n");
        return 2;
    }
    const QString demoPassword = parser.isSet(password) ? parser.value(password) : randomPassword();
    const int extraProducts = parser.value(products).toInt(&ok);
    if (!ok || extraProducts < 0 || extraProducts > 1000000) {
        std::fprintf(stderr, "verallo-dev-backend: --products needs a number from 0 to 1000000\n");
        return 2;
    }

    verallo::TestBackend backend;
    const verallo::DemoShop shop = verallo::seedDemoShop(backend, parser.value(email), demoPassword);
    verallo::seedDemoCatalogue(backend, shop, extraProducts);
    if (parser.isSet(requireShift))
        for (verallo::Json& business : backend.table(QStringLiteral("businesses")))
            business["settings"]["require_shift"] = true;
    verallo::installOutboxProcedures(backend);
    verallo::installProductProcedures(backend);
    verallo::seedDemoPurchases(backend, 4);
    verallo::installCatalogProcedures(backend);
    verallo::installCatalogOrderProcedures(backend);
    verallo::installBarcodeProcedures(backend);
    verallo::installCustomerProcedures(backend);
    verallo::seedDemoCustomers(backend, shop);
    verallo::installAccountProcedures(backend);
    verallo::installSetupProcedures(backend);
    verallo::installPaymentProcedures(backend);
    verallo::installSupplierProcedures(backend);
    verallo::seedDemoSuppliers(backend, shop);
    verallo::installReceiveProcedures(backend);
    verallo::installRestockProcedures(backend);
    verallo::installStockCountProcedures(backend);
    verallo::installStockProcedures(backend);
    // The dev backend also plays the maker's web service: the demo shop starts with a dollar rate it
    // refreshes and a euro rate set by hand.
    verallo::installRateService(backend);
    verallo::seedDemoRates(backend, shop);
    // Two sellers and the last days' sales, so the history has something to show, cancel and return.
    verallo::installSaleChangeProcedures(backend);
    verallo::seedDemoSalesHistory(backend, shop, QDateTime::currentDateTimeUtc());
    // Nothing is e-mailed here: a recovery code goes to the log, where the developer trying the flow reads
    // it.
    backend.setRecoveryCodeSink([](const QString& address, const QString& code) {
        std::printf("Recovery code for %s: %s\n", qPrintable(address), qPrintable(code));
        std::fflush(stdout);
    });
    verallo::installOnboardingProcedures(backend);
    // A code a second account can use to join the demo shop as a seller.
    const QString inviteCode = randomPassword().toUpper().left(12);
    verallo::addInvite(backend, shop.businessId, inviteCode, QDateTime::currentDateTimeUtc().addDays(7));
    if (backend.listen(static_cast<quint16>(requested)) == 0) {
        std::fprintf(stderr, "verallo-dev-backend: cannot listen on 127.0.0.1:%u\n", requested);
        return 1;
    }
    verallo::addDemoPhotos(backend, shop);
    std::printf("Verallo dev backend listening on %s\n", qPrintable(backend.url()));
    std::printf("Demo account: %s  password: %s\n", qPrintable(shop.email), qPrintable(shop.password));
    std::printf("Invitation code to join the demo shop: %s\n", qPrintable(inviteCode));
    std::printf("Barcodes the shared base knows: %s\n",
                qPrintable(verallo::demoBarcodes().join(QStringLiteral(", "))));
    std::printf("Realtime rooms: ws://127.0.0.1:%u/realtime/v1?business_id=<id>\n", unsigned(backend.port()));
    std::fflush(stdout);
    return app.exec();
}
