#include "app/router/router.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace verallo;

namespace {

// A page of named controls, in Tab order.
QWidget* controls(const QString& name, const QStringList& children) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    for (const QString& child : children) {
        QWidget* control = child.startsWith(u"campo") ? static_cast<QWidget*>(new QLineEdit)
                                                      : static_cast<QWidget*>(new QPushButton(child));
        control->setObjectName(child);
        layout->addWidget(control);
    }
    return page;
}

// Gives the keys to its last control as it shows, as a page with a search field does.
class SelfFocusing : public QWidget {
public:
    SelfFocusing() {
        setObjectName(QStringLiteral("propio"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QPushButton(QStringLiteral("primero")));
        m_last = new QLineEdit;
        m_last->setObjectName(QStringLiteral("buscar"));
        layout->addWidget(m_last);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        m_last->setFocus(Qt::OtherFocusReason);
    }

private:
    QLineEdit* m_last;
};

class RouterFocus : public ::testing::Test {
protected:
    void SetUp() override {
        RouterConfig config;
        config.initialLocation = QStringLiteral("/lista");
        config.routes = {
            ShellRoute{
                {Route::page("/lista",
                             [](const RouteMatch&) {
                                 return controls(QStringLiteral("lista"),
                                                 {QStringLiteral("uno"), QStringLiteral("dos")});
                             },
                             {Route::page("detalle",
                                          [](const RouteMatch&) {
                                              return controls(
                                                  QStringLiteral("detalle"),
                                                  {QStringLiteral("campo"), QStringLiteral("guardar")});
                                          }),
                              Route::page("propio", [](const RouteMatch&) { return new SelfFocusing; })}),
                 Route::page("/otra",
                             [](const RouteMatch&) {
                                 return controls(QStringLiteral("otra"), {QStringLiteral("campo-otra")});
                             }),
                 Route::page("/tercera",
                             [](const RouteMatch&) {
                                 return controls(QStringLiteral("tercera"), {QStringLiteral("tres")});
                             })},
                {}},
            Route::page("/suelta",
                        [](const RouteMatch&) {
                            return controls(QStringLiteral("suelta"), {QStringLiteral("cerrar")});
                        }),
            // Nothing to focus on, as a page that only shows a wait.
            Route::page("/espera", [](const RouteMatch&) { return controls(QStringLiteral("espera"), {}); })};
        router = std::make_unique<Router>(std::move(config));
        router->resize(300, 300);
        router->show();
    }

    QString focusedName() const {
        QWidget* focused = router->window()->focusWidget();
        return focused ? focused->objectName() : QStringLiteral("<nada>");
    }
    QWidget* child(const char* name) const { return router->currentScreen()->findChild<QWidget*>(name); }

    std::unique_ptr<Router> router;
};

TEST_F(RouterFocus, AnOpenedPageTakesTheKeysAndTheOneBelowGetsThemBackWhereTheyWere) {
    child("dos")->setFocus();
    router->go(QStringLiteral("/lista/detalle"));
    EXPECT_EQ(router->currentScreen()->objectName(), "detalle");
    EXPECT_EQ(focusedName(), "campo");

    router->pop();
    EXPECT_EQ(router->currentScreen()->objectName(), "lista");
    EXPECT_EQ(focusedName(), "dos");

    // A pushed page, and the same way back.
    auto pushed = router->push(QStringLiteral("/tercera"));
    EXPECT_EQ(router->currentScreen()->objectName(), "tercera");
    EXPECT_EQ(focusedName(), "tres");
    router->pop();
    EXPECT_EQ(focusedName(), "dos");

    // A page above the whole shell, and back into it.
    auto above = router->push(QStringLiteral("/suelta"));
    EXPECT_EQ(focusedName(), "cerrar");
    router->pop();
    EXPECT_EQ(focusedName(), "dos");
}

TEST_F(RouterFocus, APageThatTakesTheKeysItselfKeepsThem) {
    child("uno")->setFocus();
    router->go(QStringLiteral("/lista/propio"));
    EXPECT_EQ(focusedName(), "buscar");
}

TEST_F(RouterFocus, KeysOutsideThePageStayWhereTheyAre) {
    // Outside the shown page (the side bar, say), the keys are the user's choice: navigation leaves them.
    auto* outside = new QPushButton(QStringLiteral("fuera"), router.get());
    outside->setObjectName(QStringLiteral("fuera"));
    outside->show();
    outside->setFocus();
    router->go(QStringLiteral("/lista/detalle"));
    EXPECT_EQ(focusedName(), "fuera");
}

TEST_F(RouterFocus, ASwitchToAnotherDestinationDoesNotPutTheKeysInItsField) {
    // A letter shortcut must still work on the page switched to: its search field does not get the keys.
    child("uno")->setFocus();
    router->goBranch(1);
    EXPECT_EQ(router->currentScreen()->objectName(), "otra");
    EXPECT_NE(focusedName(), "campo-otra");
}

TEST_F(RouterFocus, KeysLostOnAPageWithNothingToFocusAreGivenToTheNextPage) {
    // The keys leave with the page that had them; the wait in between cannot take them, and the page after
    // it must, or a keyboard user lands on a page where Tab is the only way in.
    child("dos")->setFocus();
    router->go(QStringLiteral("/espera"));
    EXPECT_EQ(router->currentScreen()->objectName(), "espera");
    router->go(QStringLiteral("/suelta"));
    EXPECT_EQ(router->currentScreen()->objectName(), "suelta");
    EXPECT_EQ(focusedName(), "cerrar");
}

} // namespace
