#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class MaskModel;

// The side of the model's square input and mask, and the side of the finished picture.
inline constexpr int kMaskSide = 320;
inline constexpr int kMaskSize = kMaskSide * kMaskSide;
inline constexpr int kEnhancedSide = 1080;
// The longer side of the product on the finished picture: 76 % of it.
inline constexpr int kEnhancedProductSide = 821;
// The working copy of a photo is at most this long on its longer side.
inline constexpr int kEnhanceWorkSide = 1000;

// A photo made ready for the model: the planar tensor (all red values, then green, then blue, each row by
// row, divided by the brightest channel value and normalised by the ImageNet mean and deviation), and the
// upright working copy as RGBA bytes with its size.
struct PhotoPrep {
    std::vector<float> tensor;
    QByteArray rgba;
    int width = 0;
    int height = 0;
};

// What composing needs: the working copy and the model's mask (kMaskSize values, row by row).
struct PhotoPost {
    QByteArray rgba;
    int width = 0;
    int height = 0;
    std::vector<float> mask;
};

// Decodes `bytes` (turned upright by their orientation tag), shrinks the longer side to kEnhanceWorkSide with
// nearest sampling and builds the model's input. Raises FormatException for bytes that are no picture, or a
// picture of more pixels than a photo may have, found out from its header before it is decoded.
PhotoPrep preparePhoto(const QByteArray& bytes);

// Cuts the object the mask finds out of the working copy, levels its tones, saturates and sharpens it a
// little and sets it on the light studio canvas with a soft shadow: a kEnhancedSide square JPEG. None when
// the mask finds no object, or one smaller than 5 % of a side, or one without any clearly inside pixel.
std::optional<QByteArray> composePhoto(const PhotoPost& post);

// The tone curve's exponent for a median at `mid` (0..1) of the stretched range: ln(mid) / ln(0.5), within
// 0.7..1.4, so a dark median darkens the mid-tones further and a light one lightens them.
double toneGamma(double mid);

// The whole enhancement: preparation and composition each on a worker thread of their own, the model between
// them on the calling thread. Never raises: a failure is logged as "Mejorar foto: ..." and gives none, as
// does a photo without a clear object.
QCoro::Task<std::optional<QByteArray>> enhanceProductPhoto(QByteArray bytes,
                                                           std::shared_ptr<MaskModel> model);

} // namespace verallo
