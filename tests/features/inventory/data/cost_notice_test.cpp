#include "features/inventory/data/cost_notice.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

std::optional<Decimal> dec(const char* text) {
    return text ? std::optional<Decimal>(Decimal::parse(text)) : std::nullopt;
}

struct Example {
    const char* c0;
    const char* c1;
    const char* d;
    const char* q;
    const char* a;
    const char* method;
    const char* change;
    const char* suggested;
    const char* average;
};

CostNoticeInput inputOf(const Example& e) {
    return CostNoticeInput{dec(e.c0),
                           dec(e.c1),
                           dec(e.q),
                           Decimal::parse(e.d),
                           Decimal::parse(e.a),
                           e.method ? std::optional<QString>(QLatin1String(e.method)) : std::nullopt,
                           std::nullopt};
}

TEST(CostNoticeTest, WorkedExamplesAndEdges) {
    const Example examples[] = {
        {"100", "120", "150", "5", "10", "average",
         "Antes pagabas 100, ahora 120 (+20,0 %). Tu precio de venta es 150 y tu ganancia baja a 20 %. "
         "Precio "
         "sugerido para mantener tu ganancia: 180",
         "180", "Costo promedio nuevo: 106,67 CUP"},
        {"20", "23", "30", "1", "0", "average",
         "Antes pagabas 20, ahora 23 (+15,0 %). Tu precio de venta es 30 y tu ganancia baja a 23 %. Precio "
         "sugerido para mantener tu ganancia: 35",
         "35", nullptr},
        {"100", "80", "150", "5", "10", "last", "Compraste más barato (-20,0 %)", nullptr, nullptr},
        {"100", "100.5", "150", "5", "10", "average", "", nullptr, "Costo promedio nuevo: 100,17 CUP"},
        {"100", "150", "120", "1", "0", "average",
         "Antes pagabas 100, ahora 150 (+50,0 %). Con tu precio de venta de 120 ya no ganas nada. Precio "
         "sugerido para mantener tu ganancia: 180",
         "180", nullptr},
        // +0,99 % says nothing of the change; the average does not depend on it.
        {"100", "100.99", "150", "1", "1", nullptr, "", nullptr, "Costo promedio nuevo: 100,50 CUP"},
        {"100", "101", "150", "1", "0", "average",
         "Antes pagabas 100, ahora 101 (+1,0 %). Tu precio de venta es 150 y tu ganancia baja a 33 %. Precio "
         "sugerido para mantener tu ganancia: 155",
         "155", nullptr},
        // Below 50 the suggestion is a whole number; from 50 a multiple of 5.
        {"10", "11", "49", "1", "0", "last",
         "Antes pagabas 10, ahora 11 (+10,0 %). Tu precio de venta es 49 y tu ganancia baja a 78 %. Precio "
         "sugerido para mantener tu ganancia: 54",
         "54", nullptr},
        {"10", "11", "50", "1", "0", "last",
         "Antes pagabas 10, ahora 11 (+10,0 %). Tu precio de venta es 50 y tu ganancia baja a 78 %. Precio "
         "sugerido para mantener tu ganancia: 55",
         "55", nullptr},
        // A sale price at or below the previous cost: the margin, no suggestion.
        {"100", "120", "100", "1", "0", "last",
         "Antes pagabas 100, ahora 120 (+20,0 %). Con tu precio de venta de 100 ya no ganas nada.", nullptr,
         nullptr},
        // No sale price: the change alone.
        {"100", "120", "0", "1", "0", "last", "Antes pagabas 100, ahora 120 (+20,0 %).", nullptr, nullptr},
        // No previous cost, or none above zero, or no cost typed: no notice.
        {nullptr, "120", "150", "5", "10", "average", "", nullptr, nullptr},
        {"0", "120", "150", "5", "10", "average", "", nullptr, nullptr},
        {"100", nullptr, "150", "5", "10", "average", "", nullptr, nullptr},
        // No valid quantity: no average.
        {"100", "120", "0", nullptr, "10", "average", "Antes pagabas 100, ahora 120 (+20,0 %).", nullptr,
         nullptr},
    };
    for (const Example& e : examples) {
        const CostNotice notice = costNotice(inputOf(e));
        const std::string label = std::string(e.c0 ? e.c0 : "none") + " -> " + (e.c1 ? e.c1 : "none");
        EXPECT_EQ(notice.changeText, QString::fromUtf8(e.change)) << label;
        EXPECT_EQ(notice.suggestedPrice, dec(e.suggested)) << label;
        EXPECT_EQ(notice.averageText,
                  e.average ? std::optional<QString>(QString::fromUtf8(e.average)) : std::nullopt)
            << label;
    }
}

// "Usar precio sugerido" puts the suggestion on the line: the next notice keeps the same margin to aim at, so
// the suggestion goes, and the margin line says it held instead of falling.
TEST(CostNoticeTest, ApplyingTheSuggestionOnceIsStable) {
    CostNoticeInput input{dec("600"),  dec("700"), dec("1"), Decimal(990), Decimal(0), QStringLiteral("last"),
                          Decimal(990)};
    const CostNotice first = costNotice(input);
    ASSERT_EQ(first.suggestedPrice, Decimal(1155));
    EXPECT_TRUE(first.changeText.contains(QStringLiteral("tu ganancia baja a 29 %")));

    input.salePrice = *first.suggestedPrice;
    const CostNotice applied = costNotice(input);
    EXPECT_EQ(applied.suggestedPrice, std::nullopt);
    EXPECT_TRUE(applied.changeText.contains(
        QStringLiteral("Tu precio de venta es 1.155 y tu ganancia queda en 39 %.")))
        << applied.changeText.toStdString();

    // A price typed between the two: still below the margin before, and the same suggestion stands.
    input.salePrice = Decimal(1000);
    EXPECT_EQ(costNotice(input).suggestedPrice, Decimal(1155));
}

TEST(CostNoticeTest, TheSuggestionIsTheCeilingOfTheExactFraction) {
    // 15.0000001 × 100 ÷ (3 × 5) = 100.000000666…: cut to 6 decimals first it would be 100 steps (500); the
    // exact fraction is just above, so 101 steps.
    const CostNotice notice = costNotice({dec("3"), dec("15.0000001"), dec("1"), Decimal(100), Decimal(0),
                                          QStringLiteral("last"), std::nullopt});
    EXPECT_EQ(notice.suggestedPrice, Decimal(505));
}

TEST(CostNoticeTest, PercentagesKeepOneDecimalAndTheirSign) {
    EXPECT_EQ(percentChangeText(Decimal(20)), QStringLiteral("+20,0 %"));
    EXPECT_EQ(percentChangeText(Decimal::parse("-12.345")), QStringLiteral("-12,3 %"));
    EXPECT_EQ(percentChangeText(Decimal::parse("0.96")), QStringLiteral("+1,0 %"));
    EXPECT_EQ(percentChangeText(Decimal::parse("-1.25")), QStringLiteral("-1,3 %"));
}

TEST(CostNoticeTest, TheCueComesOnceForEachNewSuggestion) {
    std::optional<Decimal> last;
    EXPECT_TRUE(takeSuggestion(last, Decimal(180)));
    EXPECT_FALSE(takeSuggestion(last, Decimal(180)));
    EXPECT_TRUE(takeSuggestion(last, Decimal(185)));
    EXPECT_FALSE(takeSuggestion(last, std::nullopt));
    EXPECT_FALSE(last.has_value());
    EXPECT_TRUE(takeSuggestion(last, Decimal(185)));
}

} // namespace
