/*
 * Checks what an AsyncValue keeps when it is laid over an earlier state with withPrevious, and
 * what value() does when there is no data. A reload goes on showing the old data or error, an
 * error keeps the old data, and new data clears the error.
 */
#include "core/state/async_value.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace verallo;

namespace {

using V = AsyncValue<int>;

const auto failure = std::make_exception_ptr(std::runtime_error("sin conexión"));

// Names the branch that when() picks. Held data or an error goes before loading, so "loading"
// appears only when there is neither.
QString shown(const V& value) {
    return value.when([](int n) { return QStringLiteral("data %1").arg(n); },
                      [] { return QStringLiteral("loading"); },
                      [](std::exception_ptr) { return QStringLiteral("error"); });
}

} // namespace

TEST(AsyncValue, ANewStateKeepsWhatThePreviousOneShowed) {
    struct Row {
        const char* what;
        V state;
        bool loading;
        std::optional<int> value;
        bool error;
        QString shown;
    };
    // The error row goes through a reload first, so the 1 has to survive two steps.
    const std::vector<Row> rows = {
        {"first load", V::loading().withPrevious(V::loading()), true, std::nullopt, false, "loading"},
        {"reload after data", V::loading().withPrevious(V::data(1)), true, 1, false, "data 1"},
        {"reload after an error", V::loading().withPrevious(V::error(failure)), true, std::nullopt, true,
         "error"},
        {"error after data", V::error(failure).withPrevious(V::loading().withPrevious(V::data(1))), false, 1,
         true, "error"},
        {"data after an error", V::data(2).withPrevious(V::error(failure)), false, 2, false, "data 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.state.isLoading(), row.loading);
        EXPECT_EQ(row.state.valueOrNull(), row.value);
        EXPECT_EQ(row.state.hasValue(), row.value.has_value());
        EXPECT_EQ(row.state.hasError(), row.error);
        EXPECT_EQ(shown(row.state), row.shown);
    }
}

TEST(AsyncValue, ValueRethrowsOrReportsLoadingWhenThereIsNoData) {
    EXPECT_THROW(V::error(failure).value(), std::runtime_error);
    try {
        V::loading().value();
        FAIL() << "no error";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ASYNC_VALUE_LOADING"));
    }
    // Kept data wins over the error here, although when() picks the error branch for the same
    // state.
    EXPECT_EQ(V::error(failure).withPrevious(V::data(4)).value(), 4);
}
