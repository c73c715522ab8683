/*
 * Cuts the product out of a photo and sets it, with corrected tones and a soft shadow, on a light
 * square canvas saved as JPEG. enhanceProductPhoto() drives three steps: preparePhoto() decodes
 * and shrinks the picture and builds the model's input, the model returns a mask, and
 * composePhoto() uses that mask on the same shrunken pixels. The first and last steps run on
 * worker threads, the model in the coroutine itself. Pixels stay in RGBA order until the final
 * JPEG. An empty result means either that no usable object was found or that a failure was logged.
 */
#include "features/products/data/photo_enhancement.h"

#include "core/errors.h"
#include "core/logging/log.h"
#include "features/products/data/photo_model.h"
#include "features/products/data/product_photo.h"
#include "features/products/data/products_log.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace verallo {

namespace {

// Per channel in RGB order, applied by preparePhoto() after scaling to 0..1. Changing either array
// changes what the model is fed.
constexpr float kMean[3] = {0.485f, 0.456f, 0.406f};
constexpr float kStd[3] = {0.229f, 0.224f, 0.225f};
// How many pixels below the exact centre the product is placed.
constexpr int kProductDrop = 22;
// The blur kernel spans 2 * 15 + 1 = 31 pixels, as GaussianBlur needs an odd size.
constexpr int kShadowBlurRadius = 15;
constexpr int kJpegQuality = 82;

int nearest(double value) {
    return int(std::round(value));
}

int clampByte(int value) {
    return std::clamp(value, 0, 255);
}

// A cv::Mat over the RGBA bytes, without copying them.
cv::Mat rgbaView(const QByteArray& rgba, int width, int height) {
    // The view owns nothing: the bytes must outlive it, and because the const is cast away it must
    // only be read.
    return cv::Mat(height, width, CV_8UC4, const_cast<char*>(rgba.constData()));
}

QImage decodeUpright(const QByteArray& bytes) {
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Applies the orientation stored in the file, so a phone photo held sideways comes out
    // upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid())
        throw FormatException(QStringLiteral("Not an image this build can open"));
    // The header tells the size: a picture too large for any photo is refused before anything is decoded.
    if (qint64(size.width()) * size.height() > kMaxPhotoPixels)
        throw FormatException(
            QStringLiteral("Image too large: %1 x %2").arg(size.width()).arg(size.height()));
    QImage image = reader.read();
    if (image.isNull())
        throw FormatException(QStringLiteral("Image not decoded: ") + reader.errorString());
    return image;
}

// The bilinear sample of the normalised mask for the image pixel (x, y) of a width x height image.
class MaskSampler {
public:
    // The mask must not be empty, since its extremes are dereferenced; composePhoto() checks its
    // size first.
    MaskSampler(const std::vector<float>& mask, int width, int height) : m_width(width), m_height(height) {
        const auto [low, high] = std::minmax_element(mask.begin(), mask.end());
        const double lo = *low;
        // The floor avoids dividing by zero. A flat mask then becomes all zeros, which
        // composePhoto() reports as no object.
        const double range = std::max(double(*high) - lo, 0.000001);
        m_values.resize(mask.size());
        for (size_t i = 0; i < mask.size(); ++i)
            m_values[i] = (mask[i] - lo) / range;
    }

