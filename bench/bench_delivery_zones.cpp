// The zone search of the delivery screen with 300 zones, one keystroke at a time: the prepared search the
// screen uses (ZoneSearch: texts folded once, then grouped by province) and, in the same run over the same
// texts, a plain folded match that folds every zone's text on each keystroke. Then the whole keystroke
// through the shown screen (the search field, the flow, the zone list and the layout). Prints the medians,
// the ratio of the prepared search to the plain match with its goal (at most 1.5), and whether the screen's
// keystroke fits in one frame (16 ms).

#include "app/ui/search_field.h"
#include "bench_support.h"
#include "core/providers.h"
#include "core/text/normalize.h"
#include "features/catalog/data/cuba_geo.h"
#include "features/catalog/data/delivery_flow.h"
#include "features/catalog/data/zone_search.h"
#include "features/catalog/ui/delivery_screen.h"
#include "features/catalog/ui/zone_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using bench::maxOf;
using bench::median;

namespace {

constexpr int kZones = 300;
constexpr double kRatioGoal = 1.5;
constexpr double kFrameMs = 16.0;

// Every municipality of the province list, then neighbourhoods of the largest provinces until there are
// `count` zones: the most a shop may have.
QList<DeliveryZone> benchZones(const GeoMap& geo, int count) {
    QList<DeliveryZone> zones;
    for (const auto& [province, municipalities] : geo.entries())
        for (const QString& municipality : municipalities)
            if (zones.size() < count)
                zones.append(DeliveryZone{province, municipality, Decimal(100 + int(zones.size()) * 5)});
    const QStringList big{QStringLiteral("La Habana"), QStringLiteral("Santiago de Cuba"),
                          QStringLiteral("Holguín")};
    for (int i = 0; zones.size() < count; ++i)
        zones.append(DeliveryZone{big[i % big.size()], QStringLiteral("Reparto Nº %1").arg(i + 1),
                                  Decimal::parse("250.50")});
    return zones;
}

// What a user types in the search, keystroke by keystroke, and clears between words.
QStringList keystrokes() {
    QStringList typed;
    for (const QString& word :
         {QStringLiteral("playa"), QStringLiteral("HABANA"), QStringLiteral("cárdenas"),
          QStringLiteral("san"), QStringLiteral("reparto nº 4"), QStringLiteral("xyz")}) {
        for (qsizetype length = 1; length <= word.size(); ++length)
            typed << word.left(length);
        typed << QString();
    }
    return typed;
}

// The straightforward way: fold every zone's text again on every keystroke.
int plainMatch(const QList<DeliveryZone>& zones, const QString& query) {
    const QString needle = normalizeText(query.trimmed());
    int hits = 0;
    for (const DeliveryZone& zone : zones)
        if (needle.isEmpty() ||
            normalizeText(zone.municipality + QLatin1Char(' ') + zone.province).contains(needle))
            ++hits;
    return hits;
}

void type(QWidget* field, const QString& text) {
    if (text.isEmpty()) {
        QKeyEvent select(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(field, &select);
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(field, &erase);
        return;
    }
    const QString last = text.right(1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, last);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, last);
    QApplication::sendEvent(field, &release);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const GeoMap geo = loadGeoAsset(QString::fromLatin1(kCubaGeoAsset));
    const QList<DeliveryZone> zones = benchZones(geo, kZones);
    const QStringList typed = keystrokes();

    QElapsedTimer timer;
    std::vector<double> build;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        const ZoneSearch prepared(zones, geo);
        build.push_back(timer.nsecsElapsed() / 1e6);
    }
    const ZoneSearch search(zones, geo);

    std::vector<double> ours, plain;
    long long ourHits = 0, plainHits = 0;
    for (int round = 0; round < rounds; ++round) {
        // Keystroke by keystroke the two take turns, so both see the same machine load.
        for (const QString& query : typed) {
            timer.restart();
            for (const ZoneGroup& group : search.groups(query))
                ourHits += group.zones.size();
            ours.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            plainHits += plainMatch(zones, query);
            plain.push_back(timer.nsecsElapsed() / 1e6);
        }
    }

    // The same keystrokes typed into the shown screen, each timed until its layout and paint are done.
    std::vector<double> screenMs;
    {
        ProviderContainer container({
            membershipProvider.overrideWithValue(
                std::optional<Membership>(Membership(QStringLiteral("America/Havana"), QStringLiteral("biz"),
                                                     QStringLiteral("Bodega"), QStringLiteral("admin")))),
            deliveryConfigProvider.overrideWithValue(DeliveryConfig{true, false, QString(), zones}),
        });
        DeliveryScreen screen(container);
        screen.resize(480, 900);
        screen.show();
        for (int i = 0; i < 50 && screen.flow()->content() != DeliveryFlow::Content::Form; ++i) {
            QCoreApplication::processEvents();
            container.flush();
        }
        if (screen.flow()->content() != DeliveryFlow::Content::Form) {
            std::printf("the screen did not load\n");
            return 1;
        }
        QCoreApplication::processEvents();
        screen.searchField()->setFocus();
        for (int round = 0; round < rounds; ++round)
            for (const QString& query : typed) {
                timer.restart();
                type(screen.searchField(), query);
                QCoreApplication::processEvents();
                screenMs.push_back(timer.nsecsElapsed() / 1e6);
            }
        if (screen.zoneList()->zones().size() != kZones)
            std::printf("the screen shows %lld zones\n", (long long)screen.zoneList()->zones().size());
    }

    const double ourMedian = median(ours);
    const double plainMedian = median(plain);
    const double ratio = plainMedian > 0 ? ourMedian / plainMedian : 0;
    const double screenMedian = median(screenMs);
    std::printf("zones: %d, keystrokes: %lld x %d rounds\n", kZones, (long long)typed.size(), rounds);
    std::printf("prepare the search (once per change): %8.3f ms median\n", median(build));
    std::printf("prepared search   median/keystroke:   %8.3f ms  (max %.3f ms, hits %lld)\n", ourMedian,
                maxOf(ours), ourHits);
    std::printf("plain folded match median/keystroke:  %8.3f ms  (max %.3f ms, hits %lld)\n", plainMedian,
                maxOf(plain), plainHits);
    std::printf("ratio prepared/plain: %.2f, goal at most %.1f: %s\n", ratio, kRatioGoal,
                ratio <= kRatioGoal ? "met" : "not met");
    std::printf("screen keystroke  median:             %8.3f ms  (max %.3f ms)\n", screenMedian,
                maxOf(screenMs));
    std::printf("goal screen keystroke within %.0f ms: %s\n", kFrameMs,
                screenMedian <= kFrameMs ? "met" : "not met");
    return 0;
}
