/*
 * Alternates between waiting for the network to go quiet and making a round trip to the database,
 * flushing the container and handling events after each trip, until enough rounds have passed with
 * the network quiet.
 */
#include "support/settle.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/state/provider_container.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace verallo::test {

namespace {

// Beyond the rounds asked for, how many more a network that keeps starting requests may take.
constexpr int kExtraRounds = 16;

} // namespace

bool settle(AppDatabase& database, const SettleOn& on) {
    const QDeadlineTimer networkDeadline(on.networkLimit);
    const auto quiet = [&] {
        if (!on.network)
            return true;
        // One deadline serves all rounds. With a 500 ms limit and a stream that stays open, the
        // first wait uses it up and later rounds get 0 ms, a single check without further delay.
        const auto left = std::chrono::milliseconds(std::max<qint64>(networkDeadline.remainingTime(), 0));
        return runUntil([&] { return on.network->requestsInFlight() == 0; }, left) || on.requestsMayStayOpen;
    };
    for (int round = 0;; ++round) {
        const bool networkQuiet = quiet();
        if (round >= on.rounds && networkQuiet)
            return true;
        // Reached only with a network, since without one quiet always holds and the loop ends at
        // on.rounds. With the default 8 rounds it gives up at round 24.
        if (round >= on.rounds + kExtraRounds) {
            ADD_FAILURE() << "settle: " << on.network->requestsInFlight()
                          << " request(s) still in flight after " << round << " round trips to the database";
            return false;
        }
        await(database.getValue(QStringLiteral("settle")));
        if (on.container)
            on.container->flush();
        QCoreApplication::processEvents();
    }
}

} // namespace verallo::test
