/*
 * Checks how the hub's search turns a typed query into two lists: the entries the user may open,
 * and the titles that only an administrator sees. The table drives hubSearch by role, and the
 * plain tests go a level down to the functions that filter by right and to the matching of a
 * single entry. The last test pins the fixed list of entries itself. Several tests rely on
 * positions and counts in that list, so adding or moving an entry there means changing the numbers
 * here.
 */
#include "core/text/normalize.h"
#include "features/more/data/more_search.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString titles(const QList<MoreEntry>& entries) {
    QStringList names;
    for (const MoreEntry& entry : entries)
        names << entry.title;
    return names.join(QStringLiteral(" | "));
}

// Stands for the two flags hubSearch takes. Seller is the case where both are false.
enum class Who { Admin, Seller, Receiver };

struct SearchCase {
    const char* name;
    const char* query;
    Who who;
    const char* results;
    // Titles that match but that the role may not open. In the cases for an administrator this
    // stays empty.
    const char* hidden;
};

void PrintTo(const SearchCase& row, std::ostream* out) {
    *out << row.name;
}

class HubSearchCases : public ::testing::TestWithParam<SearchCase> {};

// Joined titles are compared, so the order of the matches counts as well. For "cobr" the
// administrator gets four entries. The seller gets Por cobrar and Mi salario as results, and the
// other three of those four as hidden. Mi salario is for sellers alone, so the administrator is
// neither shown it nor told about it.
TEST_P(HubSearchCases, FindWhatTheUserMayOpenAndNameTheRest) {
    const SearchCase& row = GetParam();
    const HubSearch search = hubSearch(u(row.query), row.who == Who::Admin, row.who == Who::Receiver);
    EXPECT_EQ(titles(search.results), u(row.results));
    EXPECT_EQ(titles(search.hidden), u(row.hidden));
}

