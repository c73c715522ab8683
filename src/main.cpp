#include "main.h"

#include "core/config/env.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

namespace verallo {

namespace {

std::unique_ptr<QWidget>& mainWindowSlot() {
    static std::unique_ptr<QWidget> window;
    return window;
}

} // namespace

std::unique_ptr<QWidget> makeNotConfiguredWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Verallo"));
    // The toolkit's own light look: none of the application's theme is loaded in this build.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        window->setStyle(fusion);
        fusion->setParent(window.get());
    }
    window->setPalette(window->style()->standardPalette());
    window->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    auto* text = new QLabel(window.get());
    text->setObjectName(QStringLiteral("notConfiguredText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setText(QStringLiteral("Verallo no está configurado.\n\n"
                                 "Compila de nuevo con los ajustes de compilación tomados del archivo .env "
                                 "(consulta .env.example y README)."));
    layout->addWidget(text, 0, Qt::AlignCenter);
    window->resize(1280, 800);
    return window;
}

QCoro::Task<> appMain() {
    // No backend configuration: one fixed screen, and no client, counters or timers.
    if (!Env::isConfigured()) {
        mainWindowSlot() = makeNotConfiguredWindow();
        mainWindowSlot()->show();
        co_return;
    }

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Verallo"));
    window->resize(1280, 800);
    mainWindowSlot() = std::move(window);
    mainWindowSlot()->show();
    co_return;
}

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verallo"));
    QApplication::setOrganizationName(QStringLiteral("Verallo"));
    QApplication::setApplicationVersion(Env::version());

    auto started = appMain();
    const int code = QApplication::exec();
    mainWindowSlot().reset();
    return code;
}

} // namespace verallo
