#pragma once

#include "app/ui/soft_dialog.h"
#include "core/state/state.h"
#include "features/scanner/data/camera_scanner.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace verallo {

// The full-window barcode scanner: the camera's picture with a frame to aim at, the torch when the camera
// has one, and "Escribir el código" to type it instead. When the camera cannot be opened a panel says so and
// offers the typing. A barcode reader plugged in as a keyboard types into the
// page; Enter ends the code. The page closes once, with the first code, after the add cue.
class ScannerPage : public QWidget {
    Q_OBJECT
public:
    ScannerPage(SoftDialog& dialog, std::unique_ptr<CameraScanner> camera);
    ~ScannerPage() override;

    // Ends the scan with `text` trimmed; blank texts and anything after the first code are ignored.
    void finish(const QString& text);
    bool isFinished() const { return m_finished; }
    // Opens the dialog to type the code.
    QCoro::Task<> typeCode();

    CameraScanner* camera() const { return m_camera.get(); }
    // The panel shown when the camera could not be opened; null until then.
    QWidget* errorPanel() const { return m_errorPanel; }
    QString errorText() const;
    // The visible "Escribir el código" button.
    QPushButton* typeButton() const;
    QToolButton* torchButton() const { return m_torch; }
    QToolButton* backButton() const { return m_back; }
    // What a keyboard reader has typed so far.
    const QString& typed() const { return m_typed; }
    // The dialog to type the code while it is open.
    SoftDialog* typingDialog() const { return m_typing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showFailure(CameraScanner::Failure failure);
    void refreshTorch();
    QWidget* buildCameraView();
    QWidget* buildErrorPanel(CameraScanner::Failure failure);

    QPointer<SoftDialog> m_dialog;
    std::unique_ptr<CameraScanner> m_camera;
    bool m_finished = false;
    bool m_started = false;
    QString m_typed;
    QStackedWidget* m_body = nullptr;
    QWidget* m_errorPanel = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_typedLabel = nullptr;
    QPushButton* m_guideType = nullptr;
    QPushButton* m_panelType = nullptr;
    QToolButton* m_torch = nullptr;
    QToolButton* m_back = nullptr;
    QPointer<SoftDialog> m_typing;
};

// Opens the scanner over the whole window of `context` and gives the code it read, or none when the user
// went back. Without a camera it only asks for the code to be typed, over `context`.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context, ProviderContainer& container);

} // namespace verallo
