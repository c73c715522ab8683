#include "features/more/ui/themed_body.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

// The window paints between two turns of the event loop: a rebuild that left the new content hidden until the
// next turn showed an empty hub for a frame on every keystroke of the search.
TEST(ThemedBodyTest, ARebuildShowsTheNewContentAtOnce) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    int built = 0;
    auto* body = new ThemedBody([&built] {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("content%1").arg(++built));
        return content;
    });
    layout->addWidget(body);
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(body->content()->isVisible());

    QWidget* before = body->content();
    body->rebuild();
    ASSERT_NE(body->content(), before);
    EXPECT_TRUE(body->content()->isVisible());
    EXPECT_FALSE(before->isVisible());
}
