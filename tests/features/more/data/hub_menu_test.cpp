/*
 * Pins what the hub offers each role: the entries of its groups, the essentials, the board cards
 * and the icons they use. A HubAccess goes into the data functions, which return lists, and the
 * helpers flatten each list into one string, so a single comparison covers wording, number and
 * order at once. Two tables of cases run through parameterized tests, while the plain tests look
 * at single fields, ties and counts. The cases share only the constant access values, so they can
 * run in any order.
 */
#include "app/theme/fonts.h"
#include "features/more/data/hub_board.h"
#include "features/more/data/hub_menu.h"
#include "features/more/data/more_search.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// The three flags are positional: administrator, may receive goods, shifts in use. All are plain
// booleans, so a swapped pair still compiles and quietly tests another role. A seller is the case
// where none is set.
const HubAccess kAdmin{true, false, false};
const HubAccess kAdminWithShifts{true, false, true};
const HubAccess kSeller{false, false, false};
const HubAccess kReceiver{false, true, false};

QString titles(const QList<MenuEntry>& entries) {
    QStringList names;
    for (const MenuEntry& entry : entries)
        names << entry.title;
    return names.join(QStringLiteral(" | "));
}

// Prints the weight beside the id, so a card in the wrong column can be traced to the number that
// put it there. The expected weights are one more than the card's rows: the four main entries of
// negocio give 5, and its further entries add nothing.
QString titles(const QList<BoardCard>& cards) {
    QStringList names;
    for (const BoardCard& card : cards)
        names << QStringLiteral("%1 (%2)").arg(card.id).arg(card.weight());
    return names.join(QStringLiteral(" | "));
}

// The literals hold accented text as UTF-8. Read as Latin-1, an accented letter would become two
// characters and such titles would not match.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

struct GroupCase {
    const char* name;
    HubAccess access;
    const char* group;
    const char* main;
    const char* further;
};

// GoogleTest finds this overload through the type of its argument, so it must stay in the
// namespace of GroupCase. Without it a failing case would be reported as the raw bytes of the
// struct.
void PrintTo(const GroupCase& row, std::ostream* out) {
    *out << row.name;
}

class HubGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(HubGroups, ListWhatTheRoleMayOpen) {
    const GroupCase& row = GetParam();
    const GroupEntries entries = groupEntries(QString::fromLatin1(row.group), row.access);
    EXPECT_EQ(titles(entries.main), u(row.main));
    EXPECT_EQ(titles(entries.further), u(row.further));
}

