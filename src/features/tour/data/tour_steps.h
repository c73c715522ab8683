#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// One stop of the guided tour: the control marked with `id` (TourTarget), looked for once `route` is open,
// and the card that explains it. `version` is the tour version that brought the step in.
struct TourStep {
    QString id;
    int version = 0;
    QString route;
    QString title;
    QString body;

    bool operator==(const TourStep&) const = default;
};

// The version of the steps added after the first tour (shortcuts, catalogue, setup, WhatsApp support).
inline constexpr int kTourV23 = 2300;
// The tour version taken as seen by a user who was already using the program before tour records existed:
// only the steps after it are new to them.
inline constexpr int kTourBaseline = 2299;

// The thirteen steps, in the order the tour shows them.
const QList<TourStep>& tourSteps();
// The highest version among the steps: what an automatic tour records as seen.
int tourVersion();

// The version a user has seen: the stored text as a decimal integer; without a readable record the baseline
// for an existing user (who has been through the tutorial), else 0.
int seenOrDefault(const std::optional<QString>& stored, bool existingUser);
// The steps newer than `seen`, in tour order.
QList<TourStep> stepsToShow(int seen);

// "tour_seen:" + `userId`: the tour version the user was shown; "tour_build:" + `userId`: the build for
// which the tutorial gate last fired.
QString tourSeenKey(const QString& userId);
QString tourBuildKey(const QString& userId);

// The five places the navigation opens ("/inicio", "/venta", "/productos", "/ventas", "/mas"): the tour
// starts only while one of them is shown with nothing above it, and moves between them by replacing the
// location.
const QStringList& tourTabRoots();
bool isTourTabRoot(const QString& path);

} // namespace verallo
