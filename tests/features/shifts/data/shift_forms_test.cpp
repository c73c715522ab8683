/*
 * Checks the rules that turn typed text into shift data: opening floats, closing counts, the
 * unsent sales warning and cash moves. The readers and the move form return either a finished
 * answer or the Spanish message to show, and no exception is involved. Amounts are typed the
 * Spanish way, with a dot for thousands and a comma for decimals. The move form keeps the chosen
 * method and shortcut between submits, so the order of calls in its tests matters.
 */
#include "features/shifts/data/shift_forms.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

using Texts = std::map<QString, QString>;
const QString kCup = QStringLiteral("cup_cash");
const QString kUsd = QStringLiteral("usd_cash");

// Null when the outcome is a message, so assert on it before dereferencing. The pointer leads into
// the variant and is valid only as long as that lives; a temporary lasts until the end of the full
// expression.
template <typename T> const T* answer(const std::variant<T, QString>& outcome) {
    return std::get_if<T>(&outcome);
}
// Gives an empty string when the outcome is an answer, so comparing with the expected text also
// fails if bad input was accepted.
template <typename T> QString message(const std::variant<T, QString>& outcome) {
    const QString* text = std::get_if<QString>(&outcome);
    return text ? *text : QString();
}

TEST(StartCardFields, BlankIsZeroTheBaseOpensAndOtherCodesCountOnlyAboveZero) {
    // A case with floats expects success and ignores the message; one without expects exactly that
    // message.
    struct Case {
        const char* name;
        QString base;
        Texts texts;
        std::optional<OpeningFloats> floats;
        QString message;
    };
    const QStringList codes{kCup, kUsd};
    // The base code picks the opening and the rest become extras: with a dollar base, 40 USD opens
    // and 500 CUP is an extra. " 1.234,50 " reads as 1234.5. A negative amount is refused in the
    // base field but merely dropped in another one, while unreadable text is refused there too.
    const Case cases[] = {
        {"all blank", kCup, {}, OpeningFloats{Decimal(0), {}}, {}},
        {"zeros", kCup, {{kCup, "0"}, {kUsd, "0"}}, OpeningFloats{Decimal(0), {}}, {}},
        {"Spanish amounts",
         kCup,
         {{kCup, " 1.234,50 "}, {kUsd, "20"}},
         OpeningFloats{Decimal::parse("1234.5"), {{kUsd, Decimal(20)}}},
         {}},
        {"dollar base",
         kUsd,
         {{kCup, "500"}, {kUsd, "40"}},
         OpeningFloats{Decimal(40), {{kCup, Decimal(500)}}},
         {}},
        {"a negative extra is dropped", kCup, {{kUsd, "-3"}}, OpeningFloats{Decimal(0), {}}, {}},
        {"unreadable last field",
         kCup,
         {{kCup, "100"}, {kUsd, "veinte"}},
         std::nullopt,
         QStringLiteral("Revisa el fondo de USD en efectivo")},
        {"negative opening",
         kCup,
         {{kCup, "-50"}},
         std::nullopt,
         QStringLiteral("Revisa el fondo de CUP en efectivo")},
    };
    for (const Case& each : cases) {
        const auto outcome = readOpeningFloats(codes, each.base, each.texts);
        if (each.floats) {
            ASSERT_TRUE(answer(outcome)) << each.name << ": " << message(outcome).toStdString();
            EXPECT_EQ(*answer(outcome), *each.floats) << each.name;
        } else {
            EXPECT_EQ(message(outcome), each.message) << each.name;
        }
    }
}

