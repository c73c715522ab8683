#include "support/backend/dev_backend.h"

#include "support/backend/account_procedures.h"
#include "support/backend/advice_procedures.h"
#include "support/backend/backend_store.h"
#include "support/backend/barcode_procedures.h"
#include "support/backend/catalog_order_procedures.h"
#include "support/backend/catalog_procedures.h"
#include "support/backend/catalog_theme_procedures.h"
#include "support/backend/customer_procedures.h"
#include "support/backend/demo_catalogue.h"
#include "support/backend/expense_procedures.h"
#include "support/backend/ipv_procedures.h"
#include "support/backend/notice_feeds.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/payment_procedures.h"
#include "support/backend/platform_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/product_stats_procedures.h"
#include "support/backend/rate_service.h"
#include "support/backend/receive_procedures.h"
#include "support/backend/report_procedures.h"
#include "support/backend/restock_procedures.h"
#include "support/backend/salary_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/seller_procedures.h"
#include "support/backend/settings_procedures.h"
#include "support/backend/setup_procedures.h"
#include "support/backend/stock_count_procedures.h"
#include "support/backend/stock_procedures.h"
#include "support/backend/supplier_procedures.h"
#include "support/backend/team_procedures.h"
#include "support/backend/test_backend.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cstdio>
#include <exception>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcDevBackend, "verallo.devbackend")

const QString kPublicObjects = QStringLiteral("/storage/v1/object/public/");

// No built-in password: each new demo shop makes its own unless one is given.
QString randomCode(int length) {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < length; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return code;
}

void requireShifts(TestBackend& backend) {
    for (Json& business : backend.table(QStringLiteral("businesses"))) {
        if (!business["settings"].is_object())
            business["settings"] = Json::object();
        business["settings"]["require_shift"] = true;
    }
}

// Every text of every row that begins with `from` begins with `to` instead: the public addresses of photos
// stored while the backend listened on another port.
void moveAddresses(TestBackend& backend, const QString& from, const QString& to) {
    const std::string oldPrefix = sstr(from), newPrefix = sstr(to);
    for (const QString& name : backend.tableNames())
        for (Json& row : backend.table(name))
            for (auto& [column, value] : row.items())
                if (value.is_string() && value.get<std::string>().rfind(oldPrefix, 0) == 0)
                    value = newPrefix + value.get<std::string>().substr(oldPrefix.size());
}

} // namespace

DevBackend::DevBackend(DevBackendOptions options) : m_backend(std::make_unique<TestBackend>()) {
    m_backend->setStrongPasswordHashing(true);
    m_store =
        std::make_unique<BackendStore>(QDir(options.dataDir).filePath(QStringLiteral("backend.sqlite")));
    if (options.reset)
        m_store->clear();
    if (m_store->isEmpty())
        seed(options);
    else
        restore(options);
    // Nothing is e-mailed here: a recovery code goes to the log, where the developer trying the flow reads
    // it.
    m_backend->setRecoveryCodeSink([](const QString& address, const QString& code) {
        std::printf("Recovery code for %s: %s\n", qPrintable(address), qPrintable(code));
        std::fflush(stdout);
    });
    m_inviteCode = randomCode(12).toUpper();
    addInvite(*m_backend, m_shop.businessId, m_inviteCode, m_backend->clock().now().toUTC().addDays(7));
    if (!save())
        throw std::runtime_error("cannot write " + m_store->path().toStdString());
    m_backend->setChangeListener([this] { return save(); });
}

DevBackend::~DevBackend() {
    // The last answered request is saved already; nothing else may be written while the backend goes.
    m_backend->setChangeListener({});
}

QString DevBackend::storePath() const {
    return m_store->path();
}