// The lambda turns each case name into part of a test name, so names must be unique and use only
// letters, digits and underscores. An empty expected string means an empty list, which is also
// what a group id nobody knows must give: two empty lists.
INSTANTIATE_TEST_SUITE_P(
    ByRole, HubGroups,
    ::testing::Values(
        GroupCase{"adminBusiness", kAdmin, "negocio",
                  "Inventario | Me llegó mercancía | Catálogo en línea | Pedidos del catálogo",
                  "Conteo físico | Productos perdidos o vencidos | Qué precios subir si sube el dólar | "
                  "Cómo se calcula tu costo | Personalizar negocio | Asistente del negocio"},
        GroupCase{"adminTeam", kAdmin, "equipo",
                  "Usuarios e invitaciones | Ventas por vendedor | Salario y comisiones",
                  "Alertas del equipo"},
        GroupCase{"adminCustomers", kAdmin, "clientes", "Clientes | Por cobrar", "Proveedores"},
        GroupCase{"adminMoney", kAdmin, "dinero", "Turno y caja | Ventas sin enviar", "Monedas y pagos"},
        GroupCase{"adminReports", kAdmin, "reportes", "Exportar datos", "Informe diario de inventario (IPV)"},
        GroupCase{"sellerBusiness", kSeller, "negocio", "Inventario", ""},
        // The page itself does not check the role: only the hub hides the team from sellers.
        GroupCase{"sellerTeam", kSeller, "equipo",
                  "Usuarios e invitaciones | Ventas por vendedor | Salario y comisiones",
                  "Alertas del equipo"},
        GroupCase{"sellerCustomers", kSeller, "clientes", "Clientes | Por cobrar", ""},
        GroupCase{"sellerMoney", kSeller, "dinero",
                  "Turno y caja | Mi salario | Tasa de cambio | Ventas sin enviar", ""},
        GroupCase{"sellerReports", kSeller, "reportes", "Exportar datos", ""},
        GroupCase{"receiverBusiness", kReceiver, "negocio", "Inventario | Me llegó mercancía", ""},
        GroupCase{"receiverMoney", kReceiver, "dinero",
                  "Turno y caja | Mi salario | Tasa de cambio | Ventas sin enviar", ""},
        GroupCase{"unknownGroup", kAdmin, "xyz", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// For an administrator the third flag decides whether Turno y caja is listed; sellers have it with
// that flag off. Receiving slips Me llegó mercancía in after Inventario, which makes it row 3,
// counted from 0, for the receiver.
TEST(HubMenu, EssentialsFollowRoleReceivingAndShifts) {
    EXPECT_EQ(titles(essentials(kAdmin)),
              u("Por cobrar | Historial de ventas | Inventario | Me llegó mercancía"));
    EXPECT_EQ(titles(essentials(kAdminWithShifts)),
              u("Por cobrar | Historial de ventas | Inventario | Me llegó mercancía | Turno y caja"));
    EXPECT_EQ(titles(essentials(kSeller)),
              u("Por cobrar | Historial de ventas | Inventario | Turno y caja | Mi salario"));
    EXPECT_EQ(
        titles(essentials(kReceiver)),
        u("Por cobrar | Historial de ventas | Inventario | Me llegó mercancía | Turno y caja | Mi salario"));
    EXPECT_EQ(essentials(kReceiver)[3].subtitle, u("Anota lo que te llegó y súbelo al inventario"));
}

// The seller has five rows against the administrator's six. Rows 0 and 1 are the same groups for
// both roles, so their subtitles can be compared by index. From row 2 on the lists differ: there
// the administrator has the team and the seller the customers.
TEST(HubMenu, GroupRowsHideTheTeamFromSellers) {
    EXPECT_EQ(titles(hubGroupRows(kAdmin)),
              u("Mi negocio | Mis números | Mi equipo | Mis clientes y proveedores | "
                "Dinero y caja | Reportes y exportar"));
    EXPECT_EQ(
        titles(hubGroupRows(kSeller)),
        u("Mi negocio | Mis números | Mis clientes y proveedores | Dinero y caja | Reportes y exportar"));
    EXPECT_EQ(hubGroupRows(kSeller)[0].subtitle, u("Inventario y mercancía"));
    EXPECT_EQ(hubGroupRows(kSeller)[1].subtitle, u("Cuánto vendes por semana, mes y año"));
    EXPECT_EQ(hubGroupRows(kAdmin)[1].subtitle, u("Hoy, ventas, ganancias, mes y productos"));
    EXPECT_EQ(hubGroupRows(kAdmin)[2].route, u("/mas/grupo/equipo"));
}

TEST(HubMenu, RowsThatDifferByRole) {
    EXPECT_EQ(groupEntries(u("negocio"), kAdmin).main[1].subtitle,
              u("Anota lo que te llega: cuánto, a qué costo y a qué precio"));
    EXPECT_EQ(groupEntries(u("negocio"), kReceiver).main[1].subtitle,
              u("Anota lo que te llega: cuánto y a qué costo"));
    // Copied out of the list, because the GroupEntries it comes from is a temporary that is gone
    // after this statement.
    const MenuEntry catalogue = groupEntries(u("negocio"), kAdmin).main[2];
    EXPECT_EQ(catalogue.tourId, u("more.catalogo"));
    EXPECT_EQ(catalogue.route, u("/mas/catalogo"));
    const MenuEntry orders = groupEntries(u("negocio"), kAdmin).main[3];
    EXPECT_EQ(orders.kind, RowKind::PendingOrders);
    EXPECT_EQ(orders.route, u("/mas/pedidos"));
}

// Mis números is a row of the hub but not one of these five groups. An unknown id must give no
// title at all, which callers can tell apart from an empty one.
TEST(HubMenu, GroupsTintsAndTitles) {
    QStringList ids;
    for (const auto& [id, title] : hubGroups())
        ids << id + QLatin1Char('=') + title;
    EXPECT_EQ(ids.join(QLatin1Char(',')), u("negocio=Mi negocio,equipo=Mi equipo,clientes=Mis clientes y "
                                            "proveedores,dinero=Dinero y caja,reportes=Reportes y exportar"));
    EXPECT_EQ(groupTitle(u("xyz")), std::nullopt);
    // The value reads as alpha, red, green, blue, so the leading FF also checks that the tint is
    // opaque.
    EXPECT_EQ(tintColor(Tint::Blue).rgba(), 0xFF1A73FFu);
    EXPECT_EQ(tintColor(Tint::Green).rgba(), 0xFF34C759u);
    EXPECT_EQ(tintColor(Tint::Teal).rgba(), 0xFF32ADE6u);
    EXPECT_EQ(tintColor(Tint::Violet).rgba(), 0xFF5856D6u);
    EXPECT_EQ(tintColor(Tint::Orange).rgba(), 0xFFFF9500u);
    EXPECT_EQ(tintColor(Tint::Purple).rgba(), 0xFFAF52DEu);
}

struct BoardCase {
    const char* name;
    HubAccess access;
    // When true, the board starts with the esencial card. Its weight, 5 for the administrator and
    // 6 for the seller, shifts where later cards land.
    bool basic;
    const char* left;
    // After the data-status tile.
    const char* right;
};

void PrintTo(const BoardCase& row, std::ostream* out) {
    *out << row.name;
}

class HubBoard : public ::testing::TestWithParam<BoardCase> {};

// The expected columns follow from giving each card, in order, to the column with less weight so
// far. For receiverFull: negocio (3) goes left, numeros (2) right, clientes (3) right as 2 is less
// than 3, dinero (5) left as 3 is less than 5, and reportes (2) right, ending at 8 against 7. The
// tile on the right adds nothing to that sum.
TEST_P(HubBoard, BalancesTheTwoColumns) {
    const BoardCase& row = GetParam();
    const BoardColumns columns = balanceColumns(boardCards(row.access, row.basic));
    EXPECT_EQ(titles(columns.left), u(row.left));
    EXPECT_EQ(titles(columns.right), u(row.right));
}

// The prefix puts these cases in the suite Known/HubBoard, apart from the plain tests of HubBoard
// below.
INSTANTIATE_TEST_SUITE_P(
    Known, HubBoard,
    ::testing::Values(BoardCase{"adminFull", kAdmin, false, "negocio (5) | clientes (3) | reportes (2)",
                                "numeros (2) | equipo (4) | dinero (3)"},
                      BoardCase{"sellerFull", kSeller, false, "negocio (2) | clientes (3) | reportes (2)",
                                "numeros (2) | dinero (5)"},
                      BoardCase{"receiverFull", kReceiver, false, "negocio (3) | dinero (5)",
                                "numeros (2) | clientes (3) | reportes (2)"},
                      BoardCase{"adminSimple", kAdmin, true,
                                "esencial (5) | numeros (2) | clientes (3) | reportes (2)",
                                "negocio (5) | equipo (4) | dinero (3)"},
                      BoardCase{"sellerSimple", kSeller, true, "esencial (6) | dinero (5)",
                                "negocio (2) | numeros (2) | clientes (3) | reportes (2)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Four cards of weight 2 meet the columns at 0:0, 2:0, 2:2 and 4:2. The first and third are ties
// and go left, the others go to the lighter right side. An empty board must give an empty column.
TEST(HubBoard, ATieGoesLeft) {
    const BoardCard one{u("a"), u("A"), {}, Tint::Blue, {MenuEntry{}}, 0};
    const BoardColumns columns = balanceColumns({one, one, one, one});
    EXPECT_EQ(titles(columns.left), u("a (2) | a (2)"));
    EXPECT_EQ(titles(columns.right), u("a (2) | a (2)"));
    EXPECT_EQ(titles(balanceColumns({}).left), QString());
}

// The counts equal the further entries of each group, such as six for negocio. The seller's cards
// all count 0, because the one group that has a further entry for that role, the team, is not on
// the seller's board.
TEST(HubBoard, MoreOptionsCountTheFurtherEntries) {
    QStringList counts;
    for (const BoardCard& card : boardCards(kAdmin, false))
        counts << QStringLiteral("%1=%2").arg(card.id).arg(card.furtherCount);
    EXPECT_EQ(counts.join(QLatin1Char(',')),
              u("negocio=6,numeros=0,equipo=1,clientes=1,dinero=1,reportes=1"));
    for (const BoardCard& card : boardCards(kSeller, false))
        EXPECT_EQ(card.furtherCount, 0) << card.id.toStdString();
    const BoardCard numbers = boardCards(kSeller, false)[1];
    EXPECT_EQ(titles(numbers.rows), u("Ver mis números"));
    EXPECT_EQ(numbers.rows[0].subtitle, u("Cuánto vendes por semana, mes y año"));
    EXPECT_EQ(boardCards(kAdmin, false)[0].groupPage(), u("/mas/grupo/negocio"));
}

// Every picture the hub names must exist in the icon font, or the row shows an empty square.
TEST(HubMenu, EveryGlyphIsInTheIconFont) {
    const QFontMetrics metrics(VrIcons::font(20));
    QList<VrIcon> icons;
    // Both roles are walked because each has rows the other lacks, such as Catálogo en línea and
    // Mi salario. The basic board is asked for so that the icon of the esencial card is checked
    // too.
    for (const HubAccess& access : {kAdmin, kSeller})
        for (const BoardCard& card : boardCards(access, true)) {
            icons << card.icon;
            for (const auto& [id, title] : hubGroups()) {
                const GroupEntries entries = groupEntries(id, access);
                for (const MenuEntry& entry : entries.main + entries.further)
                    icons << entry.icon;
            }
        }
    for (const MenuEntry& entry : hubGroupRows(kAdmin) + essentials(kSeller))
        icons << entry.icon;
    for (const MoreEntry& entry : moreEntries())
        icons << entry.icon;
    // The lookup takes a full 32-bit code point, so an icon beyond the 16-bit range is not cut
    // short. A missing one is reported in hexadecimal.
    for (const VrIcon& icon : icons)
        EXPECT_TRUE(metrics.inFontUcs4(vrIconStandIn(icon.codePoint)))
            << std::hex << uint32_t(icon.codePoint);
}

} // namespace
