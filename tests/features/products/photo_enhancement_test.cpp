/*
 * Covers the path from a product photo to a square studio picture: preparing pixels and a tensor,
 * running a mask model, cutting out the object and encoding a JPEG. `enhanceProductPhoto` takes
 * the model as a parameter, so most cases pass a `FixedModel` with a mask drawn by `boxMask`,
 * while others run the built-in one. The result is optional, and `WarningCapture` tells apart the
 * two ways of getting nothing: a photo without a clear object is silent, a failure writes one
 * warning.
 */
#include "features/products/data/photo_enhancement.h"
#include "features/products/data/photo_model.h"

#include "sample_jpeg.h"

#include "support/event_loop.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace verallo {
namespace {

using test::await;
using test::encodedImage;
using test::productShot;

// Keeps the warnings written while it lives.
class WarningCapture {
public:
    // A Qt message handler is a plain function pointer, so the lambda cannot capture `this` and
    // writes to a static list instead. Since the list is shared and cleared here, captures must
    // not overlap. While one lives, messages of other levels are dropped, not passed on.
    WarningCapture() {
        s_lines.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    s_lines.append(text);
            });
    }
    // Puts the earlier handler back, so later tests log as before.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// A model that answers with what it was given and counts its runs.
class FixedModel : public MaskModel {
public:
    explicit FixedModel(std::vector<float> answer) : m_answer(std::move(answer)) {}
    std::vector<float> run(const std::vector<float>& tensor) override {
        ++runs;
        // The input has one value per mask cell for each of three colour channels. A mismatch is
        // reported without stopping the run.
        EXPECT_EQ(tensor.size(), size_t(3 * kMaskSize));
        return m_answer;
    }
    int runs = 0;

private:
    std::vector<float> m_answer;
};

// A mask with 1 inside the given share of the grid (left, top, right, bottom in 0..1) and 0 elsewhere.
std::vector<float> boxMask(double left, double top, double right, double bottom) {
    std::vector<float> mask(size_t(kMaskSize), 0.f);
    for (int y = 0; y < kMaskSide; ++y)
        for (int x = 0; x < kMaskSide; ++x)
            if (x >= left * kMaskSide && x < right * kMaskSide && y >= top * kMaskSide &&
                y < bottom * kMaskSide)
                mask[size_t(y * kMaskSide + x)] = 1.f;
    return mask;
}

TEST(PhotoEnhancement, APhotoThroughTheBuiltInModelBecomesASquareStudioJpeg) {
    const QByteArray photo = encodedImage(productShot(), "JPG");
    auto model = std::make_shared<OnnxMaskModel>(kPhotoModelAsset);
    const std::optional<QByteArray> result = await(enhanceProductPhoto(photo, model));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(model->isLoaded());
    // FF D8 are the two bytes that open a JPEG.
    EXPECT_TRUE(result->startsWith("\xFF\xD8")) << "a JPEG";
    QBuffer buffer;
    buffer.setData(*result);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage out = reader.read();
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.size(), QSize(kEnhancedSide, kEnhancedSide));
    // JPEG holds no transparency, so the cut-out must already lie on its canvas.
    EXPECT_FALSE(out.hasAlphaChannel());
    // The corners are the light canvas, darker at the bottom; the can sits in the middle in red.
    const QColor top = out.pixelColor(5, 5), bottom = out.pixelColor(5, kEnhancedSide - 5);
    EXPECT_NEAR(top.red(), 246, 4);
    EXPECT_LT(bottom.red(), top.red());
    const QColor middle = out.pixelColor(kEnhancedSide / 2 - 60, kEnhancedSide / 2 - 150);
    EXPECT_GT(middle.red(), middle.green() + 60) << middle.name().toStdString();
}

// The longer side is brought down to 1000 and the other follows in proportion: 4000x3000 becomes
// 1000x750. Smaller photos keep their size and are not enlarged.
TEST(PhotoEnhancement, PreparationWorksOnAtMostAThousandPixelsAside) {
    struct Case {
        QSize photo;
        QSize working;
    };
    for (const Case& c : {Case{{4000, 3000}, {1000, 750}}, Case{{3000, 4000}, {750, 1000}},
                          Case{{800, 600}, {800, 600}}, Case{{1000, 1000}, {1000, 1000}}}) {
        QImage image(c.photo, QImage::Format_RGB32);
        image.fill(QColor(40, 80, 120));
        // PNG is lossless, so the flat colour reaches the tensor as given; JPEG could shift it
        // past the tolerances below.
        const PhotoPrep prep = preparePhoto(encodedImage(image, "PNG"));
        EXPECT_EQ(QSize(prep.width, prep.height), c.working) << c.photo.width() << "x" << c.photo.height();
        EXPECT_EQ(prep.rgba.size(), qsizetype(c.working.width()) * c.working.height() * 4);
        ASSERT_EQ(prep.tensor.size(), size_t(3 * kMaskSize));
        // Divided by the brightest value (120), not by 255: blue reads 1.
        EXPECT_NEAR(prep.tensor[2 * kMaskSize], (1.0 - 0.406) / 0.225, 1e-3);
        // The tensor stores whole channels one after another, so index 0 is the first red value
        // and 2 * kMaskSize the first blue. Red is 40 / 120 = 0.333, then (0.333 - 0.485) / 0.229,
        // about -0.66.
        EXPECT_NEAR(prep.tensor[0], (40.0 / 120 - 0.485) / 0.229, 1e-2);
    }
}

