/*
 * Checks the texts shown for a shift: the summary block, the opening amounts, the cash movements
 * and the team's list. The summary tests give the JSON of a shift to the function that makes the
 * lines, then flatten the lines to plain text and compare the whole block, so order, headings and
 * missing rows count as much as the amounts. Amounts without a currency of their own use a base
 * currency label that is set globally, so tests that depend on it set it first.
 */
#include "features/payments/data/payment_config.h"
#include "features/shifts/data/shift_info.h"
#include "features/shifts/data/shift_lists.h"
#include "features/shifts/data/shift_summary.h"

#include "core/money/money.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

using Kind = SummaryLine::Kind;

// Each line as "kind|left|right" with the tone of coloured lines, for comparing whole blocks.
std::string shown(const QList<SummaryLine>& lines) {
    QStringList texts;
    for (const SummaryLine& line : lines) {
        QString text;
        switch (line.kind) {
        case Kind::Headline:
            text = QStringLiteral("H|");
            break;
        case Kind::Pending:
            text = QStringLiteral("P|");
            break;
        case Kind::Heading:
            text = QStringLiteral("#|");
            break;
        case Kind::Divider:
            text = QStringLiteral("--");
            break;
        case Kind::Row:
            text = line.bold ? QStringLiteral("R*|") : QStringLiteral("R|");
            break;
        case Kind::MethodTitle:
            text = QStringLiteral("M|");
            break;
        case Kind::Difference:
            // Any tone other than Good gives D-, so a shortage and a surplus look alike here and
            // differ in their text.
            text = line.tone == LineTone::Good ? QStringLiteral("D+|") : QStringLiteral("D-|");
            break;
        case Kind::Note:
            text = QStringLiteral("N|");
            break;
        }
        // A divider has no text. The right part gets its separator when it is not empty, so a
        // heading comes out as "#|Se hizo" with no trailing bar.
        if (line.kind != Kind::Divider)
            text += line.left + (line.right.isEmpty() ? QString() : QLatin1Char('|') + line.right);
        texts << text;
    }
    return sstr(texts.join(QLatin1Char('\n')));
}

std::string strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return sstr(list.join(QLatin1Char('\n')));
}

TEST(SummaryView, AnEmptyLiveSummaryListsEveryCodeOfTheShopAtZero) {
    Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
    // With nothing in the summary, the codes of the default configuration are still listed at
    // zero. The last argument is true for a live shift, which adds the closing note and leaves out
    // the reconciliation.
    EXPECT_EQ(shown(summaryLines(Json::object(), PaymentConfig{}, true)),
              strings({"H|0 CUP en 0 ventas", "#|Se hizo", "R|CUP en efectivo|0 CUP",
                       "R|CUP por transferencia|0 CUP", "N|El cuadre se calcula al terminar el turno."}));
}

TEST(SummaryView, AClosedShiftShowsSalesReconciliationsAndMoves) {
    // The data mixes full and partial entries: bitcoin is an unknown method with its own currency,
    // usd_cash was never counted, and its cash_out is zero.
    const Json summary = Json::parse(R"({
        "base_currency": "CUP", "sales_count": 1, "revenue_base": 12500, "pending_base": "0",
        "by_method": [{"method": "cup_cash", "sales": 1, "paid_in_currency": 12500},
                      {"method": "bitcoin", "paid_in_currency": "3", "currency": "BTC"},
                      {"method": "usd_zelle", "sales": 2, "paid_in_currency": 40}],
        "opening_cash": 500, "opening_extra": {"cup_cash": 100, "usd_cash": 20},
        "cash_in": {"usd_cash": 5}, "cash_out": {"cup_cash": 250, "usd_cash": 0},
        "cash": {"cup_cash": {"expected": 12850, "counted": 12600, "difference": -250},
                 "usd_cash": {"expected": 25}},
        "transfers": {"usd_zelle": {"expected": 40, "counted": 40, "difference": 0}},
        "movements": [{"kind": "out", "amount": 250, "method": "cup_cash", "reason": "Hielo"},
                      {"kind": "in", "amount": 5, "method": "usd_cash", "reason": "Cambio"}]})");
    // The opening of CUP cash is 500 plus the 100 in opening_extra, 600. Adding 12500 of sales and
    // taking off 250 gives the expected 12850, and the 12600 counted leaves 250 missing. For USD,
    // 20 plus 0 plus 5 gives 25. It has no counted amount, so the rows for the count and the
    // difference are left out, and the zero cash_out gives no row either. The minus sign is
    // U+2212, not a hyphen.
    EXPECT_EQ(shown(summaryLines(summary, PaymentConfig{}, false)),
              strings({"H|12.500 CUP en 1 venta",
                       "#|Se hizo",
                       "R|CUP en efectivo · 1|12.500 CUP",
                       "R|CUP por transferencia|0 CUP",
                       "R|USD en efectivo|0 USD",
                       "R|USD por Zelle · 2|40 USD",
                       "R|Otro|3 BTC",
                       "--",
                       "#|Cuadre de efectivo",
                       "M|CUP en efectivo",
                       "R|Fondo inicial|600 CUP",
                       "R|Ventas en efectivo|+12.500 CUP",
                       "R|Salidas de caja|\u2212250 CUP",
                       "R*|Efectivo esperado|12.850 CUP",
                       "R|Efectivo contado|12.600 CUP",
                       "D-|Faltan 250 CUP",
                       "M|USD en efectivo",
                       "R|Fondo inicial|20 USD",
                       "R|Ventas en efectivo|+0 USD",
                       "R|Entradas de caja|+5 USD",
                       "R*|Efectivo esperado|25 USD",
                       "--",
                       "#|Cuadre de transferencias",
                       "M|USD por Zelle",
                       "R*|Debe haber llegado|40 USD",
                       "R|Escrito al cerrar|40 USD",
                       "D+|Cuadra exacto",
                       "--",
                       "#|Movimientos de caja",
                       "R|Hielo|\u2212250 CUP",
                       "R|Cambio|+5 USD"}));
}

