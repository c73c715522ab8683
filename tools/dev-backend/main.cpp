/*
 * Runs the test backend as a program of its own, with a demo shop kept in a database between runs.
 * The command line is read and checked into one set of options, from which the backend is built;
 * it then listens, prints what a developer needs to connect, and serves from the event loop until
 * the program quits. A bad option ends with exit code 2, a backend that cannot be built or cannot
 * listen with 1.
 */
#include "support/backend/barcode_procedures.h"
#include "support/backend/dev_backend.h"
#include "support/backend/test_backend.h"

#include "core/config/env.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Set before the options are declared: the default data folder takes the application's name
    // into its path, both in the help text and below.
    QCoreApplication::setApplicationName(QStringLiteral("verallo-dev-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A local stand-in for the Verallo online backend, with a demo shop. Listens on 127.0.0.1 only. What "
        "it holds is kept in a database and found again at the next start."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: a free one)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    // The default appears in the help text only and is not given to the parser, so isSet below
    // tells a folder that was asked for from the standard one.
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder of the backend's database (default: %1).")
                                      .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)),
                                  QStringLiteral("DIR"));
    const QCommandLineOption reset(QStringLiteral("reset"),
                                   QStringLiteral("Forget what the database holds and start again from the "
                                                  "demo shop."));
    const QCommandLineOption email(QStringLiteral("email"),
                                   QStringLiteral("E-mail of the demo account of a new demo shop."),
                                   QStringLiteral("E"), QStringLiteral("demo@verallo.test"));
    // Without a default the value is empty when the option is absent, which leaves the choice of
    // password to the backend.
    const QCommandLineOption password(
        QStringLiteral("password"),
        QStringLiteral("Password of the demo account (default: a random one for a new demo shop, the one "
                       "it had for a kept one)."),
        QStringLiteral("P"));
    const QCommandLineOption products(
        QStringLiteral("products"),
        QStringLiteral(
            "Adds N made-up products to a new demo shop, for trying a large shop (default: none)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption requireShift(
        QStringLiteral("require-shift"),
        QStringLiteral("The demo shop requires its sellers to open a cash shift before selling."));
    const QCommandLineOption releaseBuild(
        QStringLiteral("release-build"),
        QStringLiteral("The build the release feed publishes (default: the program's own build)."),
        QStringLiteral("N"));
    const QCommandLineOption releaseVersion(QStringLiteral("release-version"),
                                            QStringLiteral("The version text the release feed publishes."),
                                            QStringLiteral("TEXT"));
    parser.addOptions(
        {port, data, reset, email, password, products, requireShift, releaseBuild, releaseVersion});
    // Ends the program itself on --help or on an option it does not know, so what follows sees
    // only known options.
    parser.process(app);

    bool ok = false;
    const uint requested = parser.value(port).toUInt(&ok);
    // Text and negative numbers leave ok false. The upper bound keeps the later cast to quint16
    // exact: 65536 would wrap to 0 and quietly ask for a free port.
    if (!ok || requested > 65535) {
        std::fprintf(stderr, "verallo-dev-backend: --port needs a number from 0 to 65535\n");
        return 2;
    }
    verallo::DevBackendOptions options;
    options.extraProducts = parser.value(products).toInt(&ok);
    // The parse sets ok anew, so a failed conversion, which returns 0, is told apart from a real
    // 0.
    if (!ok || options.extraProducts < 0 || options.extraProducts > 1000000) {
        std::fprintf(stderr, "verallo-dev-backend: --products needs a number from 0 to 1000000\n");
        return 2;
    }
    options.dataDir = parser.isSet(data) ? parser.value(data)
                                         : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Empty when the system offers no standard folder, or when --data was given an empty value.
    if (options.dataDir.isEmpty()) {
        std::fprintf(stderr, "verallo-dev-backend: no folder for the data; give one with --data DIR\n");
        return 2;
    }
    options.reset = parser.isSet(reset);
    options.email = parser.value(email);
    options.password = parser.value(password);
    options.requireShift = parser.isSet(requireShift);
    options.releaseBuild =
        parser.isSet(releaseBuild) ? parser.value(releaseBuild).toInt(&ok) : verallo::Env::buildNumber();
    // The check applies only to a number from the command line; the program's own build number is
    // taken as it is, and ok then still holds the result of the --products parse.
    if (parser.isSet(releaseBuild) && (!ok || options.releaseBuild < 0)) {
        std::fprintf(stderr, "verallo-dev-backend: --release-build needs a build number\n");
        return 2;
    }
    options.releaseVersion =
        parser.isSet(releaseVersion) ? parser.value(releaseVersion) : verallo::Env::version();

    // Declared outside the try block so that the backend lives until main returns; being declared
    // after app, it is destroyed before it.
    std::unique_ptr<verallo::DevBackend> dev;
    try {
        dev = std::make_unique<verallo::DevBackend>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "verallo-dev-backend: %s\n", e.what());
        return 1;
    }
    // Listening comes before anything is printed, since with port 0 the real port is known only
    // afterwards. The message shows the requested number, so 0 appears there if no free port could
    // be had.
    if (!dev->listen(static_cast<quint16>(requested))) {
        std::fprintf(stderr, "verallo-dev-backend: cannot listen on 127.0.0.1:%u\n", requested);
        return 1;
    }
    const verallo::DemoShop& shop = dev->shop();
    std::printf("Verallo dev backend listening on %s\n", qPrintable(dev->backend().url()));
    std::printf("Data: %s (%s)\n", qPrintable(dev->storePath()),
                dev->restored() ? "as the last run left it; --reset starts again from the demo shop"
                                : "a new demo shop");
    // An empty password means there is none to show, so the line says how to set a new one instead
    // of printing a blank.
    if (shop.password.isEmpty())
        std::printf("Demo account: %s  password: as before (--password P sets a new one)\n",
                    qPrintable(shop.email));
    else
        std::printf("Demo account: %s  password: %s\n", qPrintable(shop.email), qPrintable(shop.password));
    std::printf("Invitation code to join the demo shop: %s\n", qPrintable(dev->inviteCode()));
    std::printf("Barcodes the shared base knows: %s\n",
                qPrintable(verallo::demoBarcodes().join(QStringLiteral(", "))));
    std::printf("Realtime rooms: ws://127.0.0.1:%u/realtime/v1?business_id=<id>\n",
                unsigned(dev->backend().port()));
    // Output to a pipe or file is buffered, and exec blocks while the backend serves: without the
    // flush, a script waiting for the address could see nothing.
    std::fflush(stdout);
    return app.exec();
}
