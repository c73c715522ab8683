// What a shop owner waits for, driven through the real flows over the test backend on loopback, each beside
// the bare network work it needs in the same run: the same procedure calls made directly with a plain
// QNetworkAccessManager, in the fewest round trips the contract allows (the distinct reads between two
// writes at once, the writes one after another, each a round trip). Scenarios:
//  - confirming a sale online in a shop of 20,000 products, with the new-sale list open over them: from the
//    confirmation to its outcome (what the sale bar shows);
//  - the first-run wizard creating its sample products: 6 through the wizard itself, and 30 through the same
//    call it makes;
//  - signing up, from "Crear cuenta" to the page that creates the business ("Crear tu negocio"), on the
//    whole program, with its server on a thread of its own (as a real one runs apart from the program) and
//    over more rounds than the others (its few milliseconds move with the machine's scheduling);
//  - the connection coming back with 10 sales queued: from the first successful request to the last sale
//    stored, and how long after the backend answers again the first pass starts.
// Prints each ratio beside its baseline and "met" when it is at most 1.5 (the reconnect: its pass starting
// within 1 s as well).

#include "app/root/verallo_app.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/key_button.h"
#include "bench_support.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/database/app_database.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/auth/ui/login_screen.h"
#include "features/features.h"
#include "features/onboarding/ui/first_run_wizard.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "features/outbox_kinds.h"
#include "features/products/data/product_mirror.h"
#include "features/products/data/product_refresh.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/checkout_flow.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sales_providers.h"
#include "support/backend/account_procedures.h"
#include "support/backend/demo_shop.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/setup_procedures.h"
#include "support/backend/team_procedures.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace verallo;
using bench::median;

namespace {

constexpr int kProducts = 20000;
constexpr int kQueuedSales = 10;
constexpr double kGoalRatio = 1.5;
constexpr double kNoticeGoalMs = 1000;
// How long the reconnect waits for a pass before it calls the return unnoticed.
constexpr int kNoticeLimitMs = 15000;

QString newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The identifiers a write carries that the server keeps once: a replay sends new ones, or it would be
// answered from what the first one stored.
void freshIdentifiers(const QString& path, Json& body) {
    if (!body.is_object())
        return;
    // A category's name is the business's once.
    if (path == QLatin1String("/rpc/create_category") && body.contains("p_name") &&
        body["p_name"].is_string())
        body["p_name"] = body["p_name"].get<std::string>() + " " + sstr(newKey().left(8));
    for (const char* key : {"p_id", "p_idempotency_key"})
        if (body.contains(key) && body[key].is_string())
            body[key] = sstr(newKey());
    // A sign-up's address: each account once.
    if (body.contains("email") && body["email"].is_string())
        body["email"] = sstr(newKey() + QStringLiteral("@example.com"));
}

// Sends the needed part of `log` directly, in its order: the reads between two writes all at once (each
// distinct path once), each remote procedure call one after the other; a read made after a write stays after
// it (a refresh that must see what was written). Token requests are left out (the flow's session is reused).
// The milliseconds it took, or -1 when the server refused one.
double replay(QNetworkAccessManager& http, const QString& base, const std::vector<LoggedRequest>& log) {
    // Each step is a group of reads sent together, or one write.
    struct Step {
        std::vector<const LoggedRequest*> reads;
        const LoggedRequest* write = nullptr;
        QByteArray body;
    };
    std::vector<Step> steps;
    QSet<QString> groupPaths;
    for (const LoggedRequest& request : log) {
        // A new account is the work of a sign-up; any other token request is the session's upkeep.
        const bool signUp =
            request.method == QLatin1String("POST") && request.path == QLatin1String("/auth/v1/signup");
        if (!signUp && request.path.startsWith(QLatin1String("/auth/")))
            continue;
        if (request.method == QLatin1String("GET")) {
            if (steps.empty() || steps.back().write) {
                steps.emplace_back();
                groupPaths.clear();
            }
            if (!groupPaths.contains(request.path)) {
                groupPaths.insert(request.path);
                steps.back().reads.push_back(&request);
            }
        } else if (signUp || request.path.startsWith(QLatin1String("/rpc/"))) {
            Json body = request.json();
            freshIdentifiers(request.path, body);
            steps.push_back(Step{{}, &request, QByteArray::fromStdString(body.dump())});
        }
    }
    const auto prepared = [&](const LoggedRequest& logged) {
        QUrl url(base + logged.path);
        url.setQuery(logged.query, QUrl::StrictMode);
        QNetworkRequest request(url);
        for (const auto& [name, value] : logged.headers)
            if (name.compare("authorization", Qt::CaseInsensitive) == 0 ||
                name.compare("apikey", Qt::CaseInsensitive) == 0 ||
                name.compare("content-type", Qt::CaseInsensitive) == 0 ||
                name.compare("accept", Qt::CaseInsensitive) == 0 ||
                name.compare("prefer", Qt::CaseInsensitive) == 0)
                request.setRawHeader(name, value);
        return request;
    };

    QElapsedTimer timer;
    timer.start();
    bool refused = false;
    for (const Step& step : steps) {
        int open = 0;
        const auto answered = [&](QNetworkReply* reply) {
            ++open;
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
                refused = refused || reply->error() != QNetworkReply::NoError;
                reply->deleteLater();
                --open;
            });
        };
        if (step.write)
            answered(http.post(prepared(*step.write), step.body));
        for (const LoggedRequest* read : step.reads)
            answered(http.get(prepared(*read)));
        test::runUntil([&] { return open == 0; }, std::chrono::seconds(60));
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return refused ? -1 : ms;
}

