/*
 * Builds the support mail link with and without a business and reads it back through the URL
 * classes, checking the recipient, the subject and the exact body.
 */
#include "core/config/env.h"
#include "features/account/problem_report.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

TEST(ProblemReport, AnEmailToSupportNamingTheBusinessTheVersionAndTheScreen) {
    struct Case {
        std::optional<QString> business;
        QString named;
    };
    // The ampersand in the name would split the query in two if it were not percent-encoded;
    // without a business the body says so in words.
    for (const Case& each : {Case{QStringLiteral("Bodega & Café"), QStringLiteral("Bodega & Café")},
                             Case{std::nullopt, QStringLiteral("sin negocio")}}) {
        const QUrl link = problemReportLink(each.business, QStringLiteral("/mas/turno"));
        EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(link.path(), Env::supportEmail());
        const QUrlQuery query(link);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  QStringLiteral("Tengo un problema en Verallo"));
        EXPECT_EQ(
            query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
            QStringLiteral("Negocio: ") + each.named +
                QStringLiteral("\nVersión: 0.26.0 (20261208)\nPantalla: /mas/turno\n\nCuéntame qué pasó:\n"));
    }
}

} // namespace
