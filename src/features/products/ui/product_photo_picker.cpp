/*
 * Lets the user take, choose or remove a photo and hands back JPEG bytes. A sheet of buttons
 * closes with the name of the pressed row, and that name decides whether the picker runs. The
 * picker waits for a file path, reads the file within a size limit and encodes it on a worker
 * thread. These steps are coroutines, so the widget that asked may be gone when one resumes;
 * pointers that clear themselves cover that. An absent result means cancelled, while empty bytes
 * mean removal.
 */
#include "features/products/ui/product_photo_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/soft_dialog.h"
#include "core/async/shared_future.h"
#include "core/errors.h"
#include "features/products/ui/product_icons.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace verallo {

namespace {

constexpr int kSheetWidth = 340;

// Each name is both the button's object name and the value the sheet is popped with, so
// pickProductPhoto compares its answer with these same constants.
const QString kCamera = QStringLiteral("camera");
const QString kGallery = QStringLiteral("gallery");
const QString kRemove = QStringLiteral("remove");

// Outcome of the worker's encoding: an empty error means that jpeg holds the result.
struct Encoded {
    QByteArray jpeg;
    QString error;
};

QPushButton* sheetRow(SoftDialog& dialog, const QString& name, const QString& text, VrIcon icon,
                      bool danger) {
    auto* row = new QPushButton(text);
    row->setObjectName(name);
    row->setProperty("variant", QStringLiteral("text"));
    row->setIcon(glyphIcon(icon, 22, danger ? AppColors::danger() : AppColors::secondaryLabel()));
    row->setIconSize(QSize(22, 22));
    row->setMinimumHeight(48);
    row->setCursor(Qt::PointingHandCursor);
    // The sheet is made anew each time it opens, so the colours of the moment are the right ones.
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; color: %1; }")
                           .arg((danger ? AppColors::danger() : AppColors::label()).name()));
    // A second click can arrive while the sheet is already closing; the guard then ignores it, so
    // the first answer stands.
    QPointer<SoftDialog> guarded(&dialog);
    QObject::connect(row, &QPushButton::clicked, &dialog, [guarded, name] {
        if (guarded && !guarded->isClosing())
            guarded->pop(name);
    });
    return row;
}

QWidget* buildSheet(SoftDialog& dialog, bool camera, bool canRemove) {
    QVBoxLayout* column = nullptr;
    // withColumn makes the card and points column at the layout the rows go into, so column is not
    // usable before this call.
    auto* card = DialogCard::withColumn(kSheetWidth, column);
    column->setSpacing(4);
    if (camera)
        column->addWidget(
            sheetRow(dialog, kCamera, QStringLiteral("Hacer una foto"), product_icons::camera, false));
    column->addWidget(
        sheetRow(dialog, kGallery, QStringLiteral("Elegir de la galería"), product_icons::gallery, false));
    if (canRemove)
        column->addWidget(
            sheetRow(dialog, kRemove, QStringLiteral("Quitar foto"), product_icons::remove, true));
    // Enter or the arrows choose at once, without a Tab first.
    card->findChild<QPushButton*>()->setFocus();
    return card;
}

} // namespace

QCoro::Task<std::optional<QString>> DialogImageFileChooser::choose(QWidget* context) {
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    auto* dialog = new QFileDialog(context ? context->window() : nullptr, QStringLiteral("Elegir una foto"),
                                   pictures.value(0),
                                   QStringLiteral("Imágenes (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Choosing a file, finishing and being destroyed all settle this one promise, so the coroutine
    // waiting below resumes however the dialog ends. The handlers hold their own copies, which
    // refer to the same pending result.
    Promise<std::optional<QString>> chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString& path) mutable { chosen.complete(path); });
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [chosen](int) mutable { chosen.complete(std::nullopt); });
    // A dialog that goes away unanswered (its window closed) is a cancellation.
    QObject::connect(dialog, &QObject::destroyed, [chosen]() mutable { chosen.complete(std::nullopt); });
    // open() returns at once, unlike exec(), so no nested event loop runs; the wait happens in the
    // co_await.
    dialog->open();
    co_return co_await chosen.future();
}