using Steady = std::chrono::steady_clock;

// The round traced: the second, once the first has warmed the caches, when there is one.
int tracedRound = 0;

// With BENCH_FLOWS_TRACE set, one round of each flow lists its requests as the backend received them, from
// the flow's start: the gaps between them are where the flow waited on itself.
void trace(const char* flow, Steady::time_point started, double endMs, const std::vector<LoggedRequest>& log,
           int round) {
    if (round != tracedRound || qEnvironmentVariableIsEmpty("BENCH_FLOWS_TRACE"))
        return;
    std::fprintf(stderr, "trace of %s (%.1f ms):\n", flow, endMs);
    for (const LoggedRequest& request : log) {
        const double at = std::chrono::duration<double, std::milli>(request.receivedAt - started).count();
        const double took = std::chrono::duration<double, std::milli>(request.answeredIn).count();
        std::fprintf(stderr, "  %8.1f ms  %-5s %s  (answered in %.1f ms)\n", at, qPrintable(request.method),
                     qPrintable(request.path), took);
    }
}

struct Figure {
    const char* name;
    std::vector<double> flow, bare;
    double ratio() const { return median(bare) > 0 ? median(flow) / median(bare) : 0; }
};

// A shop of `count` products on the server, in the demo shop's row shape.
void seedProducts(TestBackend& backend, const DemoShop& shop, int count) {
    Json& products = backend.table(QStringLiteral("products"));
    const Json model = products[0];
    for (const Product& product : bench::benchShop(count)) {
        Json row = model;
        row["id"] = sstr(newKey());
        row["name"] = sstr(product.name());
        row["sku"] = product.row().sku ? Json(sstr(*product.row().sku)) : Json(nullptr);
        row["price_cup"] = decimalToJsonNumber(product.row().priceCup);
        row["stock_quantity"] = 100000;
        row["business_id"] = sstr(shop.businessId);
        products.push_back(std::move(row));
    }
}

// The fewest sign-up rounds whose medians are compared.
constexpr int kSignUpRounds = 15;

// How long a person takes from the last keystroke to the press, at the least.
constexpr int kReachMs = 300;

// Runs the event loop for `span`, answering whatever comes meanwhile.
void quietFor(std::chrono::milliseconds span) {
    QElapsedTimer waited;
    waited.start();
    test::runUntil([&] { return waited.elapsed() >= span.count(); }, span + std::chrono::seconds(5));
}

