/*
 * Turns a failed navigation into something readable. The text is composed as one plain string, and
 * the page is a bare widget whose single label shows it.
 */
#include "app/router/router_error_page.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace verallo {

QString routeErrorText(const RouteError& error) {
    const QString title = error.kind == RouteError::Kind::RedirectLoop
                              ? QStringLiteral("Demasiadas redirecciones: la página se redirige en bucle")
                              : QStringLiteral("Página no encontrada");
    // The location is appended as it was asked for, so for "/x" the text is the title, a blank
    // line and "/x".
    return title + QStringLiteral("\n\n") + error.location;
}

QWidget* makeRouterErrorPage(const RouteError& error) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("routerErrorPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* label = new QLabel(page);
    // The location comes from links and notices: never let it be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(routeErrorText(error));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

} // namespace verallo