TEST(ClosingSheetFields, EveryCodeNeedsAnAmountOfZeroOrMore) {
    const QStringList codes{kCup, QStringLiteral("cup_transfer")};
    struct Case {
        const char* name;
        Texts texts;
        QString note;
        QString message;
    };
    // A blank field is not taken as zero here, unlike the opening: a missing count gets its own
    // message asking for an explicit 0. The error names the field at fault.
    const Case cases[] = {
        {"empty", {{kCup, "100"}}, {}, QStringLiteral("Falta CUP por transferencia. Si no hubo nada, pon 0")},
        {"negative",
         {{kCup, "-1"}, {QStringLiteral("cup_transfer"), "0"}},
         {},
         QStringLiteral("Revisa CUP en efectivo")},
        {"unreadable",
         {{kCup, "cien"}, {QStringLiteral("cup_transfer"), "0"}},
         {},
         QStringLiteral("Revisa CUP en efectivo")},
    };
    for (const Case& each : cases)
        EXPECT_EQ(message(readClosingCount(codes, each.texts, each.note)), each.message) << each.name;

    // "1.500" must read as fifteen hundred and not as one and a half, and a typed zero is kept in
    // the count instead of being dropped.
    const auto outcome = readClosingCount(codes, {{kCup, "1.500"}, {QStringLiteral("cup_transfer"), "0"}},
                                          QStringLiteral("   "));
    ASSERT_TRUE(answer(outcome));
    EXPECT_EQ(answer(outcome)->counted,
              (CodeAmounts{{kCup, Decimal(1500)}, {QStringLiteral("cup_transfer"), Decimal(0)}}));
    EXPECT_EQ(answer(outcome)->note, std::nullopt) << "a note of blanks is none";
    EXPECT_EQ(answer(readClosingCount(codes, {{kCup, "0"}, {QStringLiteral("cup_transfer"), "0"}},
                                      QStringLiteral(" Faltó cambio ")))
                  ->note,
              QStringLiteral("Faltó cambio"));
}

TEST(ClosingWarning, CountsSalesStillOnTheDeviceInTheRightNumber) {
    // Sets just the kind and the status, the two things these rows differ in.
    const auto op = [](const char* kind, OutboxStatus status) {
        OutboxOp row;
        row.kind = QLatin1String(kind);
        row.status = status;
        return row;
    };
    // Four of the six rows are sales but the count is 3, so the status decides as well as the
    // kind.
    EXPECT_EQ(unsentSalesCount(
                  {op("create_sale", OutboxStatus::Pending), op("create_sale", OutboxStatus::Syncing),
                   op("create_sale", OutboxStatus::Conflict), op("create_sale", OutboxStatus::Failed),
                   op("cash_movement", OutboxStatus::Pending), op("receive_goods", OutboxStatus::Pending)}),
              3);
    EXPECT_TRUE(unsentSalesWarning(1).startsWith(QStringLiteral("1 venta está guardada en este teléfono")));
    EXPECT_TRUE(
        unsentSalesWarning(2).startsWith(QStringLiteral("2 ventas están guardadas en este teléfono")));
    EXPECT_TRUE(unsentSalesWarning(2).endsWith(QStringLiteral("o termina igual.")));
}

TEST(CashMoveSheet, ChecksTheAmountThenTheShortcutThenTheReason) {
    CashMoveForm out(QStringLiteral("out"), {kCup}, kCup);
    EXPECT_FALSE(out.offersMethods());
    struct Case {
        const char* amount;
        const char* reason;
        const char* message;
    };
    // The reason is valid and no shortcut is chosen yet, so the first three cases break two rules
    // at once and show that the amount is reported first. With a good amount, the missing shortcut
    // comes next.
    for (const Case& each : {Case{"0", "Hielo", "Escribe un monto mayor que cero"},
                             Case{"-5", "Hielo", "Escribe un monto mayor que cero"},
                             Case{"cinco", "Hielo", "Escribe un monto mayor que cero"},
                             Case{"5", "Hielo", "Toca en qué se fue el dinero"}})
        EXPECT_EQ(message(out.submit(QLatin1String(each.amount), QLatin1String(each.reason))),
                  QString::fromUtf8(each.message))
            << each.amount;

    EXPECT_EQ(out.chooseShortcut(QStringLiteral("Otro gasto")), QString()) << "the reason must be typed";
    // Two characters of padding are trimmed away, and the single letter left is too short for a
    // reason.
    EXPECT_EQ(message(out.submit(QStringLiteral("5"), QStringLiteral(" x "))),
              QStringLiteral("Escribe el motivo (o toca uno de los atajos)"));
    // The shortcut chosen before the failed submit still holds, which is where the category
    // "otros" comes from.
    EXPECT_EQ(
        *answer(out.submit(QStringLiteral("5,5"), QStringLiteral(" Bolsas "))),
        (CashMoveAnswer{Decimal::parse("5.5"), QStringLiteral("otros"), kCup, QStringLiteral("Bolsas")}));

    // An owner's withdrawal has no category, yet it counts as a chosen shortcut: submit accepts it
    // and passes on nullopt. A missing category therefore does not mean that nothing was tapped.
    const QString reason = out.chooseShortcut(QStringLiteral("Retiro del dueño"));
    EXPECT_EQ(reason, QStringLiteral("Retiro del dueño"));
    EXPECT_EQ(*answer(out.submit(QStringLiteral("100"), reason)),
              (CashMoveAnswer{Decimal(100), std::nullopt, kCup, QStringLiteral("Retiro del dueño")}));
}

