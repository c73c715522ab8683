/*
 * Checks when a ProviderContainer builds, caches, rebuilds and disposes its providers, mostly by
 * counting how often recipes run. Invalidating marks a provider as stale; the rebuild comes with
 * the next read, with flush, or at the end of the event loop turn when somebody listens. A changed
 * result then travels through the watching providers to the listeners. Values live in the
 * container and not in the provider objects, so one Diamond can serve several containers with
 * different overrides.
 */
#include "core/state/state.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace verallo;

namespace {

// Build counts per provider name, and a source value the tests change between builds.
struct Counts {
    std::map<std::string, int> builds;
    // Read by the top recipe alone. Changing it has no effect until top is invalidated, because
    // the container cannot see it change.
    int source = 1;
    // Changes left and right without touching top, so both sides can get new values while top
    // stays cached.
    int bump = 0;
    // A name that was never built is inserted with 0, so asking for its count is valid.
    int operator[](const std::string& name) { return builds[name]; }
};

// A diamond: top feeds left and right, bottom watches both.
struct Diamond {
    Counts counts;
    Provider<int> top{"top", [this](Ref&) {
                          ++counts.builds["top"];
                          return counts.source;
                      }};
    Provider<int> left{"left", [this](Ref& ref) {
                           ++counts.builds["left"];
                           return ref.watch(top) + 1 + counts.bump;
                       }};
    Provider<int> right{"right", [this](Ref& ref) {
                            ++counts.builds["right"];
                            return ref.watch(top) * 10 + counts.bump;
                        }};
    Provider<int> bottom{"bottom", [this](Ref& ref) {
                             ++counts.builds["bottom"];
                             return ref.watch(left) + ref.watch(right);
                         }};
};

} // namespace

TEST(ProviderContainer, BuildsLazilyOnFirstReadAndOnlyOnce) {
    Diamond d;
    ProviderContainer container;
    EXPECT_EQ(d.counts["top"], 0);
    // With source 1: left is 1 + 1 = 2, right is 1 * 10 = 10, bottom is 12.
    EXPECT_EQ(container.read(d.bottom), 12);
    EXPECT_EQ(container.read(d.bottom), 12);
    EXPECT_EQ(d.counts["top"], 1);
    EXPECT_EQ(d.counts["bottom"], 1);
}

