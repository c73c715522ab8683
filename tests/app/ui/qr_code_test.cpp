#include "app/ui/qr_code.h"
#include "core/errors.h"
#include "support/qr_reader.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// Texts of the kinds a shop hands out: a join link as the app forms it, digits, capitals and words with
// accents (bytes of UTF-8), long enough to need a version with several blocks.
const char* const kTexts[] = {
    "https://verallo.app/unirse/ABCDEFGH2345",
    "http://127.0.0.1:54321/unirse/K7Q2M9ZX4T1B",
    "0123456789012345678901234567890123456789",
    "VERALLO 2026 $%*+-./:",
    "Te invito a vender en Café Ñandú con Verallo.\nAbre este enlace: https://verallo.app/unirse/ABCD",
};

} // namespace

TEST(QrCode, EncodesAtLevelLInTheSmallestVersionAndDecodesBackToTheText) {
    for (const char* text : kTexts) {
        const QString given = QString::fromUtf8(text);
        const QrMatrix matrix = encodeQr(given);
        ASSERT_EQ(matrix.size, matrix.version * 4 + 17) << text;
        const std::optional<QrReading> read = readQr(matrix);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(read->text, given);
        EXPECT_EQ(read->level, 'L') << text;
        EXPECT_EQ(read->version, matrix.version);
        // The same segments would not fit one version down.
        if (read->version > 1)
            EXPECT_GT(read->segmentBitsOneVersionDown, qrLevelLDataCodewords(read->version - 1) * 8) << text;
        EXPECT_LE(read->segmentBits, qrLevelLDataCodewords(read->version) * 8) << text;
    }
}

TEST(QrCode, TheDrawnCodeReadsBackFromItsPixelsInsideTheQuietMargin) {
    QrCodeView view(QString::fromUtf8(kTexts[1]));
    EXPECT_EQ(view.size(), QSize(220, 220));
    const QImage image = view.grab().toImage();
    ASSERT_EQ(image.size(), QSize(220, 220));
    // Nothing dark in the 10 px margin, the card's corners apart (they show what lies behind the card).
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    for (int y = 6; y < 214; ++y)
        for (int x = 6; x < 214; ++x)
            if (x < 10 || y < 10 || x >= 210 || y >= 210)
                ASSERT_FALSE(dark(x, y)) << x << "," << y;
    // The modules fill the square inside the margin, edge to edge.
    EXPECT_TRUE(dark(10, 10));
    EXPECT_TRUE(dark(209, 10));
    EXPECT_TRUE(dark(10, 209));

    const std::optional<QrMatrix> sampled = sampleQr(image, QRect(0, 0, 220, 220).adjusted(6, 6, -6, -6));
    ASSERT_TRUE(sampled);
    EXPECT_EQ(sampled->dark, view.matrix().dark);
    const std::optional<QrReading> read = readQr(*sampled);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, QString::fromUtf8(kTexts[1]));
}

TEST(QrCode, ATextNoVersionHoldsIsRefused) {
    EXPECT_THROW(encodeQr(QString(8000, QLatin1Char('a'))), ArgumentError);
}