// Sums no till holds, sub-cent money and a reason of invisible characters are refused like the rest.
TEST(CashMoveSheet, AbsurdAmountsAndAnInvisibleReasonAreRefused) {
    CashMoveForm in(QStringLiteral("in"), {kCup}, kCup);
    // One cent above the largest amount allowed, so this pins the limit itself.
    EXPECT_EQ(message(in.submit(QStringLiteral("1000000000000"), QStringLiteral("Vuelto"))),
              QStringLiteral("Monto: es demasiado grande (el máximo es 999.999.999.999,99)."));
    EXPECT_EQ(message(in.submit(QStringLiteral("5,005"), QStringLiteral("Vuelto"))),
              QStringLiteral("Monto: usa como máximo 2 decimales (los centavos)."));
    // These zero-width characters are not whitespace, so ordinary trimming would leave a string
    // that looks empty but is not.
    EXPECT_EQ(message(in.submit(QStringLiteral("5"), QString::fromUtf8("\u200B\u200B\u200D"))),
              QStringLiteral("Escribe el motivo (o toca uno de los atajos)"));
    // Exponent notation is read as a number, so the complaint is about its size and not that it is
    // unreadable. The closing count shares this upper limit with the moves.
    const auto closing = readClosingCount({kCup}, {{kCup, QStringLiteral("1e30")}}, QString());
    ASSERT_TRUE(std::holds_alternative<QString>(closing));
    EXPECT_TRUE(std::get<QString>(closing).contains(QStringLiteral("demasiado grande")))
        << std::get<QString>(closing).toStdString();
}

TEST(CashMoveSheet, AnInMoveNeedsNoShortcutAndNeverSendsACategory) {
    CashMoveForm in(QStringLiteral("in"), {kCup, kUsd}, kUsd);
    EXPECT_TRUE(in.offersMethods());
    EXPECT_EQ(in.method(), kUsd) << "the base cash code comes chosen";
    EXPECT_EQ(*answer(in.submit(QStringLiteral("20"), QStringLiteral("Vuelto"))),
              (CashMoveAnswer{Decimal(20), std::nullopt, kUsd, QStringLiteral("Vuelto")}));
    // The method and the shortcut are separate choices: picking "Cambio" afterwards leaves the
    // method at CUP.
    in.chooseMethod(kCup);
    EXPECT_EQ(in.chooseShortcut(QStringLiteral("Cambio")), QStringLiteral("Cambio"));
    EXPECT_EQ(answer(in.submit(QStringLiteral("20"), QStringLiteral("Cambio")))->method, kCup);
    // Like "Otro gasto" for money out, this one returns no text because the reason has to be
    // typed.
    EXPECT_EQ(in.chooseShortcut(QStringLiteral("Otro")), QString());
    EXPECT_EQ(moveShortcuts(QStringLiteral("out")).size(), 7);
    EXPECT_EQ(moveShortcuts(QStringLiteral("out"))[0],
              (MoveShortcut{QStringLiteral("Mercancía"), QStringLiteral("mercancia")}));
}

} // namespace