    double at(int x, int y) const {
        // Maps pixel centre to pixel centre. In an image twice as wide as the mask, x = 1 gives
        // 1.5 / 2 - 0.5 = 0.25, a quarter of the way from column 0 to column 1. x = 0 gives -0.25,
        // and the clamps turn that into column 0 itself. Width and height scale separately because
        // the mask covers the image stretched to a square.
        const double sx = (x + 0.5) * kMaskSide / m_width - 0.5;
        const double sy = (y + 0.5) * kMaskSide / m_height - 0.5;
        const int x0 = std::clamp(int(std::floor(sx)), 0, kMaskSide - 1);
        const int x1 = std::min(x0 + 1, kMaskSide - 1);
        const double fx = std::clamp(sx - x0, 0.0, 1.0);
        const int y0 = std::clamp(int(std::floor(sy)), 0, kMaskSide - 1);
        const int y1 = std::min(y0 + 1, kMaskSide - 1);
        const double fy = std::clamp(sy - y0, 0.0, 1.0);
        const auto m = [this](int row, int column) { return m_values[size_t(row) * kMaskSide + column]; };
        return (m(y0, x0) * (1 - fx) + m(y0, x1) * fx) * (1 - fy) +
               (m(y1, x0) * (1 - fx) + m(y1, x1) * fx) * fy;
    }

private:
    std::vector<double> m_values;
    int m_width;
    int m_height;
};

int luminance(int r, int g, int b) {
    // The weights add up to 1000, so white stays 255 and the result always fits the 0..255 range.
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// Stretches the tones between the darkest and lightest percent, with the gamma of their median: the table of
// every channel value. None without a pixel clearly inside the object.
std::optional<std::array<uchar, 256>> toneTable(const cv::Mat& crop) {
    // Only pixels whose alpha is above 128 count, so the crop must already carry the mask's alpha;
    // the background would otherwise shift the tones.
    std::vector<int> values;
    values.reserve(crop.total());
    for (int y = 0; y < crop.rows; ++y) {
        const cv::Vec4b* row = crop.ptr<cv::Vec4b>(y);
        for (int x = 0; x < crop.cols; ++x)
            if (row[x][3] > 128)
                values.push_back(luminance(row[x][0], row[x][1], row[x][2]));
    }
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // The dark end is capped at 50, so an object with no dark tones is not stretched until its
    // darkest part turns black.
    const int p1 = std::min(values[size_t(std::floor(n * 0.01))], 50);
    const int p99 = values[std::min(size_t(std::floor(n * 0.99)), n - 1)];
    // At least 1, because an object of a single tone has no spread to divide by.
    const int spread = std::max(p99 - p1, 1);
    // With dark and light ends of 20 and 220 the gain is 255 / 200 = 1.275, so 20 maps to 0 and
    // 220 to 255. A spread of 100 would ask for 2.55 and is held at 1.6, which limits how far a
    // flat picture is stretched; the gain never drops below 1.
    const double gain = std::clamp(255.0 / spread, 1.0, 1.6);
    const int median = values[n / 2];
    // Kept off 0 and 1, where the logarithm in toneGamma() would be infinite or zero.
    const double mid = std::clamp((median - p1) * gain / 255.0, 0.02, 0.98);
    const double gamma = toneGamma(mid);
    std::array<uchar, 256> table{};
    for (int j = 0; j < 256; ++j) {
        const double t = std::clamp((j - p1) * gain / 255.0, 0.0, 1.0);
        table[size_t(j)] = uchar(clampByte(nearest(std::pow(t, gamma) * 255)));
    }
    return table;
}

// Applies the tone table to each channel, then moves each channel 10% further from the pixel's
// luminance. Greys stay grey; after the table, (200, 100, 100) has luminance 129.9 and becomes
// (207, 97, 97). Alpha is left alone.
void levelAndSaturate(cv::Mat& crop, const std::array<uchar, 256>& table) {
    for (int y = 0; y < crop.rows; ++y) {
        cv::Vec4b* row = crop.ptr<cv::Vec4b>(y);
        for (int x = 0; x < crop.cols; ++x) {
            const int r = table[row[x][0]], g = table[row[x][1]], b = table[row[x][2]];
            const double lum = (r * 299 + g * 587 + b * 114) / 1000.0;
            row[x][0] = uchar(clampByte(nearest(lum + (r - lum) * 1.1)));
            row[x][1] = uchar(clampByte(nearest(lum + (g - lum) * 1.1)));
            row[x][2] = uchar(clampByte(nearest(lum + (b - lum) * 1.1)));
        }
    }
}

void sharpen(cv::Mat& crop) {
    cv::Mat colour;
    // Alpha is left out of the filter so that the cut-out's edge is not sharpened with the
    // colours.
    cv::cvtColor(crop, colour, cv::COLOR_RGBA2RGB);
    // The weights sum to 2.4 - 4 * 0.35 = 1, so even areas keep their brightness and only
    // differences between neighbours grow.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -0.35f, 0, -0.35f, 2.4f, -0.35f, 0, -0.35f, 0);
    cv::Mat convolved;
    // Float output keeps values below 0 or above 255 until the clamp below. The result goes to a
    // separate matrix, so pixels already rewritten do not feed their neighbours, and the
    // replicated border avoids a dark rim.
    cv::filter2D(colour, convolved, CV_32F, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    for (int y = 0; y < crop.rows; ++y) {
        cv::Vec4b* row = crop.ptr<cv::Vec4b>(y);
        const cv::Vec3f* sharp = convolved.ptr<cv::Vec3f>(y);
        for (int x = 0; x < crop.cols; ++x)
            for (int k = 0; k < 3; ++k) {
                const double value = std::clamp(double(sharp[x][k]), 0.0, 255.0);
                // Four fifths of the sharpened value and one fifth of the old one, which softens
                // the effect.
                row[x][k] = uchar(int(0.2 * row[x][k] + 0.8 * value));
            }
    }
}

// Lays `top` over the opaque `canvas` at (left, top), both RGBA, blending by the top layer's alpha.
void blendOver(cv::Mat& canvas, const cv::Mat& layer, int left, int top) {
    for (int y = 0; y < layer.rows; ++y) {
        const int cy = top + y;
        // Rows and columns that fall outside the canvas are skipped, so a layer may overhang any
        // edge.
        if (cy < 0 || cy >= canvas.rows)
            continue;
        const cv::Vec4b* source = layer.ptr<cv::Vec4b>(y);
        cv::Vec4b* target = canvas.ptr<cv::Vec4b>(cy);
        for (int x = 0; x < layer.cols; ++x) {
            const int cx = left + x;
            if (cx < 0 || cx >= canvas.cols || source[x][3] == 0)
                continue;
            const double a = source[x][3] / 255.0;
            // Only the three colours are written; the canvas keeps its alpha of 255. At alpha 128
            // the layer contributes about half.
            for (int k = 0; k < 3; ++k)
                target[cx][k] = uchar(clampByte(nearest(source[x][k] * a + target[cx][k] * (1 - a))));
        }
    }
}

cv::Mat studioCanvas() {
    cv::Mat canvas(kEnhancedSide, kEnhancedSide, CV_8UC4);
    for (int y = 0; y < kEnhancedSide; ++y) {
        // Darkens the backdrop evenly by up to 4% from top to bottom: 246 in the first row, about
        // 236 in the last.
        const double k = 1 - y * 0.04 / kEnhancedSide;
        canvas.row(y).setTo(cv::Scalar(nearest(k * 246), nearest(k * 246), nearest(k * 244), 255));
    }
    return canvas;
}

// The soft oval the product stands on, centred on its bottom edge.
cv::Mat shadowLayer(int left, int top, int width, int height) {
    cv::Mat layer(kEnhancedSide, kEnhancedSide, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const double cx = left + width / 2.0;
    const double cy = top + height;
    const double rx = 0.82 * width / 2;
    // A fourteenth of the product's height, but at least 10 pixels, so a low, wide product still
    // gets a visible shadow. A height of 700 gives 50.
    const double ry = std::max(height / 14.0, 10.0);
    // The oval's bounding box is cut to the layer, because its lower half may reach past the
    // canvas and at() takes no outside coordinates.
    const int x0 = std::max(int(std::floor(cx - rx)), 0), x1 = std::min(int(std::ceil(cx + rx)), layer.cols);
    const int y0 = std::max(int(std::floor(cy - ry)), 0), y1 = std::min(int(std::ceil(cy + ry)), layer.rows);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The squared distance from the centre in units of the radii: 0 in the middle, giving
            // alpha 150, and 1 on the rim, where the shadow has faded out.
            const double d = std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2);
            if (d < 1)
                layer.at<cv::Vec4b>(y, x) = cv::Vec4b(60, 60, 60, uchar(nearest((1 - d) * 150)));
        }
    // A sigma of 0 makes OpenCV derive it from the kernel size.
    cv::GaussianBlur(layer, layer, cv::Size(2 * kShadowBlurRadius + 1, 2 * kShadowBlurRadius + 1), 0);
    return layer;
}

// What a worker hands back: a value or the text of what went wrong (exceptions do not cross threads here).
template <typename T> struct WorkerResult {
    // Empty exactly when the work threw; `error` then holds the log text.
    std::optional<T> value;
    QString error;
};

// A worker's failure, already in its log form.
struct WorkerFailure {
    QString text;
};

// Runs on the worker thread and writes the failure's text there, while the exception is still the
// current one.
template <typename T, typename Work> WorkerResult<T> guarded(Work work) {
    try {
        return {work(), {}};
    } catch (const std::exception&) {
        return {std::nullopt, errorLogText(std::current_exception())};
    }
}

} // namespace

// A middle tone of 0.5 gives 1, which changes nothing. 0.25 gives 2, held at 1.4, and 0.75 gives
// about 0.42, held at 0.7. The argument must lie strictly between 0 and 1.
double toneGamma(double mid) {
    // The quotient as the tone rule gives it, not its inverse: a dark median (mid < 0.5) gives a gamma above
    // 1, which darkens the mid-tones further.
    return std::clamp(std::log(mid) / std::log(0.5), 0.7, 1.4);
}

// Returns the working pixels and the model's input, both made from the same upright picture, so
// the mask later lines up with the pixels. Throws FormatException when the bytes cannot be used as
// an image.
PhotoPrep preparePhoto(const QByteArray& bytes) {
    QImage image = decodeUpright(bytes).convertToFormat(QImage::Format_RGBA8888);
    // Only a view of the QImage's memory, with that image's row length; both branches below
    // replace it with a matrix that owns its pixels.
    cv::Mat working =
        cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    const int longer = std::max(image.width(), image.height());
    if (longer > kEnhanceWorkSide) {
        // The longer side becomes kEnhanceWorkSide and the other follows in proportion, with at
        // least 1 pixel so that a very thin picture does not round to an empty size.
        cv::Size size;
        if (image.width() >= image.height())
            size = cv::Size(kEnhanceWorkSide,
                            std::max(nearest(double(image.height()) * kEnhanceWorkSide / image.width()), 1));
        else
            size = cv::Size(std::max(nearest(double(image.width()) * kEnhanceWorkSide / image.height()), 1),
                            kEnhanceWorkSide);
        cv::Mat shrunk;
        cv::resize(working, shrunk, size, 0, 0, cv::INTER_NEAREST);
        working = shrunk;
    } else {
        working = working.clone();
    }
    PhotoPrep prep;
    prep.width = working.cols;
    prep.height = working.rows;
    // Copies everything as one block, which needs rows without gaps; the resized or cloned matrix
    // has none.
    prep.rgba = QByteArray(reinterpret_cast<const char*>(working.data), qsizetype(working.total() * 4));

    cv::Mat input;
    // Stretches to a square regardless of proportions; MaskSampler undoes this with its separate
    // scales for x and y.
    cv::resize(working, input, cv::Size(kMaskSide, kMaskSide), 0, 0, cv::INTER_CUBIC);
    // Starts at 1 so that an all-black picture does not divide by zero. Scaling by the brightest
    // channel value, not by 255, makes a dim photo use the full 0..1 range.
    int brightest = 1;
    for (int y = 0; y < kMaskSide; ++y) {
        const cv::Vec4b* row = input.ptr<cv::Vec4b>(y);
        for (int x = 0; x < kMaskSide; ++x)
            brightest = std::max({brightest, int(row[x][0]), int(row[x][1]), int(row[x][2])});
    }
    // The pixels are interleaved, but the tensor is planar: the whole red plane, then green, then
    // blue, each kMaskSize values long and stored row by row.
    prep.tensor.resize(size_t(3 * kMaskSize));
    for (int y = 0; y < kMaskSide; ++y) {
        const cv::Vec4b* row = input.ptr<cv::Vec4b>(y);
        for (int x = 0; x < kMaskSide; ++x)
            for (int k = 0; k < 3; ++k)
                prep.tensor[size_t(k * kMaskSize + y * kMaskSide + x)] =
                    (float(row[x][k]) / float(brightest) - kMean[k]) / kStd[k];
    }
    return prep;
}

// Throws on input that does not belong together or a JPEG that cannot be written, but returns none
// when the mask shows no usable object, which is an ordinary outcome.
std::optional<QByteArray> composePhoto(const PhotoPost& post) {
    const int width = post.width, height = post.height;
    // Widened before multiplying so that the product is not computed in int. The size tests
    // protect the raw pixel view and the sampler, neither of which checks bounds.
    if (width <= 0 || height <= 0 || post.rgba.size() != qsizetype(width) * height * 4 ||
        post.mask.size() != size_t(kMaskSize))
        throw ArgumentError(QStringLiteral("Photo and mask do not match"));
    const cv::Mat image = rgbaView(post.rgba, width, height);

    // The cut-out: every pixel's alpha from the mask, and the box of the pixels clearly inside the object.
    const MaskSampler sampler(post.mask, width, height);
    cv::Mat alpha(height, width, CV_8U);
    // Starts inside out, so the first pixel accepted sets all four sides and a `right` still at -1
    // means none was found.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        uchar* row = alpha.ptr<uchar>(y);
        for (int x = 0; x < width; ++x) {
            // A ramp that removes faint mask values and fills strong ones: 0.15 and below become
            // clear, 0.5 becomes half, 0.85 and above become opaque.
            const double a = std::clamp((sampler.at(x, y) - 0.15) / 0.7, 0.0, 1.0);
            row[x] = uchar(nearest(a * 255));
            // Fainter pixels do not widen the box, yet those inside it keep their partial alpha,
            // which leaves the edges soft.
            if (a > 0.16) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // An object spanning less than a twentieth of either side is treated as none: in a picture
    // 1000 pixels wide, `right - left` must reach 50.
    if (right < 0 || right - left < 0.05 * width || bottom - top < 0.05 * height)
        return std::nullopt;

    const cv::Rect box(left, top, right - left + 1, bottom - top + 1);
    // Cloned because the tone and sharpening steps write to it, while `image` is a view of the
    // caller's bytes. The alpha crop is only read and can stay a view.
    cv::Mat crop = image(box).clone();
    cv::Mat cropAlpha = alpha(box);
    for (int y = 0; y < crop.rows; ++y) {
        cv::Vec4b* row = crop.ptr<cv::Vec4b>(y);
        const uchar* a = cropAlpha.ptr<uchar>(y);
        for (int x = 0; x < crop.cols; ++x)
            row[x][3] = a[x];
    }
    // Needs the alpha written just above. It gives none when the box holds only half-transparent
    // pixels, with no alpha above 128.
    const std::optional<std::array<uchar, 256>> table = toneTable(crop);
    if (!table)
        return std::nullopt;
    levelAndSaturate(crop, *table);
    sharpen(crop);

    // The smaller ratio makes both sides fit while keeping the proportions; small products are
    // enlarged too. A box of 200 x 400 ends at full height and half that width.
    const double scale =
        std::min(double(kEnhancedProductSide) / box.width, double(kEnhancedProductSide) / box.height);
    const int w = std::max(nearest(box.width * scale), 1);
    const int h = std::max(nearest(box.height * scale), 1);
    cv::Mat product;
    // Alpha is resized along with the colours, so the cut-out's edge blends smoothly into the
    // canvas.
    cv::resize(crop, product, cv::Size(w, h), 0, 0, cv::INTER_CUBIC);

    cv::Mat canvas = studioCanvas();
    const int placeLeft = (kEnhancedSide - w) / 2;
    const int placeTop = (kEnhancedSide - h) / 2 + kProductDrop;
    // The shadow goes down first so that the product covers its upper part. The layer is already
    // canvas-sized, hence the offset of 0, 0.
    blendOver(canvas, shadowLayer(placeLeft, placeTop, w, h), 0, 0);
    blendOver(canvas, product, placeLeft, placeTop);

    cv::Mat bgr;
    // OpenCV's encoder expects BGR; the alpha, opaque everywhere by now, is dropped.
    cv::cvtColor(canvas, bgr, cv::COLOR_RGBA2BGR);
    std::vector<uchar> jpeg;
    if (!cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality}))
        throw FormatException(QStringLiteral("JPEG not written"));
    return QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()));
}

