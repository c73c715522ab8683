#pragma once

#include "core/state/state.h"
#include "features/products/data/product_photo.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace verallo {

// Asks the user for an image file.
class ImageFileChooser {
public:
    virtual ~ImageFileChooser() = default;
    // The chosen file's path; none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> choose(QWidget* context) = 0;
};

// The system's file dialog, over the window of the context.
class DialogImageFileChooser : public ImageFileChooser {
public:
    QCoro::Task<std::optional<QString>> choose(QWidget* context) override;
};

// Where a photo comes from.
enum class PhotoSource { Camera, Gallery };

// The platform's image picker: one image from the camera or the gallery, turned into a JPEG within the
// limits.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    virtual bool hasCamera() const = 0;
    // The JPEG bytes; none when the user cancelled. Raises when the source is not available or the file is
    // not an image this build reads.
    virtual QCoro::Task<std::optional<QByteArray>> pick(QWidget* context, PhotoSource source,
                                                        PhotoLimits limits) = 0;
};

// The desktop's picker: no camera (StateError "CAMERA_NOT_AVAILABLE"); the gallery is a file chosen with
// `chooser`, read (at most kMaxPhotoFileBytes) and re-encoded on a worker thread.
class DesktopImagePicker : public ImagePicker {
public:
    explicit DesktopImagePicker(std::shared_ptr<ImageFileChooser> chooser);

    bool hasCamera() const override { return false; }
    QCoro::Task<std::optional<QByteArray>> pick(QWidget* context, PhotoSource source,
                                                PhotoLimits limits) override;

private:
    std::shared_ptr<ImageFileChooser> m_chooser;
};

// The application's image picker; tests replace it.
extern const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider;

// The photo sheet of a product: "Hacer una foto" (when the picker has a camera), "Elegir de la galería" and,
// with `canRemove`, "Quitar foto". Gives none when the sheet was closed or the picking cancelled, empty
// bytes for "Quitar foto", otherwise the JPEG (quality 75, at most 1080 × 1080). Picker failures reach the
// caller.
QCoro::Task<std::optional<QByteArray>> pickProductPhoto(QWidget* context, ProviderContainer& container,
                                                        bool canRemove);

} // namespace verallo
