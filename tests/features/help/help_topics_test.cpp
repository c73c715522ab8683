/*
 * Checks the help's data without any screen: the list of topics, the places they lead to and the
 * search over them. A table of ids and step counts pins the content and its order, so adding,
 * moving or rewriting a topic means updating it here. The search tests compare ids in that same
 * order and run for both roles, because listedTopics filters by role as well as by words.
 */
#include "core/config/env.h"
#include "features/help/data/help_topics.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Keeps the order, so comparing two lists of ids checks the order too.
QStringList idsOf(const QList<HelpTopic>& topics) {
    QStringList ids;
    for (const HelpTopic& topic : topics)
        ids << topic.id;
    return ids;
}

TEST(HelpTopics, FortyThreeTopicsInTheSixSectionsWithTheirStepsAndThirtyNinePlaces) {
    // The number of steps of each topic, in topic order.
    const QList<std::pair<const char*, int>> steps{{"vender", 4},
                                                   {"imprimir", 6},
                                                   {"favoritos", 3},
                                                   {"descuento", 4},
                                                   {"fiado", 4},
                                                   {"cobrar-fiado", 4},
                                                   {"devolucion", 4},
                                                   {"historial", 3},
                                                   {"crear-producto", 5},
                                                   {"escanear", 4},
                                                   {"recibir", 4},
                                                   {"conteo", 4},
                                                   {"merma", 4},
                                                   {"ajustar", 3},
                                                   {"categorias", 3},
                                                   {"stock-bajo", 3},
                                                   {"ipv", 4},
                                                   {"invitar", 4},
                                                   {"vendedor-datos", 4},
                                                   {"ventas-vendedor", 3},
                                                   {"alertas", 4},
                                                   {"exigir-turno", 3},
                                                   {"iniciar-turno", 3},
                                                   {"salida-caja", 4},
                                                   {"cerrar-turno", 4},
                                                   {"monedas-tasa", 4},
                                                   {"metodos-pago", 3},
                                                   {"gastos", 3},
                                                   {"resumen-mes", 4},
                                                   {"proteccion-precios", 3},
                                                   {"estadisticas", 3},
                                                   {"tu-dia", 4},
                                                   {"catalogo", 4},
                                                   {"personalizar", 4},
                                                   {"clientes", 3},
                                                   {"proveedores", 4},
                                                   {"sin-internet", 5},
                                                   {"copia", 4},
                                                   {"cambiar-telefono", 4},
                                                   {"actualizar", 3},
                                                   {"aviso-actualizacion", 3},
                                                   {"letra", 4},
                                                   {"soporte", 5}};
    const QList<HelpTopic>& topics = helpTopics();
    // Must stop the test on a difference, as the loop uses one index for both lists.
    ASSERT_EQ(topics.size(), qsizetype(steps.size()));
    int places = 0;
    for (qsizetype i = 0; i < topics.size(); ++i) {
        EXPECT_EQ(topics[i].id, QLatin1String(steps[i].first));
        EXPECT_EQ(topics[i].steps.size(), steps[i].second) << steps[i].first;
        // A topic with a misspelt section would belong to none of the six.
        EXPECT_TRUE(helpSections().contains(topics[i].section)) << steps[i].first;
        // Queries match whatever their case, and the keywords keep their side of that by being
        // lower case in the data.
        EXPECT_EQ(topics[i].keywords, topics[i].keywords.toLower()) << steps[i].first;
        places += helpDestination(topics[i].id) ? 1 : 0;
    }
    EXPECT_EQ(places, 39);
    // These four are the whole difference between 43 topics and 39 places.
    for (const char* none : {"imprimir", "favoritos", "cambiar-telefono", "aviso-actualizacion"})
        EXPECT_EQ(helpDestination(QString::fromLatin1(none)), std::nullopt) << none;
    EXPECT_EQ(helpDestination(QStringLiteral("cobrar-fiado")), QStringLiteral("/mas/por-cobrar"));
    // An unknown id gives null, so code that takes an id from elsewhere must check before using
    // the topic.
    EXPECT_EQ(helpTopic(QStringLiteral("no-existe")), nullptr);
}

