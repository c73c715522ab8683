/*
 * Checks that a tour id resolves to the widget attached and shown last, falls back to an earlier
 * one when that is destroyed, and gives null once none is visible. A second test checks which
 * dashboard labels receive an id.
 */
#include "app/ui/tour_target.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace verallo;

namespace {

TEST(TourTarget, TheOneShownLastWinsAndTheEarlierOneServesAgainOnceItGoes) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* first = new QWidget;
    layout->addWidget(first);
    TourTarget::attach(first, QStringLiteral("prod.add"));
    page.show();
    EXPECT_EQ(TourTarget::target(QStringLiteral("prod.add")), first);

    // It has no parent, so this pointer alone owns it and reset() can destroy it while page and
    // first live on.
    auto second = std::make_unique<QWidget>();
    TourTarget::attach(second.get(), QStringLiteral("prod.add"));
    second->show();
    EXPECT_EQ(TourTarget::target(QStringLiteral("prod.add")), second.get());
    EXPECT_EQ(TourTarget::targets(QStringLiteral("prod.add")), (QList<QWidget*>{first, second.get()}));

    second.reset();
    EXPECT_EQ(TourTarget::target(QStringLiteral("prod.add")), first);
    // A hidden one is not on screen for the tour.
    first->hide();
    EXPECT_EQ(TourTarget::target(QStringLiteral("prod.add")), nullptr);
}

TEST(TourTarget, TheDashboardTilesAreMarkedByTheirLabel) {
    struct Case {
        const char* label;
        QString id;
    };
    for (const Case& tile :
         {Case{"Por cobrar", QStringLiteral("home.cobrar")},
          Case{"Me llegó mercancía", QStringLiteral("home.recibir")}, Case{"Ventas de hoy", {}}}) {
        QWidget child;
        // The same widget comes back even for a label without a tour id, such as the third row.
        EXPECT_EQ(homeTarget(QString::fromUtf8(tile.label), &child), &child);
        EXPECT_EQ(TourTarget::idOf(&child), tile.id) << tile.label;
    }
}

} // namespace