TEST(ProviderContainer, InvalidatingRebuildsEveryDependantExactlyOnce) {
    struct Row {
        const char* what;
        std::function<void(Diamond&, ProviderContainer&)> change;
        std::map<std::string, int> builds; // after the change, counting the first build
        int bottom;
    };
    // Each change runs with source 2 and bump 1. Through top, left is 2 + 1 + 1 = 4 and right 20 +
    // 1 = 21, so 25. With only the sides invalidated top keeps its cached 1, so left is 3, right
    // is 11 and bottom 14.
    const std::vector<Row> rows = {
        {"the top of a diamond",
         [](Diamond& d, ProviderContainer& c) { c.invalidate(d.top); },
         {{"top", 2}, {"left", 2}, {"right", 2}, {"bottom", 2}},
         25},
        {"both sides in one turn",
         [](Diamond& d, ProviderContainer& c) {
             c.invalidate(d.left);
             c.invalidate(d.right);
         },
         {{"top", 1}, {"left", 2}, {"right", 2}, {"bottom", 2}},
         14},
        {"the same provider twice",
         [](Diamond& d, ProviderContainer& c) {
             c.invalidate(d.top);
             c.invalidate(d.top);
         },
         {{"top", 2}, {"left", 2}, {"right", 2}, {"bottom", 2}},
         25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Diamond d;
        ProviderContainer container;
        std::vector<int> heard;
        // Listening does the first build with the old source and makes bottom rebuild by itself at
        // the end of the turn.
        auto subscription = container.listen(d.bottom, [&](int next) { heard.push_back(next); });
        // Set after the first build, so the expected sums can only come from recipes that ran
        // again.
        d.counts.source = 2;
        d.counts.bump = 1;
        row.change(d, container);
        QCoreApplication::processEvents(); // the rebuild happens at the end of the turn
        for (const auto& [name, expected] : row.builds)
            EXPECT_EQ(d.counts[name], expected) << name;
        // Comes after the counts were checked, since a read could itself have caused a missing
        // rebuild.
        EXPECT_EQ(container.read(d.bottom), row.bottom);
        EXPECT_EQ(d.counts["bottom"], 2) << "a read after the turn builds nothing more";
        // One notification, however many dependencies changed.
        EXPECT_EQ(heard, std::vector<int>{row.bottom});
    }
}

TEST(ProviderContainer, AnUnchangedValueDoesNotRebuildDependants) {
    Diamond d;
    ProviderContainer container;
    auto subscription = container.listen(d.bottom, [](int) {});
    // Top runs again and gives 1 as before; the comparison stops there, so left and bottom keep
    // their first build.
    container.invalidate(d.top); // recomputes the same value
    container.flush();
    EXPECT_EQ(d.counts["top"], 2);
    EXPECT_EQ(d.counts["left"], 1);
    EXPECT_EQ(d.counts["bottom"], 1);
}

TEST(ProviderContainer, ReadAfterInvalidateRebuildsAtOnceAndRefreshReturnsTheNewValue) {
    Diamond d;
    ProviderContainer container;
    EXPECT_EQ(container.read(d.bottom), 12);
    d.counts.source = 3;
    container.invalidate(d.top);
    // No flush and no turn: the read itself brings the chain up to date. Source 3 gives 4 + 30 =
    // 34.
    EXPECT_EQ(container.read(d.bottom), 34);
    d.counts.source = 4;
    EXPECT_EQ(container.refresh(d.top), 4);
    // First build, rebuild on read, and refresh: three runs of top.
    EXPECT_EQ(d.counts["top"], 3);
}

TEST(ProviderContainer, NothingListenedIsRebuiltUntilRead) {
    Diamond d;
    ProviderContainer container;
    container.read(d.bottom);
    d.counts.source = 2;
    container.invalidate(d.top);
    // Without a listener flush leaves the stale providers alone, so top still counts one build
    // until the read below.
    container.flush();
    EXPECT_EQ(d.counts["top"], 1);
    // Source 2 with no bump: 3 + 20 = 23.
    EXPECT_EQ(container.read(d.bottom), 23);
    EXPECT_EQ(d.counts["bottom"], 2);
}

TEST(ProviderContainer, ListenGivesPreviousAndNextAndFiresAtOnceOnlyWhenAsked) {
    for (const bool fireImmediately : {false, true}) {
        SCOPED_TRACE(fireImmediately);
        int source = 1;
        Provider<int> value{"value", [&](Ref&) { return source; }};
        ProviderContainer container;
        // Pairs of previous and next value. The immediate call has no previous value, so it is
        // recorded as nullopt and 1.
        std::vector<std::pair<std::optional<int>, int>> heard;
        auto subscription = container.listen(
            value, [&](const std::optional<int>& previous, int next) { heard.emplace_back(previous, next); },
            fireImmediately);
        source = 2;
        container.invalidate(value);
        container.flush();
        std::vector<std::pair<std::optional<int>, int>> expected;
        if (fireImmediately)
            expected.emplace_back(std::nullopt, 1);
        // Both variants hear the change from 1 to 2; the flag only adds the call before it.
        expected.emplace_back(1, 2);
        EXPECT_EQ(heard, expected);

        subscription.close();
        source = 3;
        // The value does change to 3 here, so the unchanged record shows that the closed
        // subscription is silent.
        container.invalidate(value);
        container.flush();
        EXPECT_EQ(heard, expected);
    }
}

TEST(ProviderContainer, AutoDisposeReleasesWhatTheProviderCreatedAtTheEndOfTheTurn) {
    std::vector<std::string> disposed;
    Provider<int> base{"base",
                       [&](Ref& ref) {
                           ref.onDispose([&] { disposed.push_back("base"); });
                           return 1;
                       },
                       Lifetime::autoDispose};
    Provider<int> user{"user",
                       [&](Ref& ref) {
                           ref.onDispose([&] { disposed.push_back("user"); });
                           return ref.watch(base) + 1;
                       },
                       Lifetime::autoDispose};
    Provider<int> kept{"kept", [&](Ref& ref) {
                           ref.onDispose([&] { disposed.push_back("kept"); });
                           return 0;
                       }};
    ProviderContainer container;
    // Keeps user alive directly, and base through user's watch on it.
    auto subscription = container.listen(user, [](int) {});
    container.read(kept);
    QCoreApplication::processEvents();
    EXPECT_TRUE(container.contains(base));
    EXPECT_TRUE(disposed.empty());

    subscription.close();
    // Dropped and read again within the turn: it survives.
    EXPECT_EQ(container.read(user), 2);
    EXPECT_TRUE(container.contains(user));
    QCoreApplication::processEvents();
    EXPECT_FALSE(container.contains(user));
    EXPECT_FALSE(container.contains(base)); // its only dependant went
    EXPECT_TRUE(container.contains(kept));
    // The dependant is cleaned up first, so its cleanup can still rely on what it watched.
    EXPECT_EQ(disposed, (std::vector<std::string>{"user", "base"}));

    // A provider without autoDispose stays with no listeners until the container itself is
    // disposed.
    container.dispose();
    EXPECT_EQ(disposed.back(), "kept");
}

TEST(ProviderContainer, ARebuildDisposesThePreviousBuildAndItsListenings) {
    int source = 1;
    int disposals = 0;
    std::vector<int> heardByProvider;
    Provider<int> value{"value", [&](Ref&) { return source; }};
    Provider<int> trigger{"trigger", [&](Ref&) { return 0; }};
    Provider<int> listener{"listener", [&](Ref& ref) {
                               ref.watch(trigger);
                               ref.onDispose([&] { ++disposals; });
                               // Listening, unlike watching, calls back on a change without making
                               // this provider depend on the value.
                               ref.listen(value, [&](int next) { heardByProvider.push_back(next); });
                               return 0;
                           }};
    ProviderContainer container;
    container.read(listener);
    container.invalidate(listener);
    // Runs the recipe a second time, and the cleanup registered by the first run is called once.
    container.read(listener);
    EXPECT_EQ(disposals, 1);
    source = 2;
    container.invalidate(value);
    // The listening registered inside the recipe is enough for flush to rebuild value, though
    // nobody listens to the listener provider.
    container.flush();
    EXPECT_EQ(heardByProvider, std::vector<int>{2}); // once: the first build's listening went with it
}

TEST(ProviderContainer, OverridesReplaceAValueOrARecipe) {
    Diamond d;
    ProviderContainer byValue({d.top.overrideWithValue(5)});
    // Top is fixed at 5: left 6 plus right 50 gives 56, and top's own recipe never runs.
    EXPECT_EQ(byValue.read(d.bottom), 56);
    EXPECT_EQ(d.counts["top"], 0);

    // The container above has already built left, and the counts belong to the Diamond, so the
    // check below compares with this number instead of 0.
    const int leftBuilds = d.counts["left"];
    ProviderContainer byRecipe({d.left.overrideWith([&](Ref& ref) { return ref.watch(d.top) + 100; })});
    // The replacement recipe may watch too: top 1 gives left 101 and right 10, so 111.
    EXPECT_EQ(byRecipe.read(d.bottom), 111);
    EXPECT_EQ(d.counts["left"], leftBuilds);

    // An override belongs to the container it was given to; a new one uses the original recipes.
    ProviderContainer plain;
    EXPECT_EQ(plain.read(d.bottom), 12);
}

TEST(ProviderContainer, FamilyGivesOneProviderPerArgument) {
    std::map<QString, int> builds;
    Family<Provider<QString>, QString> greeting{"greeting", [&](Ref&, const QString& name) {
                                                    ++builds[name];
                                                    return QStringLiteral("hola ") + name;
                                                }};
    // The provider overridden here and the one read below come from separate calls; the equal
    // argument makes them the same provider.
    ProviderContainer container({greeting(QStringLiteral("ana")).overrideWithValue(QStringLiteral("¡Ana!"))});
    EXPECT_EQ(container.read(greeting(QStringLiteral("luis"))), QStringLiteral("hola luis"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("luis"))), QStringLiteral("hola luis"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("eva"))), QStringLiteral("hola eva"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("ana"))), QStringLiteral("¡Ana!"));
    // Two reads of "luis" share one build, and "ana" is missing because her override never ran the
    // recipe.
    EXPECT_EQ(builds, (std::map<QString, int>{{QStringLiteral("eva"), 1}, {QStringLiteral("luis"), 1}}));

    container.invalidate(greeting(QStringLiteral("luis")));
    container.read(greeting(QStringLiteral("luis")));
    // Invalidating one argument leaves the others cached, so this read builds nothing.
    container.read(greeting(QStringLiteral("eva")));
    EXPECT_EQ(builds[QStringLiteral("luis")], 2);
    EXPECT_EQ(builds[QStringLiteral("eva")], 1);
}