void installDemoBackend(TestBackend& backend, const DemoShop& shop, int releaseBuild,
                        const QString& releaseVersion) {
    installOutboxProcedures(backend);
    installProductProcedures(backend);
    seedDemoPurchases(backend, 4);
    installCatalogProcedures(backend);
    seedDemoDelivery(backend, shop.businessId);
    installCatalogOrderProcedures(backend);
    installCatalogThemeProcedures(backend);
    seedDemoCatalogTheme(backend, shop.businessId);
    installBarcodeProcedures(backend);
    installCustomerProcedures(backend);
    seedDemoCustomers(backend, shop);
    installAccountProcedures(backend);
    installSetupProcedures(backend);
    installPaymentProcedures(backend);
    installSupplierProcedures(backend);
    seedDemoSuppliers(backend, shop);
    installReceiveProcedures(backend);
    installRestockProcedures(backend);
    // What the assistant, the day's brief and the price protection tell the owner.
    installAdviceProcedures(backend);
    seedDemoPriceWatch(backend, shop.businessId);
    installStockCountProcedures(backend);
    installStockProcedures(backend);
    // The dev backend also plays the maker's web service: the demo shop starts with a dollar rate it
    // refreshes and a euro rate set by hand.
    installRateService(backend);
    seedDemoRates(backend, shop);
    // Two sellers and a year of sales, so the history has something to show, cancel and return, and the
    // figures a year to compare; with the products' costs and the year's expenses, the profit too.
    const QDateTime now = backend.clock().now().toUTC();
    installSaleChangeProcedures(backend);
    seedDemoSalesHistory(backend, shop, now, 365);
    installReportProcedures(backend);
    installExpenseProcedures(backend);
    seedDemoFigures(backend, shop, now);
    // The daily point-of-sale report over the same sales and the stock moves of the receipts.
    installIpvProcedures(backend);
    // What each of the two sellers sold, over the same sales.
    installSellerProcedures(backend);
    // The figures of each product, its quantity tiers (with some sales at tier prices) and each month's.
    installProductStatsProcedures(backend);
    seedDemoTierSales(backend, shop, now);
    installOnboardingProcedures(backend);
    // The owner's team: invitations, members, the two permissions and what the server's checks noticed.
    installTeamProcedures(backend);
    // The settings, the account and the shop's profile, with the shop's brand.
    installSettingsProcedures(backend);
    seedDemoBrand(backend, shop.businessId);
    addRiskAlert(backend, shop.businessId, "discounts", "warn", QStringLiteral("Luis Martínez"),
                 QStringLiteral("Más descuentos que el resto"),
                 QStringLiteral("Dio descuento en 9 de sus 20 ventas; el equipo, en 2 de cada 20."));
    // What the sellers earn: their salaries, commissions and a payment already made.
    installSalaryProcedures(backend);
    seedDemoSalaries(backend, shop);
    // The maker's release feed, and the realtime alerts that tell the owner of the sellers' sales.
    installReleaseFeed(backend,
                       Json{{"build", releaseBuild}, {"version", sstr(releaseVersion)}, {"notes", ""}});
    installNoticeEvents(backend);
    // The demo owner also runs the platform: its panel, the comments and the usage figures have data.
    installPlatformProcedures(backend);
    seedDemoPlatform(backend, shop.userId);
}

void DevBackend::seed(const DevBackendOptions& options) {
    const QString password = options.password.isEmpty() ? randomCode(12) : options.password;
    m_shop = seedDemoShop(*m_backend, options.email, password);
    seedDemoCatalogue(*m_backend, m_shop, options.extraProducts);
    if (options.requireShift)
        requireShifts(*m_backend);
    installDemoBackend(*m_backend, m_shop, options.releaseBuild, options.releaseVersion);
    m_store->setMeta(QStringLiteral("demo_email"), m_shop.email);
    m_store->setMeta(QStringLiteral("demo_user"), m_shop.userId);
    m_store->setMeta(QStringLiteral("demo_business"), m_shop.businessId);
    m_seeded = true;
}

void DevBackend::restore(const DevBackendOptions& options) {
    // The procedures come from the code of this start; their seeds, made for a throwaway shop, are replaced
    // by the stored state right after (tables this build added and the store lacks stay, empty or seeded).
    installDemoBackend(*m_backend, seedDemoShop(*m_backend, options.email, randomCode(12)),
                       options.releaseBuild, options.releaseVersion);
    m_store->load(*m_backend);
    m_shop.email = m_store->meta(QStringLiteral("demo_email")).value_or(options.email);
    m_shop.userId = m_store->meta(QStringLiteral("demo_user")).value_or(QString());
    m_shop.businessId = m_store->meta(QStringLiteral("demo_business")).value_or(QString());
    if (!options.password.isEmpty()) {
        m_backend->setPassword(m_shop.userId, options.password);
        m_shop.password = options.password;
    }
    if (options.requireShift)
        requireShifts(*m_backend);
    m_restored = true;
}

bool DevBackend::listen(quint16 port) {
    if (m_backend->listen(port) == 0)
        return false;
    const QString objects = m_backend->url() + kPublicObjects;
    if (m_seeded) {
        addDemoPhotos(*m_backend, m_shop);
        m_seeded = false;
    } else if (const std::optional<QString> before = m_store->meta(QStringLiteral("objects_url"));
               before && *before != objects) {
        moveAddresses(*m_backend, *before, objects);
    }
    m_store->setMeta(QStringLiteral("objects_url"), objects);
    return save();
}

bool DevBackend::save() {
    try {
        m_store->save(*m_backend);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcDevBackend).noquote() << "cannot save the state:" << e.what();
        return false;
    }
}

} // namespace verallo
