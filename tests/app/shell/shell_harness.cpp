/*
 * Runs a real Shell inside a Router window over placeholder pages, so tests can drive navigation,
 * focus and keys without the application's own screens. The constructor builds the routes, shows
 * the window and lets pending events run; the other methods then act on the router and on the
 * shell kept by the route builder.
 */
#include "app/shell/shell_harness.h"

#include "app/shell/tab_fade.h"
#include "core/async/shared_future.h"
#include "core/errors.h"
#include "features/updates/ui/update_service.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace verallo::test {

namespace {

RouteBuilder page(const QString& name) {
    return [name](const RouteMatch& match) -> QWidget* {
        auto* widget = new QWidget;
        widget->setObjectName(name);
        auto* column = new QVBoxLayout(widget);
        // At /productos/7 the product page's label reads "producto 7".
        auto* label = new QLabel(name + QLatin1Char(' ') + match.param(QStringLiteral("id")));
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        column->addWidget(field);
        column->addStretch(1);
        return widget;
    };
}

} // namespace

ShellHarness::ShellHarness(QSize size, QString initial) {
    RouterConfig config;
    config.initialLocation = std::move(initial);
    // A route's position is its branch index, which the shell's navigation relies on: /inventario
    // is 3, /mas is 4 and /ventas is 5.
    config.routes = {
        ShellRoute{{
                       Route::page("/inicio", page("inicio")),
                       Route::page("/venta", page("venta")),
                       Route::page("/productos", page("productos"), {Route::page(":id", page("producto"))}),
                       Route::page("/inventario", page("inventario")),
                       Route::page("/mas", page("mas")),
                       Route::page("/ventas", page("ventas")),
                   },
                   [this](Router& router, QWidget* branches) -> QWidget* {
                       ShellServices services;
                       // Nothing waits for this update flow, so a test has to turn the event loop
                       // until its effects show up.
                       services.afterFirstFrame = [this](QPointer<QWidget> shell) {
                           SharedFuture<void>::start(reportAndOfferUpdate(
                               shell, nullptr, [this](QWidget*, const QString& text) { messages << text; }));
                       };
                       m_shell = new Shell(router, branches, services);
                       return m_shell;
                   }}};
    m_router = std::make_unique<Router>(std::move(config));
    m_router->resize(size);
    m_router->show();
    // Delivers the pending show and layout events, so the geometry a test reads next is settled.
    QCoreApplication::processEvents();
}

ShellHarness::~ShellHarness() {
    m_router.reset();
    // Widgets released with deleteLater would otherwise stay until some later event loop turn and
    // outlive the harness.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellHarness::resize(QSize size) {
    m_router->resize(size);
    QCoreApplication::processEvents();
}

QWidget* ShellHarness::field() {
    QWidget* screen = m_router->currentScreen();
    return screen ? screen->findChild<QLineEdit*>(QStringLiteral("field")) : nullptr;
}

// Needs a page on display, because field() returns null without one.
void ShellHarness::focusField() {
    field()->setFocus(Qt::OtherFocusReason);
}

void ShellHarness::focusShell() {
    m_shell->setFocus(Qt::OtherFocusReason);
}

QWidget* ShellHarness::focused() {
    // QWidget::focusWidget answers even when the window isn't the active one, as can happen in a
    // test run.
    QWidget* widget = m_router->focusWidget();
    return widget ? widget : m_shell;
}

} // namespace verallo::test
