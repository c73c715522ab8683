#include "app/ui/vr_page.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace verallo;

// A form or receipt centred on a wide window leaves margins beside it; the wheel over them scrolls the page
// as it does over the form.
TEST(VrColumn, TheWheelOverTheMarginsScrollsTheColumn) {
    auto* area = new QScrollArea;
    auto* tall = new QWidget;
    tall->setFixedSize(600, 4000);
    area->setWidget(tall);
    VrColumn column(area, 640);
    column.resize(1200, 700);
    column.show();
    QCoreApplication::processEvents();
    ASSERT_LT(area->geometry().width(), column.width());
    ASSERT_GT(area->geometry().left(), 20);

    const QPointF margin(20, 300);
    QWheelEvent wheel(margin, column.mapToGlobal(margin), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&column, &wheel);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}
