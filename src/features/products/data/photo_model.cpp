/*
 * Runs an ONNX network through OpenCV's dnn module, turning one flat tensor into one flat list of
 * floats. The first run reads and parses the model, and later runs reuse the parsed network.
 * OpenCV exceptions are rethrown as the program's own errors, so a caller of run need not know the
 * library.
 */
#include "features/products/data/photo_model.h"

#include "core/errors.h"

#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

namespace verallo {

struct OnnxMaskModel::Loaded {
    cv::dnn::Net net;
    cv::String output;
};

OnnxMaskModel::OnnxMaskModel(QString path) : m_path(std::move(path)) {}

OnnxMaskModel::~OnnxMaskModel() = default;

bool OnnxMaskModel::isLoaded() const {
    return m_loaded != nullptr;
}

// Reads the whole file through QFile and parses it from memory, because OpenCV cannot open a Qt
// resource path itself.
void OnnxMaskModel::load() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatException(QStringLiteral("Model not found: ") + m_path);
    const QByteArray bytes = file.readAll();
    auto loaded = std::make_unique<Loaded>();
    try {
        loaded->net = cv::dnn::readNetFromONNX(bytes.constData(), size_t(bytes.size()));
    } catch (const cv::Exception& error) {
        throw FormatException(QStringLiteral("Model not readable: ") + QString::fromStdString(error.msg));
    }
    const std::vector<cv::String> outputs = loaded->net.getUnconnectedOutLayersNames();
    if (loaded->net.empty() || outputs.empty())
        throw FormatException(QStringLiteral("Model has no output: ") + m_path);
    loaded->output = outputs.front();
    // Stored only after every check has passed, so a failed load leaves m_loaded null and the next
    // run tries again.
    m_loaded = std::move(loaded);
}

std::vector<float> OnnxMaskModel::run(const std::vector<float>& tensor) {
    if (!m_loaded)
        load();
    // Has to agree with kMaskSide, the side the photo's tensor is built for: 3 * 320 * 320 is
    // 307200 values.
    constexpr int kSide = 320;
    if (tensor.size() != size_t(3 * kSide * kSide))
        throw ArgumentError(QStringLiteral("The model takes 1 x 3 x 320 x 320 values"));
    const int shape[] = {1, 3, kSide, kSide};
    // The input is copied into the blob and both blobs go with this call: nothing of a call outlives it.
    cv::Mat input(4, shape, CV_32F);
    std::copy(tensor.begin(), tensor.end(), input.ptr<float>());
    cv::Mat output;
    try {
        m_loaded->net.setInput(input);
        output = m_loaded->net.forward(m_loaded->output);
    } catch (const cv::Exception& error) {
        throw StateError(QStringLiteral("Model failed: ") + QString::fromStdString(error.msg));
    }
    if (output.depth() != CV_32F)
        output.convertTo(output, CV_32F);
    // The copy below walks a single pointer, which needs the values in one unbroken block.
    if (!output.isContinuous())
        output = output.clone();
    const float* values = output.ptr<float>();
    // total() counts elements without their channels, hence the product: a 1 x 1 x 320 x 320
    // output gives 102400 floats.
    return std::vector<float>(values, values + output.total() * size_t(output.channels()));
}

const Provider<std::shared_ptr<MaskModel>> photoModelProvider{
    "photoModel", [](Ref&) -> std::shared_ptr<MaskModel> {
        // One per process: loading is the slow part, and the container may be rebuilt.
        static const std::shared_ptr<MaskModel> model = std::make_shared<OnnxMaskModel>(kPhotoModelAsset);
        return model;
    }};

} // namespace verallo
