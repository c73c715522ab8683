/*
 * Checks the window that says the program is not configured: its title, its margins and its single
 * centred label of plain text.
 */
#include "main.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace verallo;

TEST(NotConfigured, ShowsOnlyTheFixedCentredText) {
    auto window = makeNotConfiguredWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Verallo"));
    auto labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    auto* label = labels.front();
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Verallo no está configurado.\n\n")));
    EXPECT_TRUE(label->text().contains(QStringLiteral(".env.example")));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The alignment can hold a vertical flag as well, so the horizontal one is picked out instead
    // of comparing the whole value.
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(window->layout()->contentsMargins(), QMargins(24, 24, 24, 24));
}
