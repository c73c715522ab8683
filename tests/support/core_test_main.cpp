#include <QCoreApplication>

#include <gtest/gtest.h>

// The core's tests run with a plain application object: the core needs no window system.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Verallo"));
    QCoreApplication::setOrganizationName(QStringLiteral("VeralloTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
