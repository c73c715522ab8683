/*
 * Composes a support e-mail as a link and opens it. One function builds the link from its
 * arguments and the Env values; the other reads the business and the screen from the providers at
 * the moment of the call.
 */
#include "features/account/problem_report.h"

#include "app/notifications/external_link.h"
#include "app/router/app_routes.h"
#include "app/router/location.h"
#include "app/router/router.h"
#include "core/config/env.h"
#include "core/providers.h"

namespace verallo {

QUrl problemReportLink(const std::optional<QString>& business, const QString& path) {
    const QString body = QStringLiteral("Negocio: ") + business.value_or(QStringLiteral("sin negocio")) +
                         QString::fromUtf8("\nVersión: ") + Env::version() + QStringLiteral(" (") +
                         QString::number(Env::buildNumber()) + QStringLiteral(")\nPantalla: ") + path +
                         QString::fromUtf8("\n\nCuéntame qué pasó:\n");
    return mailLink(Env::supportEmail(), QStringLiteral("Tengo un problema en Verallo"), body);
}

void reportProblem(ProviderContainer& container) {
    // The value is an optional inside an optional: still loading, failed and no membership all
    // flatten to none, which the mail shows as "sin negocio".
    const std::optional<Membership> membership =
        container.read(membershipProvider).valueOrNull().value_or(std::nullopt);
    const Router* router = container.read(routerProvider);
    const QString location = router ? router->currentLocation() : QString();
    // Without a router or a location the path stays empty and the mail still opens.
    const QString path = location.isEmpty() ? QString() : Location::parse(location).path();
    openExternalLink(
        container,
        problemReportLink(membership ? std::optional<QString>(membership->name()) : std::nullopt, path));
}

} // namespace verallo