TEST(HelpTopics, StepsThatNameContactsAndDevices) {
    // Steps are counted from zero, so this is the second one. It is compared with the configured
    // address, so changing the configuration does not break the test.
    EXPECT_TRUE(helpTopic(QStringLiteral("soporte"))->steps[1].contains(Env::supportEmail()));
    EXPECT_TRUE(helpTopic(QStringLiteral("imprimir"))
                    ->steps[0]
                    .endsWith(QStringLiteral("(el código suele ser 0000 o 1234).")));
}

// A query, the role that asks and the ids expected, in topic order.
struct SearchCase {
    const char* query;
    bool admin;
    QStringList ids;
};

// Shows a case as "caja" (seller). The cases have no names of their own, only numbers, so this
// tells them apart in a failure.
void PrintTo(const SearchCase& search, std::ostream* out) {
    *out << '"' << search.query << (search.admin ? "\" (admin)" : "\" (seller)");
}

class HelpSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(HelpSearchTest, ListsTheTopicsWithEveryWordOfTheQuery) {
    const SearchCase& search = GetParam();
    EXPECT_EQ(idsOf(listedTopics(QString::fromUtf8(search.query), search.admin)), search.ids);
}

// What an admin finds for caja. A seller gets the same list without crear-producto and
// exigir-turno, as one of the cases below shows.
const QStringList kCash{"vender",        "crear-producto", "exigir-turno",
                        "iniciar-turno", "salida-caja",    "cerrar-turno"};

// The first cases show that case, accents and outer blanks do not matter. With several words, each
// must be found, in whatever order: cerrar caja and caja cerrar give the same topic, while caja
// zzz gives none even though caja alone gives six. The beginning of a word is enough, as impres
// shows.
INSTANTIATE_TEST_SUITE_P(
    Queries, HelpSearchTest,
    ::testing::Values(
        SearchCase{"caja", true, kCash}, SearchCase{"CAJA", true, kCash}, SearchCase{"  Cája ", true, kCash},
        SearchCase{"caja", false, {"vender", "iniciar-turno", "salida-caja", "cerrar-turno"}},
        SearchCase{"tasa cambio", true, {"monedas-tasa"}},
        SearchCase{"Tasa   Cambio", true, {"monedas-tasa"}},
        SearchCase{"cerrar caja", true, {"cerrar-turno"}}, SearchCase{"caja cerrar", true, {"cerrar-turno"}},
        SearchCase{"devolución", false, {"devolucion"}}, SearchCase{"impres", false, {"imprimir"}},
        SearchCase{"zzz", true, {}}, SearchCase{"caja zzz", true, {}}));

TEST(HelpSearch, AnEmptyOrBlankQueryListsWhatTheRoleAllows) {
    // Blanks hold no words, so nothing narrows the list and the role alone decides: 43 topics for
    // an admin, 21 for a seller.
    for (const char* blank : {"", "   "}) {
        EXPECT_EQ(listedTopics(QString::fromLatin1(blank), true).size(), 43);
        EXPECT_EQ(listedTopics(QString::fromLatin1(blank), false).size(), 21);
    }
}

TEST(HelpSearch, ASellerSeesTwentyOneTopicsBySection) {
    QMap<QString, QStringList> bySection;
    // A section gets an entry only when a topic falls into it, which is why a missing key below
    // means that no topic of that section is listed.
    for (const HelpTopic& topic : listedTopics({}, false))
        bySection[topic.section] << topic.id;
    // The sizes add up to the 21 of the name: 8 for Vender, 1 for Inventario, 4 for Dinero, 1 for
    // Negocio and 7 for Cuenta. A topic newly opened to sellers changes one of these, the total
    // above and the counts in the help screen's tests.
    EXPECT_EQ(bySection.value(QStringLiteral("Vender")).size(), 8);
    EXPECT_EQ(bySection.value(QStringLiteral("Inventario")), QStringList({"escanear"}));
    EXPECT_FALSE(bySection.contains(QStringLiteral("Equipo")));
    EXPECT_EQ(bySection.value(QStringLiteral("Dinero")),
              QStringList({"iniciar-turno", "salida-caja", "cerrar-turno", "estadisticas"}));
    EXPECT_EQ(bySection.value(QStringLiteral("Negocio")), QStringList({"clientes"}));
    EXPECT_EQ(bySection.value(QStringLiteral("Cuenta")).size(), 7);
}

} // namespace
