/*
 * Checks how a location given to the router becomes a shown screen. A table of rows feeds one
 * parameterized test, which opens the location on a newly started router and compares the screen's
 * name, the text its builder wrote and the location the router then reports. Two further tests
 * cover the label format of the error page and the parents stacked below a matched child.
 */
#include "app/router/router_fixture.h"

#include <QLabel>

using namespace verallo;
using verallo::test::RouterTest;

namespace {

struct MatchCase {
    QString location;
    QString screen;
    QString text;
    // Differs from `location` where a trailing slash is dropped: "/productos/42/" is reported as
    // "/productos/42", while escapes such as %2F stay encoded.
    QString shownLocation;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase.
void PrintTo(const MatchCase& row, std::ostream* out) {
    *out << row.location.toStdString();
}

class RouterMatching : public RouterTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(RouterMatching, ShowsTheScreenWithItsParameters) {
    const auto& row = GetParam();
    start().go(row.location);
    EXPECT_EQ(shownName(), row.screen);
    EXPECT_EQ(shownText(), row.text);
    EXPECT_EQ(router->currentLocation(), row.shownLocation);
}

const QString notFound = QStringLiteral("Página no encontrada\n\n");

// A refused parameter gives the error page: "%zz" cannot be decoded, "12a" is not a number, and
// "1%0A" decodes to 1 plus a line feed, which a digit check that tolerates a final newline would
// accept.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouterMatching,
    ::testing::Values(
        MatchCase{"/login", "login", "", "/login"},
        MatchCase{"/unirse/ABC-123", "join", "code=ABC-123", "/unirse/ABC-123"},
        // Path parameters reach the screen decoded, as text, whatever they hold.
        MatchCase{"/unirse/a%2Fb%20c", "join", "code=a/b c", "/unirse/a%2Fb%20c"},
        MatchCase{"/unirse/%C3%B1and%C3%BA", "join", QStringLiteral("code=ñandú"), "/unirse/%C3%B1and%C3%BA"},
        MatchCase{"/unirse/<i>x", "join", "code=<i>x", "/unirse/<i>x"},
        MatchCase{"/unirse/", "error", notFound + "/unirse", "/unirse"},
        MatchCase{"/unirse/a/b", "error", notFound + "/unirse/a/b", "/unirse/a/b"},
        MatchCase{"/unirse/%zz", "error", notFound + "/unirse/%zz", "/unirse/%zz"},
        MatchCase{"/tutorial?novedades=1", "tutorial", "novedades=1", "/tutorial?novedades=1"},
        MatchCase{"/tutorial", "tutorial", "novedades=<nada>", "/tutorial"},
        MatchCase{"/tutorial?novedades=%E0%A4", "error", notFound + "/tutorial?novedades=%E0%A4",
                  "/tutorial?novedades=%E0%A4"},
        // A literal child is tried before a parameter that would also take the segment.
        MatchCase{"/productos/nuevo", "productNew", "", "/productos/nuevo"},
        MatchCase{"/productos/42", "productForm", "id=42", "/productos/42"},
        MatchCase{"/productos/42/", "productForm", "id=42", "/productos/42"},
        MatchCase{"/mas/grupo/ventas%20hoy", "group", "id=ventas hoy", "/mas/grupo/ventas%20hoy"},
        MatchCase{"/mas/grupo", "error", notFound + "/mas/grupo", "/mas/grupo"},
        MatchCase{"/mas/catalogo/entrega", "delivery", "", "/mas/catalogo/entrega"},
        MatchCase{"/mas?seccion=equipo", "more", "seccion=equipo", "/mas?seccion=equipo"},
        MatchCase{"/paso/12", "step", "n=12", "/paso/12"},
        MatchCase{"/paso/12a", "error", notFound + "/paso/12a", "/paso/12a"},
        MatchCase{"/paso/1%0A", "error", notFound + "/paso/1%0A", "/paso/1%0A"},
        MatchCase{"/Login", "error", notFound + "/Login", "/Login"},
        MatchCase{"/nada?x=1", "error", notFound + "/nada?x=1", "/nada?x=1"}));

TEST_F(RouterTest, ErrorPageShowsTheLocationAsPlainText) {
    start().go(QStringLiteral("/<i>nada</i>"));
    auto* label = router->currentScreen()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // With QLabel's default AutoText the tags could be rendered as markup, so the format matters
    // besides the text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("Página no encontrada\n\n/<i>nada</i>"));
}

TEST_F(RouterTest, ParentsOfTheMatchedChildAreStackedBelowIt) {
    start().go(QStringLiteral("/mas/catalogo/entrega?x=1"));
    EXPECT_EQ(router->currentBranch(), 3);
    QStringList shown{router->currentLocation()};
    // Popping uncovers the parents, which carry the query of the child's location; the loop ends
    // at the branch root "/mas", where canPop turns false.
    while (router->canPop()) {
        router->pop();
        shown << router->currentLocation() + u' ' + shownName();
    }
    EXPECT_EQ(shown,
              (QStringList{"/mas/catalogo/entrega?x=1", "/mas/catalogo?x=1 catalog", "/mas?x=1 more"}));
}

} // namespace
