#include "features/more/ui/themed_body.h"

#include "app/ui/vertical_scroll.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

// The window paints between two turns of the event loop: a rebuild that left the new content hidden, or
// squeezed into the old content's size, until a later turn showed an empty or crushed hub for a frame on
// every keystroke of the search.
TEST(ThemedBodyTest, ARebuildShowsTheNewContentInPlaceAtOnce) {
    int built = 0;
    auto* body = new ThemedBody([&built] {
        // Each content is taller than the one before, as the search results are taller than the board.
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("content%1").arg(++built));
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < built * 10; ++i) {
            auto* line = new QWidget;
            line->setMinimumHeight(40);
            column->addWidget(line);
        }
        return content;
    });
    std::unique_ptr<QScrollArea> area(verticalScroll(body));
    area->resize(300, 200);
    area->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(body->content()->isVisible());

    QWidget* before = body->content();
    body->rebuild();
    QWidget* after = body->content();
    ASSERT_NE(after, before);
    EXPECT_FALSE(before->isVisible());
    EXPECT_TRUE(after->isVisible());
    EXPECT_GE(body->height(), after->minimumSizeHint().height());
    EXPECT_EQ(after->geometry(), body->rect());
}

// Changing the theme with the keyboard rebuilt the page under the control just pressed: the focus fell out of
// the page and the next Tab started again at the side bar.
TEST(ThemedBodyTest, TheFocusStaysOnTheSameControlWhenTheContentIsMadeAgain) {
    auto* body = new ThemedBody([] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (const char* name : {"Claro", "Oscuro", "Automático"}) {
            auto* button = new QPushButton(QString::fromUtf8(name));
            button->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(button);
        }
        return content;
    });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Antes"));
    layout->addWidget(before);
    layout->addWidget(body);
    window.show();
    QCoreApplication::processEvents();
    auto buttons = [&] { return body->content()->findChildren<QPushButton*>(); };
    buttons()[1]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(window.focusWidget(), buttons()[1]);

    body->rebuild();
    ASSERT_EQ(window.focusWidget(), buttons()[1]) << "the new content's \"Oscuro\" holds the focus";

    before->setFocus();
    body->rebuild();
    EXPECT_EQ(window.focusWidget(), before) << "a focus outside the content is left where it is";
}
