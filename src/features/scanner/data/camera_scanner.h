#pragma once

#include "core/state/state.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace verallo {

// The camera side of the barcode scanner: it opens the camera, shows its picture, reports the codes it
// detects and switches the torch. A platform without a camera scanner reports that it cannot open one.
class CameraScanner : public QObject {
    Q_OBJECT
public:
    enum class Failure { PermissionDenied, Unavailable };

    using QObject::QObject;

    // Opens the camera; the outcome arrives as failed() or as detections.
    virtual void start() = 0;
    // The camera's picture while it is open; null without one.
    virtual QWidget* preview() = 0;
    virtual bool hasTorch() const = 0;
    virtual bool isTorchOn() const = 0;
    virtual void setTorch(bool on) = 0;
    // Whether there is a camera to open at all: without one, scanning is typing the code, and a page that
    // could only say so is never shown.
    virtual bool hasCamera() const { return true; }

signals:
    // One detection: the raw texts of the codes seen together, in order.
    void detected(const QStringList& codes);
    void failed(CameraScanner::Failure failure);
    void torchChanged(bool on);
};

// The desktop's scanner: there is no camera scanner on Windows or Linux, so it fails at once.
class UnavailableCameraScanner : public CameraScanner {
    Q_OBJECT
public:
    using CameraScanner::CameraScanner;

    void start() override { emit failed(Failure::Unavailable); }
    QWidget* preview() override { return nullptr; }
    bool hasTorch() const override { return false; }
    bool isTorchOn() const override { return false; }
    void setTorch(bool) override {}
    bool hasCamera() const override { return false; }
};

// Makes the scanner of one opening of the scanner page; tests replace it.
using CameraScannerFactory = std::function<std::unique_ptr<CameraScanner>()>;
extern const Provider<CameraScannerFactory> cameraScannerFactoryProvider;

} // namespace verallo