TEST(SummaryView, WhatIsStillToCollectAndASurplusShowWithTheirCurrency) {
    const Json summary =
        Json::parse(R"({"base_currency":"USD","sales_count":2,"revenue_base":"80.5","pending_base":"30",
        "cash":{"usd_cash":{"expected":"50.5","counted":"60","difference":"9.5"}}})");
    // The base currency in the summary is USD while the configuration is the default one, and the
    // amounts follow the summary.
    const std::string lines = shown(summaryLines(summary, PaymentConfig{}, false));
    // A result of 0 from rfind with position 0 means the text begins with these lines. Whole
    // amounts have no decimals (30), others have two (80,50).
    EXPECT_EQ(lines.rfind("H|80,50 USD en 2 ventas\nP|Pendiente de cobro: 30 USD\n", 0), 0u) << lines;
    // Counted 60 against 50.5 expected leaves 9.5 too much. A surplus is not marked as good, hence
    // D-.
    EXPECT_NE(lines.find("D-|Sobran 9,50 USD"), std::string::npos) << lines;
}

TEST(ShiftTexts, TheClockTheFloatsAndTheMoveLines) {
    EXPECT_EQ(shiftClock(QDateTime(QDate(2026, 9, 3), QTime(8, 5), Qt::LocalTime)),
              QStringLiteral("3 sept, 08:05"));

    Money::setBaseCurrencyLabel(QStringLiteral("CUP"));
    struct Case {
        Decimal opening;
        CodeAmounts extra;
        const char* text;
    };
    // A zero opening is left out when there is an extra amount, but with nothing else the text is
    // "0 CUP" and not empty. The unknown code oro is shown in the base currency, as "2 CUP".
    const Case cases[] = {{Decimal(1500), {}, "1.500 CUP"},
                          {Decimal(0), {{QStringLiteral("usd_cash"), Decimal(20)}}, "20 USD"},
                          {Decimal(0), {}, "0 CUP"},
                          {Decimal(100),
                           {{QStringLiteral("usd_cash"), Decimal(20)}, {QStringLiteral("oro"), Decimal(2)}},
                           "100 CUP + 20 USD + 2 CUP"}};
    for (const Case& each : cases)
        EXPECT_EQ(
            fundText(ShiftInfo{QStringLiteral("s"), QDateTime::currentDateTime(), each.opening, each.extra}),
            QString::fromUtf8(each.text));

    // One movement is changed step by step below, so each check depends on the kind and the
    // pending status set before it.
    CashMove move{Decimal(20),
                  QDateTime(QDate(2026, 1, 2), QTime(14, 30), Qt::LocalTime),
                  QStringLiteral("m"),
                  QStringLiteral("out"),
                  QStringLiteral("usd_cash"),
                  std::nullopt,
                  QStringLiteral("Taxi")};
    EXPECT_EQ(moveLine(move), (MoveLine{true, QStringLiteral("Taxi"), QStringLiteral("2 ene, 14:30"),
                                        QStringLiteral("\u221220 USD")}));
    move.kind = QStringLiteral("in");
    move.pending = OutboxStatus::Syncing;
    // The sign comes from the kind of the movement; the amount itself stays a positive 20 in both
    // directions.
    EXPECT_EQ(moveLine(move).amount, QStringLiteral("+20 USD"));
    EXPECT_EQ(moveLine(move).subtitle, QStringLiteral("2 ene, 14:30 · pendiente de enviar"));
    // A conflict reads as not sent, while an operation that is still syncing reads as waiting to
    // be sent.
    move.pending = OutboxStatus::Conflict;
    EXPECT_EQ(moveLine(move).subtitle, QStringLiteral("2 ene, 14:30 · no se pudo enviar"));
}

TEST(ShiftTexts, ATeamShiftIsNamedAfterItsMemberOrUsuario) {
    ShiftEntry entry{std::nullopt, QStringLiteral("s"), Decimal(0),
                     QDateTime(QDate(2026, 12, 15), QTime(8, 0), Qt::LocalTime), QStringLiteral("u-1")};
    // The entry has no end yet, so the words for a shift in progress take the place of the second
    // time.
    EXPECT_EQ(
        teamShiftLine(entry, {{QStringLiteral("u-1"), QStringLiteral("Luis")}}),
        (TeamShiftLine{true, QStringLiteral("Luis"), QStringLiteral("15 dic, 08:00 → en turno ahora")}));
    entry.endedAt = QDateTime(QDate(2026, 12, 15), QTime(16, 30), Qt::LocalTime);
    // The member is in the map with an empty name, and the general title is used. The check after
    // this one has no entry for the member and ends the same way.
    EXPECT_EQ(
        teamShiftLine(entry, {{QStringLiteral("u-1"), QString()}}),
        (TeamShiftLine{false, QStringLiteral("Usuario"), QStringLiteral("15 dic, 08:00 → 15 dic, 16:30")}));
    EXPECT_EQ(teamShiftLine(entry, {}).title, QStringLiteral("Usuario"));
}

} // namespace