QCoro::Task<std::optional<QByteArray>> enhanceProductPhoto(QByteArray bytes,
                                                           std::shared_ptr<MaskModel> model) {
    try {
        // The worker's lambda holds its own copy of the bytes, so it does not depend on the
        // coroutine's frame.
        WorkerResult<PhotoPrep> prepared = co_await QtConcurrent::run(
            [bytes]() { return guarded<PhotoPrep>([&bytes] { return preparePhoto(bytes); }); });
        if (!prepared.value)
            throw WorkerFailure{prepared.error};
        if (!model)
            throw StateError(QStringLiteral("No model"));
        std::vector<float> mask = model->run(prepared.value->tensor);
        // composePhoto() would refuse a wrong size as well; testing here puts the model's part in
        // the log.
        if (mask.size() != size_t(kMaskSize))
            throw StateError(QStringLiteral("La salida del modelo no mide 320x320"));
        PhotoPost post{std::move(prepared.value->rgba), prepared.value->width, prepared.value->height,
                       std::move(mask)};
        WorkerResult<std::optional<QByteArray>> composed =
            co_await QtConcurrent::run([post = std::move(post)]() {
                return guarded<std::optional<QByteArray>>([&post] { return composePhoto(post); });
            });
        // Two levels of optional: an empty outer value is a failure and gets logged, while an
        // empty inner one means no object was found and is returned as it is, without a log line.
        if (!composed.value)
            throw WorkerFailure{composed.error};
        co_return *composed.value;
    } catch (const WorkerFailure& failure) {
        // The caller keeps the photo as it was picked; this line is all that is left of why.
        qCWarning(lcProducts).noquote() << QStringLiteral("Mejorar foto: ") + failure.text;
    } catch (...) {
        qCWarning(lcProducts).noquote()
            << QStringLiteral("Mejorar foto: ") + errorLogText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace verallo