TEST(ProviderContainer, ARecipeErrorReachesReadersAndClearsOnRebuild) {
    bool fail = true;
    Provider<int> flaky{"flaky", [&](Ref&) {
                            if (fail)
                                throw StateError(QStringLiteral("NO_DATA"));
                            return 7;
                        }};
    Provider<int> user{"user", [&](Ref& ref) { return ref.watch(flaky) * 2; }};
    ProviderContainer container;
    // The error thrown by flaky passes through user's watch and comes out of the read.
    EXPECT_THROW(container.read(user), StateError);
    fail = false;
    // Only flaky is invalidated, yet user recovers as well: its failed result is not kept as
    // final, and the read gives 7 * 2 = 14.
    container.invalidate(flaky);
    EXPECT_EQ(container.read(user), 14);
}

TEST(ProviderContainer, ACycleIsReportedInsteadOfOverflowing) {
    // Assigned after the provider exists, because the recipe has to name the very provider it
    // belongs to. The lambda calls it through the reference, so the late assignment is seen.
    std::function<int(Ref&)> recipe;
    Provider<int> self{"self", [&](Ref& ref) { return recipe(ref); }};
    recipe = [&](Ref& ref) { return ref.watch(self) + 1; };
    ProviderContainer container;
    try {
        container.read(self);
        FAIL() << "no error";
    } catch (const StateError& error) {
        // Only the start of the message is compared, which leaves room for details after the code.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("PROVIDER_CYCLE")));
    }
}

