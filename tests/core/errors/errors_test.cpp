/*
 * Checks how an exception_ptr becomes full text and the text used for searching, for project
 * errors, standard exceptions, other thrown values and null.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace verallo;

namespace {

// Its hint contains a code-like word that searchText leaves out, so matching on that text cannot
// hit the hint.
class MessageOnlyError : public VeralloError {
public:
    QString toString() const override {
        return QStringLiteral("MessageOnlyError(message: X, hint: CODE_IN_HINT)");
    }
    QString searchText() const override { return QStringLiteral("X"); }
};

} // namespace

TEST(Errors, SearchTextDefaultsToTheTextFormAndCanBeNarrowed) {
    const auto state = std::make_exception_ptr(StateError(QStringLiteral("NOT_A_MEMBER")));
    EXPECT_EQ(errorSearchText(state), QStringLiteral("Bad state: NOT_A_MEMBER"));
    EXPECT_EQ(errorSearchText(state), errorText(state));

    const auto narrow = std::make_exception_ptr(MessageOnlyError());
    EXPECT_EQ(errorSearchText(narrow), QStringLiteral("X"));
    EXPECT_EQ(errorText(narrow), QStringLiteral("MessageOnlyError(message: X, hint: CODE_IN_HINT)"));

    EXPECT_EQ(errorSearchText(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));
    // An int carries no message, so a fixed text stands in.
    EXPECT_EQ(errorSearchText(std::make_exception_ptr(7)), QStringLiteral("Unknown error"));
    EXPECT_EQ(errorSearchText(nullptr), QStringLiteral("null"));
}
