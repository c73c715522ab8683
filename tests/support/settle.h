#pragma once

#include <chrono>

namespace verallo {
class AppDatabase;
class BackendClient;
class ProviderContainer;
} // namespace verallo

namespace verallo::test {

// What `settle` waits on besides the database, and how far it goes.
struct SettleOn {
    // Its requests get their answers before each round trip to the database; none may be left at the end.
    const BackendClient* network = nullptr;
    // Flushed after each round trip, so providers rebuild on what has landed.
    ProviderContainer* container = nullptr;
    // Round trips to the database: the longest chain of reads and writes one after another that what is
    // settling makes (each link goes to the worker only once the one before has answered).
    int rounds = 8;
    // Real time the network may take in all (a guard against hangs, not a wait a test relies on).
    std::chrono::milliseconds networkLimit = std::chrono::seconds(10);
    // The program keeps a request open that never ends (a live stream): one left in flight once
    // `networkLimit` has passed is no failure.
    bool requestsMayStayOpen = false;
};

// Lets what screens, flows and providers started land: the network's answers arrive, then a read on the
// database comes back, which means everything asked before it has been answered (its worker answers in
// order), and the events those answers bring are handled; `on.rounds` times at least, and on while the
// network still has requests in flight, up to a bound. A test failure names what never settled; returns
// whether everything did. Exceptions of the database's read go to the caller.
bool settle(AppDatabase& database, const SettleOn& on = {});

} // namespace verallo::test