DesktopImagePicker::DesktopImagePicker(std::shared_ptr<ImageFileChooser> chooser)
    : m_chooser(std::move(chooser)) {}

// The checks go from cheap to costly: the source before a dialog opens, the size before the file
// is read, and the decoding last. Failures leave as exceptions, whereas a cancelled dialog is an
// ordinary empty result.
QCoro::Task<std::optional<QByteArray>> DesktopImagePicker::pick(QWidget* context, PhotoSource source,
                                                                PhotoLimits limits) {
    if (source == PhotoSource::Camera)
        throw StateError(QStringLiteral("CAMERA_NOT_AVAILABLE"));
    // The local copy lives in the coroutine frame and keeps the chooser alive during the wait,
    // even if this picker is released meanwhile.
    std::shared_ptr<ImageFileChooser> chooser = m_chooser;
    const std::optional<QString> path = co_await chooser->choose(context);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatException(QStringLiteral("Unreadable file: ") + file.errorString());
    if (file.size() > kMaxPhotoFileBytes)
        throw FormatException(QStringLiteral("Image file too large"));
    // Asking for one byte more than the limit catches a file that grew after the size check, or
    // whose size was reported too low: the read then gives limit + 1 bytes and is refused. No more
    // than that is held in memory.
    const QByteArray bytes = file.read(kMaxPhotoFileBytes + 1);
    if (bytes.size() > kMaxPhotoFileBytes)
        throw FormatException(QStringLiteral("Image file too large"));
    // Decoding a camera photo takes a moment: it runs beside the UI, which only waits for the result.
    const Encoded encoded = co_await QtConcurrent::run([bytes, limits]() -> Encoded {
        // The failure crosses the thread as text. QtConcurrent would deliver an exception not
        // derived from QException as a QUnhandledException, so the caller's side raises a
        // FormatException from the text instead.
        try {
            return {encodePhoto(bytes, limits), {}};
        } catch (const std::exception&) {
            return {{}, errorText(std::current_exception())};
        }
    });
    if (!encoded.error.isEmpty())
        throw FormatException(encoded.error);
    co_return encoded.jpeg;
}

const Provider<std::shared_ptr<ImagePicker>> imagePickerProvider{
    "imagePicker", [](Ref&) -> std::shared_ptr<ImagePicker> {
        return std::make_shared<DesktopImagePicker>(std::make_shared<DialogImageFileChooser>());
    }};

QCoro::Task<std::optional<QByteArray>> pickProductPhoto(QWidget* context, ProviderContainer& container,
                                                        bool canRemove) {
    std::shared_ptr<ImagePicker> picker = container.read(imagePickerProvider);
    const bool camera = picker->hasCamera();
    // The asking widget may be destroyed while the sheet is open; the pointer is then null, and
    // the file dialog opens without a parent.
    QPointer<QWidget> screen(context);
    const QVariant choice = co_await showSoftDialog(
        context, [camera, canRemove](SoftDialog& dialog) { return buildSheet(dialog, camera, canRemove); });
    const QString chosen = choice.toString();
    // This is an optional that holds empty bytes, not an empty optional: callers tell "remove the
    // photo" from "nothing chosen" by that difference.
    if (chosen == kRemove)
        co_return QByteArray();
    // An answer that matches no row, such as the empty string an invalid variant turns into,
    // counts as a cancellation.
    if (chosen != kCamera && chosen != kGallery)
        co_return std::nullopt;
    co_return co_await picker->pick(screen, chosen == kCamera ? PhotoSource::Camera : PhotoSource::Gallery,
                                    PhotoLimits{});
}

} // namespace verallo