// Some cases only make sense together. "Fiado" finds Avisos and Por cobrar, and adding "cobrar"
// leaves just the second, in either word order. "mas opciones equipo" finds an entry whose title
// holds only the last word, so more than the title is searched. Blank queries must find nothing,
// not everything.
INSTANTIATE_TEST_SUITE_P(
    ByRole, HubSearchCases,
    ::testing::Values(SearchCase{"closeBusinessSeller", "cerrar negocio", Who::Seller,
                                 "Privacidad y términos", "Cerrar negocio"},
                      SearchCase{"closeBusinessAdmin", "cerrar negocio", Who::Admin,
                                 "Privacidad y términos | Cerrar negocio", ""},
                      SearchCase{"goodsReceiver", "mercancia", Who::Receiver, "Recibir mercancía", ""},
                      SearchCase{"goodsAdmin", "mercancia", Who::Admin, "Recibir mercancía", ""},
                      SearchCase{"goodsSeller", "mercancia", Who::Seller, "", "Recibir mercancía"},
                      SearchCase{"dollarAdmin", "dolar", Who::Admin,
                                 "Qué precios subir si sube el dólar | Monedas y pagos", ""},
                      SearchCase{"dollarSeller", "dolar", Who::Seller, "Tasa de cambio",
                                 "Qué precios subir si sube el dólar | Monedas y pagos"},
                      SearchCase{"dollarReceiver", "dólar", Who::Receiver, "Tasa de cambio",
                                 "Qué precios subir si sube el dólar | Monedas y pagos"},
                      SearchCase{"creditCapitalAndBlanks", "  Fiado ", Who::Admin, "Avisos | Por cobrar", ""},
                      SearchCase{"twoWords", "cobrar fiado", Who::Admin, "Por cobrar", ""},
                      SearchCase{"twoWordsSwapped", "fiado cobrar", Who::Seller, "Por cobrar", ""},
                      SearchCase{
                          "wordPartAdmin", "cobr", Who::Admin,
                          "Asistente del negocio | Por cobrar | Monedas y pagos | Salario y comisiones", ""},
                      SearchCase{"wordPartSeller", "cobr", Who::Seller, "Por cobrar | Mi salario",
                                 "Asistente del negocio | Monedas y pagos | Salario y comisiones"},
                      SearchCase{"platformAdmin", "plataforma", Who::Admin, "", ""},
                      SearchCase{"platformSeller", "plataforma", Who::Seller, "", ""},
                      SearchCase{"nothingMatches", "zzz", Who::Admin, "", ""},
                      SearchCase{"blanksOnly", "   ", Who::Seller, "", ""},
                      SearchCase{"empty", "", Who::Admin, "", ""},
                      SearchCase{"sectionWords", "mas opciones equipo", Who::Admin, "Alertas del equipo", ""},
                      SearchCase{"accentedQuery", "Cómo SE usa", Who::Seller, "Ayuda", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The hint lists the hidden titles in order, parted by commas and closed with a full stop. With
// nothing hidden it must be an empty string, not a sentence without names.
TEST(HubSearch, HintNamesTheHiddenTitles) {
    EXPECT_EQ(hubSearch(u("cobr"), false, false).hint(),
              u("Solo el administrador del negocio ve: Asistente del negocio, Monedas y pagos, Salario y "
                "comisiones."));
    EXPECT_EQ(hubSearch(u("cobr"), true, false).hint(), QString());
    EXPECT_EQ(hubSearch(u("cerrar negocio"), false, true).hint(),
              u("Solo el administrador del negocio ve: Cerrar negocio."));
}

// The second flag alone decides here: changing the first makes no difference. The entry is also
// kept out of the administrator-only matches, so the hint never tells a seller about it.
TEST(HubSearch, PlatformEntryOnlyForPlatformAdministrators) {
    EXPECT_EQ(titles(searchMore(u("plataforma"), true, true, false)), u("Panel de plataforma"));
    EXPECT_EQ(titles(searchMore(u("plataforma"), false, true, false)), u("Panel de plataforma"));
    EXPECT_EQ(titles(searchMore(u("plataforma"), true, false, false)), QString());
    EXPECT_EQ(titles(adminOnlyMatches(u("plataforma"))), QString());
}

// This function takes no role, so it names Recibir mercancía even though a receiver may open it.
// Leaving that title out for receivers is up to hubSearch, which the goodsReceiver case covers.
TEST(HubSearch, AdminOnlyMatchesLeaveOutEveryoneElse) {
    EXPECT_EQ(titles(adminOnlyMatches(u("mercancia"))), u("Recibir mercancía"));
    EXPECT_EQ(titles(adminOnlyMatches(u("tasa de cambio"))), QString());
    EXPECT_EQ(titles(adminOnlyMatches(u("  "))), QString());
}

// Pieces may be parts of words, and a double blank adds no piece of its own. One piece that is
// found nowhere is enough to fail. An empty query has no piece that could fail, so it matches, and
// the search functions must turn blank queries away themselves.
TEST(HubSearch, MatchesNeedEveryPieceSomewhere) {
    const MoreEntry& receivables = moreEntries()[9];
    ASSERT_EQ(receivables.title, u("Por cobrar"));
    EXPECT_TRUE(receivables.matches(u("deben fiado")));
    EXPECT_TRUE(receivables.matches(u("clientes  cobr")));
    EXPECT_TRUE(receivables.matches(QString()));
    EXPECT_FALSE(receivables.matches(u("fiado proveedor")));
    // The query must come folded: the entry's own text is folded, the query is taken as given.
    EXPECT_FALSE(receivables.matches(u("Fiado")));
}

TEST(HubSearch, TheFixedListAndItsFlags) {
    const QList<MoreEntry>& entries = moreEntries();
    ASSERT_EQ(entries.size(), 55);
    int admin = 0;
    int seller = 0;
    int platform = 0;
    int receivers = 0;
    // Anchored at both ends, so keywords that fold to nothing or keep punctuation fail too.
    const QRegularExpression words(QStringLiteral("^[a-z0-9]+( [a-z0-9]+)*$"));
    for (const MoreEntry& entry : entries) {
        // Each flag adds 0 or 1. An entry may count more than once: number 14 adds to both the
        // administrator and the receiver totals.
        admin += entry.adminOnly;
        seller += entry.sellerOnly;
        platform += entry.platformOnly;
        receivers += entry.alsoForReceivers;
        // Lower-case words and single spaces; "daño" keeps its letter, the search folds it anyway.
        EXPECT_TRUE(words.match(normalizeText(entry.keywords)).hasMatch()) << entry.title.toStdString();
        EXPECT_TRUE(entry.route.startsWith(QLatin1Char('/'))) << entry.title.toStdString();
        EXPECT_FALSE(entry.subtitle.isEmpty() || entry.section.isEmpty()) << entry.title.toStdString();
    }
    EXPECT_EQ(admin, 24);
    EXPECT_EQ(seller, 2);
    EXPECT_EQ(platform, 1);
    EXPECT_EQ(receivers, 1);
    EXPECT_EQ(entries.first().title, u("Ayuda"));
    EXPECT_EQ(entries[14].title, u("Recibir mercancía"));
    EXPECT_TRUE(entries[14].adminOnly && entries[14].alsoForReceivers);
    EXPECT_EQ(entries[41].route, u("/mas/legal"));
    EXPECT_EQ(entries.last().section, u("Quendal"));
}

} // namespace