// The visible kit button of `screen` labelled `label`; null when none.
KeyButton* buttonOf(QWidget* screen, const QString& label) {
    for (KeyButton* each : screen->findChildren<KeyButton*>())
        if (each->spec().label == label && each->isVisible())
            return each;
    return nullptr;
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

template <typename T> T* shownIn(QWidget* root) {
    for (T* screen : root->findChildren<T*>())
        if (screen->isVisible())
            return screen;
    return nullptr;
}

// The procedures the flows call.
void installFlowProcedures(TestBackend& backend) {
    installOutboxProcedures(backend);
    installProductProcedures(backend);
    installOnboardingProcedures(backend);
    installAccountProcedures(backend);
    installSetupProcedures(backend);
    installTeamProcedures(backend);
}

// A test backend on a thread of its own, as a real server is in a process of its own: what the program does
// on its UI thread while a request is on its way (laying out and painting the page it moves to) must not hold
// the server's answer back, nor the server's work the program's. Everything the bench asks of it runs on
// its thread.
class ServerThread {
public:
    ServerThread() {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] {
            m_backend = std::make_unique<TestBackend>();
            installFlowProcedures(*m_backend);
            m_backend->listen();
        });
        m_url = m_backend->url();
    }
    ~ServerThread() {
        run([this] { m_backend.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    const QString& url() const { return m_url; }
    bool listening() const { return m_backend && m_backend->port() != 0; }
    void clearLog() {
        run([this] { m_backend->clearLog(); });
    }
    std::vector<LoggedRequest> requests() {
        std::vector<LoggedRequest> log;
        run([&] { log = m_backend->requests(); });
        return log;
    }

private:
    void run(const std::function<void()>& work) {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<TestBackend> m_backend;
    QString m_url;
};

// "Crear cuenta" on the real program, signed out, to the welcome page that creates the business ("Crear tu
// negocio"): the milliseconds, and the requests it made; a negative time when it never got there.
double signUp(ServerThread& backend, const QString& folder, int round, std::vector<LoggedRequest>& log) {
    BackendClient client(backend.url(), std::make_shared<SecureSessionStore>(
                                            std::make_shared<test::InMemoryKeystore>(), [folder, round] {
                                                return folder + QStringLiteral("/session-%1.json").arg(round);
                                            }));
    const QString path = folder + QStringLiteral("/signup-%1.sqlite").arg(round);
    std::weak_ptr<AppDatabase> opened;
    auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(&client),
        databaseProvider.overrideWith([path, &opened](Ref& ref) {
            std::shared_ptr<AppDatabase> db = openAppDatabase(ref, path);
            opened = db;
            return db;
        }),
    });
    double ms = -1;
    {
        VeralloApp root(*container, SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
        root.resize(1280, 800);
        root.show();
        Router* router = container->read(routerProvider);
        LoginScreen* login = nullptr;
        const bool opened = test::runUntil(
            [&] {
                container->flush();
                login = router->currentLocation() == QStringLiteral("/login") ? shownIn<LoginScreen>(&root)
                                                                              : nullptr;
                return login && login->isOpened();
            },
            std::chrono::seconds(30));
        if (!opened)
            return -1;
        if (!login->isSignUp())
            QTest::mouseClick(buttonOf(login, QStringLiteral("Crear una cuenta nueva")), Qt::LeftButton);
        typeInto(login->emailField(), QStringLiteral("nuevo-%1@example.com").arg(round));
        typeInto(login->passwordField(), QStringLiteral("clave segura 1"));
        if (!login->adultBox()->isChecked())
            QTest::keyClick(login->adultBox(), Qt::Key_Space);
        if (!login->termsBox()->isChecked())
            QTest::keyClick(login->termsBox(), Qt::Key_Space);
        KeyButton* create = buttonOf(login, QStringLiteral("Crear cuenta"));
        if (!create)
            return -1;
        // The press comes after the typing has been laid out and painted, as a person's does: what the
        // keystrokes left for the event loop is not part of the answer to the press. A person also takes a
        // moment to reach for the button: what the form does in idle time (the page made ahead, the
        // connections opened ahead) is done by then.
        test::settleLayouts();
        quietFor(std::chrono::milliseconds(kReachMs));
        backend.clearLog();
        QElapsedTimer timer;
        timer.start();
        const Steady::time_point started = Steady::now();
        // Where the router went on the way, and when: the trace shows them beside the requests.
        std::vector<std::pair<double, QString>> visited;
        const QMetaObject::Connection moves =
            QObject::connect(router, &Router::locationChanged, [&](const QString& location) {
                visited.emplace_back(double(timer.nsecsElapsed()) / 1e6, location);
            });
        const bench::DiskSyncs syncsBefore = bench::diskSyncs(path.toStdString());
        // With BENCH_FLOWS_PERF_CTL naming the control fifo of `perf record --control fifo:...`, only the
        // press-to-welcome windows are sampled.
        const auto perfCtl = [](const char* what) {
            const QByteArray fifo = qgetenv("BENCH_FLOWS_PERF_CTL");
            if (fifo.isEmpty())
                return;
            if (FILE* f = std::fopen(fifo.constData(), "w")) {
                std::fputs(what, f);
                std::fclose(f);
            }
        };
        perfCtl("enable\n");
        QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
        const bool welcomed = test::runUntil(
            [&] {
                container->flush();
                return router->currentLocation() == QStringLiteral("/bienvenida") &&
                       shownIn<OnboardingScreen>(&root) != nullptr;
            },
            std::chrono::seconds(60));
        if (welcomed)
            ms = double(timer.nsecsElapsed()) / 1e6;
        perfCtl("disable\n");
        QObject::disconnect(moves);
        log = backend.requests();
        trace("sign-up", started, ms, log, round);
        if (round == tracedRound && !qEnvironmentVariableIsEmpty("BENCH_FLOWS_TRACE")) {
            for (const auto& [at, location] : visited)
                std::fprintf(stderr, "  %8.1f ms  the router at %s\n", at, qPrintable(location));
            const bench::DiskSyncs syncs = bench::diskSyncs(path.toStdString()) - syncsBefore;
            std::fprintf(stderr, "  the database waited %.1f ms for %llu disk syncs\n", syncs.ms,
                         (unsigned long long)syncs.count);
        }
        test::settleLayouts();
    }
    container.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The program's database closes on after it; its last answers must not land in the bare calls' time.
    test::runUntil([&] { return opened.expired(); }, std::chrono::seconds(30));
    return ms;
}

int typeWithSamples(int wanted) {
    for (int i = 0; i < businessTypes().size(); ++i)
        if (businessTypes()[i].samples.size() >= wanted)
            return i;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verallo"));
    QApplication::setOrganizationName(QStringLiteral("VeralloBench"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A second argument runs one scenario alone: "sale", "wizard", "reconnect" or "signup".
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto runs = [&only](const char* scenario) {
        return only.isEmpty() || only == QLatin1String(scenario);
    };
    tracedRound = std::min(1, rounds - 1);
    registerOutboxKinds();
    // A trace also counts the disk waits of the sign-up's database (the counting layer goes under every
    // file opened afterwards).
    if (!qEnvironmentVariableIsEmpty("BENCH_FLOWS_TRACE"))
        bench::countDiskSyncs();

    test::TestClient net;
    TestBackend& backend = net.backend;
    if (net.port == 0) {
        std::fprintf(stderr, "bench_flows: cannot listen on loopback\n");
        return 1;
    }
    const DemoShop shop =
        seedDemoShop(backend, QStringLiteral("bench@verallo.test"), QStringLiteral("bench-pass"));
    installFlowProcedures(backend);
    seedProducts(backend, shop, kProducts);
    BackendClient& client = *net.client;
    test::await(client.auth().signInWithPassword(shop.email, shop.password));

    auto db = std::make_shared<AppDatabase>(net.folder.filePath(QStringLiteral("verallo.sqlite")));
    auto lifecycle = std::make_shared<LifecycleSource>();
    auto sync = std::make_shared<SyncService>(*db, client, lifecycle);
    auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(&client), databaseProvider.overrideWithValue(db),
        syncServiceProvider.overrideWithValue(sync)});
    QNetworkAccessManager http;
    const QString base = backend.url();

    const std::optional<Membership> membership =
        test::await(container->readFuture(membershipProvider).task(), std::chrono::seconds(30));
    if (!membership) {
        std::fprintf(stderr, "bench_flows: no membership\n");
        return 1;
    }
    test::await(refreshProducts(*db, client, shop.businessId), std::chrono::seconds(120));
    if (!qEnvironmentVariableIsEmpty("BENCH_FLOWS_TRACE")) {
        // What a watch that read the mirror whole at every change would pay each time.
        QElapsedTimer read;
        read.start();
        const QList<SharedProductRow> rows =
            test::await(ProductMirror(*db).watch(shop.businessId).first(), std::chrono::seconds(60));
        std::fprintf(stderr, "the mirror's %lld rows read whole in %.1f ms\n", (long long)rows.size(),
                     double(read.nsecsElapsed()) / 1e6);
    }

    Figure sale{"confirm a sale, 20,000 products", {}, {}};
    Figure six{"the wizard's 6 sample products", {}, {}};
    Figure thirty{"30 sample products together", {}, {}};
    Figure reconnect{"10 queued sales after a reconnect", {}, {}};
    Figure signup{"sign-up to \"Crear tu negocio\"", {}, {}};
    std::vector<double> noticed;
    bool failed = false;
    if (runs("sale")) {
        // The new-sale list open over every product, as the screen keeps it.
        NewSaleController controller(*container);
        test::runUntil(
            [&] {
                container->flush();
                return controller.products().size() > kProducts;
            },
            std::chrono::seconds(120));
        // Copies: the controller's list is built again after every sale, when the refresh brings the new
        // stock.
        const Product first = controller.products().front();
        const Product second = controller.products()[controller.products().size() / 2];
        CheckoutFlow checkout(*container);
        for (int round = 0; round < rounds && !failed; ++round) {
            container->notifier(cartProvider)
                .set(
                    Cart()
                        .add(CartLine(first.id(), first.name(), first.row().priceCup, Decimal(2), false))
                        .add(CartLine(second.id(), second.name(), second.row().priceCup, Decimal(1), false)));
            test::settleLayouts();
            backend.clearLog();
            QElapsedTimer timer;
            timer.start();
            const Steady::time_point started = Steady::now();
            const ConfirmOutcome outcome = test::await(checkout.confirm(), std::chrono::seconds(60));
            sale.flow.push_back(double(timer.nsecsElapsed()) / 1e6);
            trace(sale.name, started, sale.flow.back(), backend.requests(), round);
            if (outcome.kind != ConfirmOutcome::Kind::Sold) {
                std::fprintf(stderr, "bench_flows: the sale was not sold: %s\n", qPrintable(outcome.message));
                failed = true;
                break;
            }
            const std::vector<LoggedRequest> log = backend.requests();
            sale.bare.push_back(replay(http, base, log));
        }
    }

    std::shared_ptr<ProductRepository> repository = container->read(productRepositoryProvider);
    for (int round = 0; round < rounds && !failed && runs("wizard"); ++round) {
        FirstRunWizard wizard(*container);
        wizard.choose(typeWithSamples(6));
        while (wizard.selected().size() > 6)
            wizard.toggleSample(*wizard.selected().rbegin());
        backend.clearLog();
        QElapsedTimer timer;
        timer.start();
        Steady::time_point started = Steady::now();
        const WizardOutcome outcome = test::await(wizard.createSamples(), std::chrono::seconds(120));
        six.flow.push_back(double(timer.nsecsElapsed()) / 1e6);
        trace(six.name, started, six.flow.back(), backend.requests(), round);
        if (wizard.createdCount() != 6) {
            std::fprintf(stderr, "bench_flows: the wizard made %d products: %s\n", wizard.createdCount(),
                         qPrintable(outcome.message));
            failed = true;
            break;
        }
        // A copy: the replay's own requests go on the backend's log and would move it under the replay.
        const std::vector<LoggedRequest> sixLog = backend.requests();
        six.bare.push_back(replay(http, base, sixLog));

        QList<ProductRepository::NewProduct> made;
        for (int i = 0; i < 30; ++i) {
            ProductRepository::NewProduct product;
            product.name = QStringLiteral("Muestra %1").arg(i + 1);
            product.priceCup = Decimal(100 + i);
            product.unit = QStringLiteral("unidad");
            made.append(product);
        }
        backend.clearLog();
        timer.restart();
        started = Steady::now();
        const QList<std::optional<QString>> ids =
            test::await(repository->createAll(shop.businessId, made), std::chrono::seconds(120));
        thirty.flow.push_back(double(timer.nsecsElapsed()) / 1e6);
        trace(thirty.name, started, thirty.flow.back(), backend.requests(), round);
        for (const auto& id : ids)
            failed = failed || !id;
        const std::vector<LoggedRequest> thirtyLog = backend.requests();
        thirty.bare.push_back(replay(http, base, thirtyLog));
    }

    // Ten sales queued while the server could not be reached, then the server back.
    if (runs("reconnect")) {
        test::await(sync->start(shop.businessId), std::chrono::seconds(60));
        test::await(sync->run(shop.businessId, true).task(), std::chrono::seconds(120));
    }
    // One of the seeded products, with stock for every round (the demo shop's own run out after a few), at
    // its own price.
    const Json& products = backend.table(QStringLiteral("products"));
    const Json& sold = *std::find_if(products.begin(), products.end(), [](const Json& row) {
        return row.value("stock_quantity", Json()) == 100000;
    });
    const std::string productId = sold["id"].get<std::string>();
    const std::string soldPrice = jsonText(sold["price_cup"]).toStdString();
    for (int round = 0; round < rounds && !failed && runs("reconnect"); ++round) {
        backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_sale"),
                         Fault::answer(503, Json{{"message", "down"}}));
        backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/products"),
                         Fault::answer(503, Json{{"message", "down"}}));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList keys;
        for (int i = 0; i < kQueuedSales; ++i) {
            const QString key = newKey();
            keys << key;
            const Json payload{{"p_business", sstr(shop.businessId)},
                               {"p_idempotency_key", sstr(key)},
                               {"p_items", Json::array({Json{{"product_id", productId},
                                                             {"quantity", "1"},
                                                             {"expected_unit_price_cup", soldPrice}}})},
                               {"p_discount_cup", "0"},
                               {"p_payment_method", "cup_cash"},
                               {"p_payment_status", "paid"},
                               {"p_notes", nullptr},
                               {"p_exchange_rate_id", nullptr},
                               {"p_sold_at", nullptr}};
            test::await(db->enqueue(OutboxOpChanges::insert(key, shop.businessId, shop.userId,
                                                            QStringLiteral("create_sale"),
                                                            qstr(payload.dump()), now, now)));
        }
        // The loss noticed by a pass that could not send.
        test::await(sync->run(shop.businessId, true).task(), std::chrono::seconds(60));
        const size_t before = backend.requests().size();
        backend.clearFaults();
        QElapsedTimer back;
        back.start();
        const Steady::time_point backAt = Steady::now();
        double firstAt = -1;
        // Stored: the server has every one of them.
        const auto allStored = [&] {
            int found = 0;
            for (const Json& row : backend.table(QStringLiteral("sales")))
                found += keys.contains(qstr(row.value("idempotency_key", std::string())));
            return found == kQueuedSales;
        };
        const bool stored = test::runUntil(
            [&] {
                if (firstAt < 0 && backend.requests().size() > before)
                    firstAt = double(back.nsecsElapsed()) / 1e6;
                return firstAt >= 0 && allStored();
            },
            std::chrono::milliseconds(kNoticeLimitMs));
        const double end = double(back.nsecsElapsed()) / 1e6;
        if (!stored) {
            std::fprintf(stderr, "bench_flows: round %d: first request after %.0f ms, not all stored\n",
                         round, firstAt);

            noticed.push_back(kNoticeLimitMs);
            // Sent at last, so the next round starts from an empty queue.
            test::await(sync->run(shop.businessId, true).task(), std::chrono::seconds(60));
            continue;
        }
        noticed.push_back(firstAt);
        reconnect.flow.push_back(end - firstAt);
        std::vector<LoggedRequest> sent(backend.requests().begin() + qsizetype(before),
                                        backend.requests().end());
        trace(reconnect.name, backAt, end, sent, round);
        reconnect.bare.push_back(replay(http, base, sent));
        // The pass that sent them ends (its refreshes) before the next loss: a loss that met it would be a
        // second loss within the first, which the engine rightly leaves to the rows' backoff.
        test::await(sync->run(shop.businessId).task(), std::chrono::seconds(60));
    }
    sync->dispose();

    registerFeatures();
    VeralloApp::setPlatformDarkForTesting(false);
    std::optional<ServerThread> signUpServer;
    if (runs("signup"))
        signUpServer.emplace();
    if (signUpServer && !signUpServer->listening()) {
        std::fprintf(stderr, "bench_flows: the sign-up's server cannot listen on loopback\n");
        return 1;
    }
    const int signUpRounds = std::max(rounds, kSignUpRounds);
    for (int round = 0; round < signUpRounds && !failed && runs("signup"); ++round) {
        std::vector<LoggedRequest> log;
        const double ms = signUp(*signUpServer, net.folder.path(), round, log);
        if (ms < 0) {
            std::fprintf(stderr, "bench_flows: the sign-up never reached the welcome page\n");
            failed = true;
            break;
        }
        signup.flow.push_back(ms);
        // From the same rest as the press, so that both start from a machine in the same state.
        quietFor(std::chrono::milliseconds(kReachMs));
        signup.bare.push_back(replay(http, signUpServer->url(), log));
    }

    std::printf("flows over the test backend on loopback, %d rounds (median of each; sign-up %d)\n", rounds,
                signUpRounds);
    if (failed) {
        std::fprintf(stderr, "bench_flows: a flow failed\n");
        return 1;
    }
    bool met = true;
    for (const auto& [figure, scenario] :
         {std::pair{&sale, "sale"}, std::pair{&six, "wizard"}, std::pair{&thirty, "wizard"},
          std::pair{&signup, "signup"}, std::pair{&reconnect, "reconnect"}}) {
        if (!runs(scenario))
            continue;
        if (figure->flow.empty()) {
            std::printf("%-36s  never finished\n", figure->name);
            met = false;
            continue;
        }
        if (std::any_of(figure->bare.begin(), figure->bare.end(), [](double ms) { return ms < 0; })) {
            std::printf("%-36s  flow %9.1f ms  the same calls made directly were refused: not met\n",
                        figure->name, median(figure->flow));
            met = false;
            continue;
        }
        const double ratio = figure->ratio();
        std::printf("%-36s  flow %9.1f ms  bare network %8.1f ms  ratio %5.2f  %s\n", figure->name,
                    median(figure->flow), median(figure->bare), ratio,
                    ratio <= kGoalRatio ? "met" : "not met");
        met = met && ratio <= kGoalRatio;
    }
    const double notice = median(noticed);
    if (runs("reconnect"))
        std::printf("%-36s  %9.1f ms after the backend answered again  %s\n",
                    "the first pass after a reconnect", notice, notice <= kNoticeGoalMs ? "met" : "not met");
    met = met && (!runs("reconnect") || notice <= kNoticeGoalMs);
    std::printf("goal: every ratio at most %.1f and the pass within %.0f ms: %s\n", kGoalRatio, kNoticeGoalMs,
                met ? "met" : "not met");
    container->dispose();
    test::await(db->close());
    return 0;
}
