#include "features/outbox_kinds.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test executable runs headless with a real application object, so widgets, timers and sockets work.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verallo"));
    QApplication::setOrganizationName(QStringLiteral("VeralloTests"));
    // As the program does at start: every feature's outbox kinds are known to the sync.
    verallo::registerOutboxKinds();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