TEST(ProviderContainer, ASubscriptionMayOutliveItsContainer) {
    Provider<int> value{"value", [](Ref&) { return 1; }};
    // Declared outside the block, so it is still there when the container is destroyed.
    ProviderSubscription subscription;
    {
        ProviderContainer container;
        subscription = container.listen(value, [](int) {});
        EXPECT_TRUE(subscription.isActive());
    }
    EXPECT_FALSE(subscription.isActive());
    // Closing after the container has gone must do nothing, and not reach back into it.
    subscription.close();
}

TEST(ProviderContainer, DisposingRunsDependantsCleanupBeforeTheirDependencies) {
    std::vector<std::string> order;
    Provider<int> service{"service", [&](Ref& ref) {
                              ref.onDispose([&] { order.push_back("service"); });
                              return 1;
                          }};
    Provider<int> user{"user", [&](Ref& ref) {
                           ref.onDispose([&] { order.push_back("user"); });
                           return ref.watch(service);
                       }};
    {
        // The container's destructor does the disposing here, at the end of the block, with no
        // explicit dispose call.
        ProviderContainer container;
        container.read(user);
    }
    // User watches service, so it goes first and service is still usable during user's cleanup.
    EXPECT_EQ(order, (std::vector<std::string>{"user", "service"}));
}
