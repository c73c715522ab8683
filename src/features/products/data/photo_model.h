#pragma once

#include "core/state/state.h"

#include <QString>

#include <memory>
#include <vector>

namespace verallo {

// The salient-object model of the photo enhancement: a 1 x 3 x 320 x 320 planar tensor in, the model's first
// output flattened out (a mask of 320 x 320 when the model is the right one). Raises when it cannot run.
class MaskModel {
public:
    virtual ~MaskModel() = default;
    virtual std::vector<float> run(const std::vector<float>& tensor) = 0;
};

// An ONNX model read from a file (a resource path serves) on its first run and kept for every later one; a
// model that could not be read is tried again on the next run. Runs on the thread that calls it.
class OnnxMaskModel : public MaskModel {
public:
    explicit OnnxMaskModel(QString path);
    ~OnnxMaskModel() override;

    std::vector<float> run(const std::vector<float>& tensor) override;
    bool isLoaded() const;

private:
    struct Loaded;
    void load();

    QString m_path;
    std::unique_ptr<Loaded> m_loaded;
};

// Where the application's model lives: the asset built into the program.
inline const QString kPhotoModelAsset = QStringLiteral(":/assets/models/u2netp.onnx");

// The model every enhancement uses, loaded once per run of the program.
extern const Provider<std::shared_ptr<MaskModel>> photoModelProvider;

} // namespace verallo
