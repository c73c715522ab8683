/*
 * Drives the reviews section as a user sees it: reviews go into the test backend, the section is
 * shown, and the tests read its rows, labels and button back. The section's flow sits between the
 * two, so a test first waits for the flow to stop loading and only then looks at the widgets.
 * Replaced procedures supply answers that stored reviews could not give, while injected faults and
 * the test clock hold or break a page. Reviews and faults must be in place before the section
 * opens, because opening asks for the first page.
 */
#include "catalog_ui_fixture.h"

#include "app/ui/text_block.h"
#include "app/ui/text_line.h"
#include "core/time/spanish_dates.h"
#include "features/catalog/data/reviews_flow.h"
#include "features/catalog/ui/reviews_section.h"

#include <QLabel>
#include <QPushButton>

namespace verallo {
namespace {

class ReviewsSectionTest : public test::CatalogUiTest {
protected:
    // Waits for the first page to finish, whether it succeeded or failed, so callers may check the
    // rows or the state line at once. The wait is an EXPECT, so after a timeout the section is
    // still returned and the test goes on.
    ReviewsSection* open() {
        auto* section = show(new ReviewsSection(*container));
        EXPECT_TRUE(until([&] { return !section->flow()->isLoading(); }));
        return section;
    }

    // A missing line and an empty one both give an empty string here, as in textOf. A test that
    // cares about the difference has to look for the child widget itself.
    static QString metaOf(QWidget* row) {
        auto* meta = row->findChild<TextLine*>(QStringLiteral("reviewMeta"));
        return meta ? meta->text() : QString();
    }
    static QString textOf(QWidget* row) {
        auto* text = row->findChild<TextBlock*>(QStringLiteral("reviewText"));
        return text ? text->text() : QString();
    }
};

TEST_F(ReviewsSectionTest, StarsNamesDatesAndTextsAsCustomersWroteThem) {
    addReview(3, "Buen servicio", "Ana", 20);
    addReview(0, "", nullptr, 19);
    addReview(7, "<img src=x onerror=alert(1)> <a href='https://x'>mira</a>", "Luis", 18);
    addReview(5, nullptr, nullptr, 17);
    // back() is the review added last, so this has to follow the fourth addReview directly and
    // come before open() reads the table.
    backend.table(QStringLiteral("catalog_reviews")).back()["created_at"] = nullptr;
    ReviewsSection* section = open();
    ASSERT_EQ(section->reviewRows().size(), 4);
    // (3 + 0 + 7 + 5) / 4 = 3.75, shown with one decimal and a comma as 3,8. The rating of 7
    // counts in full here although its row fills no more than five stars.
    EXPECT_EQ(section->average()->text(), "3,8") << "15 stars over 4 reviews";
    EXPECT_EQ(section->countLine()->text(), "de 5 · 4 opiniones");

    // The third rating was stored as 7 and is drawn as 5, since a row has no more stars to fill.
    const int stars[] = {3, 0, 5, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(section->filledStars(i), stars[i]) << i;
    const QList<QWidget*> rows = section->reviewRows();
    EXPECT_EQ(metaOf(rows[0]), QStringLiteral("Ana · ") + spanishShortDate(QDate(2026, 11, 20)));
    EXPECT_EQ(metaOf(rows[1]), spanishShortDate(QDate(2026, 11, 19))) << "without a name only the date";
    EXPECT_EQ(metaOf(rows[3]), "") << "without name and date the row holds only the stars";
    EXPECT_EQ(textOf(rows[0]), "Buen servicio");
    EXPECT_EQ(rows[1]->findChild<TextBlock*>(QStringLiteral("reviewText")), nullptr)
        << "an empty text shows no line";
    EXPECT_EQ(textOf(rows[2]), "<img src=x onerror=alert(1)> <a href='https://x'>mira</a>");
    // Plain text format keeps Qt from guessing that a customer's text is rich text and rendering
    // the tags in it.
    for (QLabel* label : section->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(section->moreButton()->isVisible()) << "a page without a cursor is the last";
}

TEST_F(ReviewsSectionTest, OneReviewIsSingularAndAHalfRoundsUp) {
    addReview(4, "Bien", "Ana", 20);
    ReviewsSection* section = open();
    EXPECT_EQ(section->countLine()->text(), "de 5 · 1 opinión");
    EXPECT_EQ(section->average()->text(), "4,0");
    // 4.25 is exact in binary, so it is a true half at one decimal. Rounding halves to even would
    // show 4,2; the section is expected to round up to 4,3.
    backend.registerProcedure(QStringLiteral("list_reviews"),
                              ProcedureParams{{"p_business", "p_limit"}, {"p_before"}},
                              [](const Json&, const RequestContext&) {
                                  return Json{{"average", 4.25}, {"count", 2}, {"reviews", Json::array()}};
                              });
    ReviewsSection* again = open();
    EXPECT_EQ(again->average()->text(), "4,3");
}

TEST_F(ReviewsSectionTest, ACountOfZeroIsTheEmptyLineWhateverCame) {
    backend.registerProcedure(
        QStringLiteral("list_reviews"), ProcedureParams{{"p_business", "p_limit"}, {"p_before"}},
        [](const Json&, const RequestContext&) {
            // The answer contradicts itself on purpose: a count of 0 beside a list with one
            // review. The count decides, so no row is built.
            return Json{{"average", nullptr},
                        {"count", 0},
                        {"reviews", Json::array({Json{{"rating", 5}, {"text", "Hola"}}})}};
        });
    ReviewsSection* section = open();
    EXPECT_TRUE(section->stateLine()->isVisible());
    EXPECT_EQ(section->stateLine()->text(), ReviewsFlow::kNone);
    EXPECT_TRUE(section->reviewRows().isEmpty());
}

TEST_F(ReviewsSectionTest, MorePagesComeOnRequestAndAFailedOneCanBeAskedAgain) {
    // The 25 reviews split into pages of 10, 10 and 5, and the ratings run through 1 to 5 (day 4
    // gives 5, day 5 gives 1).
    for (int day = 1; day <= 25; ++day)
        addReview(1 + day % 5, "Opinión", "Cliente", day);
    ReviewsSection* section = open();
    EXPECT_EQ(section->reviewRows().size(), 10);
    ASSERT_TRUE(section->moreButton()->isVisible());
    EXPECT_EQ(section->moreButton()->text(), "Ver más opiniones");

    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews"), Fault::delayed(500, 1));
    click(section->moreButton());
    ASSERT_TRUE(until([&] { return section->flow()->isLoading(); }));
    EXPECT_EQ(section->moreButton()->text(), "Cargando…");
    EXPECT_FALSE(section->moreButton()->isEnabled());
    EXPECT_EQ(section->reviewRows().size(), 10) << "the list stays while the next page comes";
    // The count is 2 because the first page was the first call. The clock may move only once the
    // request has reached the backend, or the 500 ms delay would not have started when the time
    // passes.
    ASSERT_TRUE(until(
        [&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews")) == 2; }));
    clock.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(until([&] { return section->reviewRows().size() == 20; }));

    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews"), Fault::answer(503, {}, 1));
    click(section->moreButton());
    ASSERT_TRUE(until([&] { return !section->flow()->isLoading(); }));
    EXPECT_EQ(section->reviewRows().size(), 20);
    EXPECT_FALSE(section->stateLine()->isVisible()) << "the reviews already shown stay";
    ASSERT_TRUE(section->moreButton()->isEnabled());
    // Each match overwrites the one before, so what remains is the cursor of the latest call, the
    // one answered with 503. It has to be read before the next click adds another request.
    const Json cursor = [&] {
        Json last;
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QStringLiteral("/rpc/list_reviews"))
                last = request.json()["p_before"];
        return last;
    }();
    click(section->moreButton());
    ASSERT_TRUE(until([&] { return section->reviewRows().size() == 25; }));
    // Counts the failed call and its repeat. A flow that moved its cursor on after the failure
    // would give 1 here and skip ten reviews.
    int sameCursor = 0;
    for (const LoggedRequest& request : backend.requests())
        if (request.path == QStringLiteral("/rpc/list_reviews") && request.json()["p_before"] == cursor)
            ++sameCursor;
    EXPECT_EQ(sameCursor, 2) << "the failed page is asked for again with the same cursor";
    EXPECT_FALSE(section->moreButton()->isVisible());
}

TEST_F(ReviewsSectionTest, AFailedFirstPageSaysSoWithoutARetry) {
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/list_reviews"), Fault::dropped());
    ReviewsSection* section = open();
    EXPECT_TRUE(section->stateLine()->isVisible());
    EXPECT_EQ(section->stateLine()->text(), ReviewsFlow::kFailed);
    EXPECT_FALSE(section->moreButton()->isVisible());
    EXPECT_EQ(bar(), nullptr);
}

} // namespace
} // namespace verallo