// The exponent is log(median) / log(0.5), held between 0.7 and 1.4. For 0.25 the quotient is 2 and
// is cut to 1.4; for 0.7 it is about 0.51 and is raised to 0.7; 0.4 gives about 1.32 and passes
// unchanged.
TEST(PhotoEnhancement, TheToneExponentIsTheQuotientWithinItsLimits) {
    EXPECT_DOUBLE_EQ(toneGamma(0.25), 1.4);
    EXPECT_DOUBLE_EQ(toneGamma(0.5), 1.0);
    EXPECT_DOUBLE_EQ(toneGamma(0.7), 0.7);
    EXPECT_NEAR(toneGamma(0.4), std::log(0.4) / std::log(0.5), 1e-12) << "a dark median darkens further";
}

TEST(PhotoEnhancement, PhotosWithoutAClearObjectGiveNothingSilently) {
    const QByteArray photo = encodedImage(productShot({640, 480}), "PNG");
    struct Case {
        const char* name;
        std::vector<float> mask;
    };
    // An even mask separates nothing from its background, and the two boxes are about 3 % of one
    // side while ample on the other, so each side has to reach the limit by itself.
    const Case cases[] = {
        {"uniform mask", std::vector<float>(size_t(kMaskSize), 0.4f)},
        {"narrower than 5 %", boxMask(0.5, 0.2, 0.53, 0.8)},
        {"lower than 5 %", boxMask(0.2, 0.5, 0.8, 0.53)},
    };
    for (const Case& c : cases) {
        WarningCapture warnings;
        auto model = std::make_shared<FixedModel>(c.mask);
        EXPECT_EQ(await(enhanceProductPhoto(photo, model)), std::nullopt) << c.name;
        // One run shows that the photo was turned down because of its mask, not earlier for being
        // unreadable.
        EXPECT_EQ(model->runs, 1) << c.name;
        EXPECT_TRUE(warnings.lines().filter("Mejorar foto").isEmpty()) << c.name;
    }
    // A box just wide enough is cut out.
    auto model = std::make_shared<FixedModel>(boxMask(0.3, 0.2, 0.7, 0.8));
    EXPECT_TRUE(await(enhanceProductPhoto(photo, model)).has_value());
}

// Breaks a different stage in each case: decoding the bytes, checking the size of the model's
// answer, and loading the model. All three must end in an empty result, with no exception reaching
// the caller.
TEST(PhotoEnhancement, FailuresGiveNothingAndOneLogLine) {
    const QByteArray photo = encodedImage(productShot({320, 240}), "JPG");
    struct Case {
        const char* name;
        QByteArray bytes;
        std::shared_ptr<MaskModel> model;
        const char* logged;
    };
    const Case cases[] = {
        {"not an image", QByteArray("no soy una foto"),
         std::make_shared<FixedModel>(boxMask(0.2, 0.2, 0.8, 0.8)), "Mejorar foto: "},
        {"wrong output size", photo, std::make_shared<FixedModel>(std::vector<float>(100, 1.f)),
         "La salida del modelo no mide 320x320"},
        {"missing model", photo, std::make_shared<OnnxMaskModel>(QStringLiteral(":/no/such/model.onnx")),
         "Mejorar foto: "},
    };
    for (const Case& c : cases) {
        WarningCapture warnings;
        const QByteArray before = c.bytes;
        EXPECT_EQ(await(enhanceProductPhoto(c.bytes, c.model)), std::nullopt) << c.name;
        EXPECT_EQ(c.bytes, before) << "the original stays untouched";
        // Exactly one line per failure, so a problem is neither lost nor reported twice on its way
        // up.
        ASSERT_EQ(warnings.lines().filter("Mejorar foto: ").size(), 1) << c.name;
        EXPECT_TRUE(warnings.lines().filter("Mejorar foto: ").first().contains(QLatin1String(c.logged)))
            << c.name;
    }
}

// A failed load must not be remembered: the same object is used again once the file exists at its
// path.
TEST(PhotoEnhancement, AModelThatCouldNotBeLoadedIsTriedAgain) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("model.onnx"));
    OnnxMaskModel model(path);
    const std::vector<float> tensor(size_t(3 * kMaskSize), 0.5f);
    EXPECT_ANY_THROW(model.run(tensor));
    EXPECT_FALSE(model.isLoaded());

    QFile asset(kPhotoModelAsset);
    // QFile::copy does not overwrite, so this also needs the failed run to have left nothing at
    // the path.
    ASSERT_TRUE(asset.copy(path));
    const std::vector<float> mask = model.run(tensor);
    EXPECT_TRUE(model.isLoaded());
    ASSERT_EQ(mask.size(), size_t(kMaskSize));
    // A flat input has nothing standing out.
    EXPECT_FLOAT_EQ(mask.front(), 0.f);
}

TEST(PhotoEnhancement, APictureTooLargeForAPhotoIsRefusedBeforeDecoding) {
    // One bit per pixel keeps 45 million pixels at under 6 MB here, while four bytes for each
    // would take 180 MB.
    QImage huge(9000, 5000, QImage::Format_Mono);
    huge.fill(0);
    EXPECT_ANY_THROW(preparePhoto(encodedImage(huge, "PNG")));
}

} // namespace
} // namespace verallo
