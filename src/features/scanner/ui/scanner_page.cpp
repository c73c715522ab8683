/*
 * Gets one barcode from the user and returns it to the coroutine that asked. scanBarcode() makes a
 * camera and, if there is one to open, shows the page in a dialog and awaits the dialog's result;
 * without one it only opens the typing prompt. On the page, codes come from camera detections,
 * from the keys of a barcode reader and from the prompt, and all three end in finish(), which
 * accepts the first usable one and closes the dialog with it. A camera failure swaps the picture
 * for an error panel, while typing and the reader keep working.
 */
#include "features/scanner/ui/scanner_page.h"

#include "app/messages/text_prompt.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/feedback/feedback.h"
#include "core/logging/log.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

// A camera page is black with white writing whatever the theme: the picture decides what is around it.
const ThemeColor kCameraBlack(QColor(0, 0, 0));
const ThemeColor kOnCamera(QColor(255, 255, 255));
// An alpha of 179 out of 255 is about 70 % opaque.
const ThemeColor kOnCameraSoft(QColor(255, 255, 255, 179));

constexpr VrIcon kBack{0xe5c4};
constexpr VrIcon kKeyboard{0xe312};
constexpr VrIcon kNoCamera{0xe04c};
constexpr VrIcon kTorchOn{0xf00b};
constexpr VrIcon kTorchOff{0xf00a};

const QString kTypeLabel = QStringLiteral("Escribir el código");

// Used with and without a camera, so the prompt is the same in both cases. The caller awaits the
// result of the dialog it returns.
SoftDialog* openTyping(QWidget* context) {
    return openTextPrompt(context, TextPromptSpec{.title = kTypeLabel,
                                                  .hint = QStringLiteral("Código de barras o SKU"),
                                                  .acceptLabel = QStringLiteral("Aceptar"),
                                                  .fieldName = QStringLiteral("typedCode")});
}

// Without a camera the typing dialog opens over the screen the scan was asked from, its field holding the keys
// so that a barcode reader plugged in as a keyboard types straight into it; cancelling it (or a blank code)
// leaves the user where they were.
QCoro::Task<std::optional<QString>> typeInstead(QWidget* context) {
    SoftDialog* typing = openTyping(context);
    const QVariant typed = co_await typing->result();
    // An invalid result is a dismissed prompt. Turning it into an empty string lets it leave by
    // the same exit as a blank code.
    const QString code = typed.isValid() ? typed.toString().trimmed() : QString();
    if (code.isEmpty())
        co_return std::nullopt;
    // Given only for an accepted code, as in finish().
    Feedback::add();
    co_return code;
}

// The frame to aim at: 280 × 170 with a white border 3 wide and corners of 20; it lets every tap through.
class AimFrame : public QWidget {
public:
    AimFrame() { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kOnCamera, 3));
        painter.setBrush(Qt::NoBrush);
        // Half of 280 and half of 170 are taken from the centre: in a view of 400 × 600 the frame
        // starts at 60, 215. In a view narrower than 280 its sides fall outside and are cut off.
        const QRectF frame(width() / 2.0 - 140, height() / 2.0 - 85, 280, 170);
        painter.drawRoundedRect(frame, 20, 20);
    }
};

QToolButton* cameraButton(VrIcon icon, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setText(icon.text());
    button->setFont(VrIcons::font(26));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(48, 48);
    // Both %1 marks are filled by the single arg() call, so the glyph and the focus ring share one
    // colour.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none; }"
                                         "QToolButton:focus { border: 2px solid %1; border-radius: 24px; }")
                              .arg(kOnCamera.name()));
    return button;
}

QLabel* cameraText(const QString& text, const TextStyle& style, const ThemeColor& color) {
    auto* label = new QLabel;
    // One of these labels shows whatever a reader types, and by default QLabel would render text
    // that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    setTextStyle(label, style.font, color);
    return label;
}

// The outlined button lies over the camera picture and brings its own white colours. The other
// sits on the error panel and keeps the application's button style, hence the different icon
// colour.
QPushButton* makeTypeButton(bool outlined) {
    auto* button = new QPushButton(kTypeLabel);
    button->setObjectName(outlined ? QStringLiteral("guideType") : QStringLiteral("panelType"));
    button->setIcon(glyphIcon(kKeyboard, 20, outlined ? QColor(kOnCamera) : QColor(AppColors::onAccent())));
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    if (outlined)
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                           " min-height: 48px; }")
                .arg(kOnCamera.name()));
    return button;
}

} // namespace

ScannerPage::ScannerPage(SoftDialog& dialog, std::unique_ptr<CameraScanner> camera)
    : m_dialog(&dialog), m_camera(std::move(camera)) {
    setObjectName(QStringLiteral("scannerPage"));
    setFocusPolicy(Qt::StrongFocus);
    const AppTextTheme text = appTextTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(8);
    m_back = cameraButton(kBack, QStringLiteral("Atrás"));
    // Pops without a code, which scanBarcode() turns into no result. The isClosing() test makes a
    // second press during the closing do nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_dialog && !m_dialog->isClosing())
            m_dialog->pop();
    });
    bar->addWidget(m_back);
    QLabel* title = cameraText(QStringLiteral("Escanear código"), text.titleLarge, kOnCamera);
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    bar->addWidget(title, 1);
    m_torch = cameraButton(kTorchOff, QStringLiteral("Encender linterna"));
    // Only asks the camera to switch. The button's icon and tooltip follow when torchChanged
    // arrives and refreshTorch() reads the state back.
    connect(m_torch, &QToolButton::clicked, this, [this] { m_camera->setTorch(!m_camera->isTorchOn()); });
    bar->addWidget(m_torch);
    layout->addLayout(bar);

    m_body = new QStackedWidget;
    m_body->addWidget(buildCameraView());
    layout->addWidget(m_body, 1);

    m_typedLabel = cameraText(QString(), text.titleMedium, kOnCamera);
    m_typedLabel->setObjectName(QStringLiteral("typedByReader"));
    m_typedLabel->setContentsMargins(20, 0, 20, 20);
    m_typedLabel->hide();
    layout->addWidget(m_typedLabel);

    // Takes the first code that is not blank and drops the rest of the detection: from " ", "750"
    // and "12" it finishes with "750".
    connect(m_camera.get(), &CameraScanner::detected, this, [this](const QStringList& codes) {
        for (const QString& code : codes)
            if (!code.trimmed().isEmpty()) {
                finish(code);
                return;
            }
    });
    connect(m_camera.get(), &CameraScanner::failed, this,
            [this](CameraScanner::Failure failure) { showFailure(failure); });
    connect(m_camera.get(), &CameraScanner::torchChanged, this, [this] { refreshTorch(); });
    refreshTorch();
    // Comes after the connections and the widgets because a scanner may emit failed() from inside
    // start(), as the unavailable one does. showFailure() then runs during this constructor and
    // needs the body and the torch button.
    m_camera->start();
}

ScannerPage::~ScannerPage() = default;

// The layers share one grid cell, and those added later lie on top: the picture, the aiming frame,
// then the guide text with its button. Without a picture the frame and guide stand on the page's
// black.
QWidget* ScannerPage::buildCameraView() {
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    if (QWidget* preview = m_camera->preview())
        grid->addWidget(preview, 0, 0);
    grid->addWidget(new AimFrame, 0, 0);
    auto* guide = new QWidget;
    auto* column = new QVBoxLayout(guide);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(
        cameraText(QStringLiteral("Apunta al código de barras"), appTextTheme().bodyLarge, kOnCamera));
    m_guideType = makeTypeButton(true);
    // A click handler cannot await, so the typing task is started and left to run by itself.
    connect(m_guideType, &QPushButton::clicked, this,
            [this] { fireAndForget(typeCode(), lcApp(), QStringLiteral("typing a code")); });
    column->addWidget(m_guideType, 0, Qt::AlignHCenter);
    grid->addWidget(guide, 0, 0);
    return view;
}

// Also sets m_error and m_panelType, which errorText() and typeButton() read. showFailure() calls
// it at most once for a page.
QWidget* ScannerPage::buildErrorPanel(CameraScanner::Failure failure) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("cameraError"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kNoCamera.text());
    icon->setAlignment(Qt::AlignCenter);
    setTextStyle(icon, VrIcons::font(48), kOnCameraSoft);
    column->addWidget(icon);
    column->addSpacing(16);
    m_error =
        cameraText(failure == CameraScanner::Failure::PermissionDenied
                       ? QStringLiteral("Verallo no tiene permiso para usar la cámara. Puedes activarlo en "
                                        "los ajustes del teléfono o escribir el código a mano.")
                       : QStringLiteral("No se pudo abrir la cámara de este teléfono. Puedes escribir el "
                                        "código a mano."),
                   appTextTheme().bodyLarge, kOnCamera);
    column->addWidget(m_error);
    column->addSpacing(20);
    m_panelType = makeTypeButton(false);
    connect(m_panelType, &QPushButton::clicked, this,
            [this] { fireAndForget(typeCode(), lcApp(), QStringLiteral("typing a code")); });
    column->addWidget(m_panelType, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

// The first failure decides the message; later ones are ignored, so there is only one error panel.
// The typing prompt opens through a zero timer because this may run inside the constructor, before
// scanBarcode() has finished setting up the dialog. With the page as the timer's context, a page
// destroyed in the meantime opens no prompt.
void ScannerPage::showFailure(CameraScanner::Failure failure) {
    if (m_errorPanel)
        return;
    m_errorPanel = buildErrorPanel(failure);
    m_body->addWidget(m_errorPanel);
    m_body->setCurrentWidget(m_errorPanel);
    // Run after m_errorPanel is set, since that is what hides the torch button.
    refreshTorch();
    // A camera that cannot be opened leaves typing as all there is: its field takes the keys at once, so a
    // barcode reader plugged in as a keyboard types straight into it. A camera the user refused keeps the
    // panel that says where to allow it.
    if (failure == CameraScanner::Failure::Unavailable)
        QTimer::singleShot(0, this,
                           [this] { fireAndForget(typeCode(), lcApp(), QStringLiteral("typing a code")); });
}

QString ScannerPage::errorText() const {
    return m_error ? m_error->text() : QString();
}

// Gives the button of the view that is showing, as the error panel covers the guide.
QPushButton* ScannerPage::typeButton() const {
    return m_errorPanel ? m_panelType : m_guideType;
}

// The torch button shows only while the camera has a torch and has not failed. The glyph shows the
// present state but the tooltip names what a press will do: with the torch on it reads "Apagar
// linterna".
void ScannerPage::refreshTorch() {
    const bool available = m_camera->hasTorch() && !m_errorPanel;
    m_torch->setVisible(available);
    const bool on = m_camera->isTorchOn();
    const QString tip = on ? QStringLiteral("Apagar linterna") : QStringLiteral("Encender linterna");
    m_torch->setText((on ? kTorchOn : kTorchOff).text());
    m_torch->setToolTip(tip);
    m_torch->setAccessibleName(tip);
}

// Every source of codes ends here, and only the first code with some text counts. A blank one
// returns before m_finished is set, so scanning goes on.
void ScannerPage::finish(const QString& text) {
    const QString code = text.trimmed();
    if (m_finished || code.isEmpty())
        return;
    // Set before the dialogs are popped, so a further detection or Enter during their closing is
    // ignored.
    m_finished = true;
    Feedback::add();
    // A code may arrive from the camera while the prompt is open. The prompt is closed first and
    // without a value, so typeCode() sees an invalid result and stops.
    if (m_typing && !m_typing->isClosing())
        m_typing->pop();
    if (m_dialog && !m_dialog->isClosing())
        m_dialog->pop(code);
}

// Lets one prompt be open at a time, since both the buttons and the failure timer can ask for it.
QCoro::Task<> ScannerPage::typeCode() {
    if (m_finished || (m_typing && !m_typing->isClosing()))
        co_return;
    // The page can be destroyed while the prompt is awaited, so after the co_await it is reached
    // only through this guarded pointer.
    QPointer<ScannerPage> self(this);
    m_typing = openTyping(this);
    const QVariant typed = co_await m_typing->result();
    // Cancelling leaves the page open. So does accepting a blank text, which finish() ignores.
    if (!self || !typed.isValid())
        co_return;
    self->finish(typed.toString());
}

void ScannerPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kCameraBlack);
}

// For a reader sending 7, 5, 0 and Enter, m_typed grows to "7", "75" and "750", shown in the label
// below the picture, and Enter passes "750" to finish(). Character keys that a focused button does
// not use also come here, as Qt passes them on to the parent.
void ScannerPage::keyPressEvent(QKeyEvent* event) {
    // A barcode reader is a keyboard: it types the code and ends it with Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The buffer is emptied before finish() so that the next code starts afresh even if this
        // one is ignored. Enter with nothing typed does nothing.
        const QString code = m_typed;
        m_typed.clear();
        m_typedLabel->hide();
        finish(code);
        return;
    }
    // With nothing typed, Backspace takes the other branch, where its control character is not
    // printable and goes to the base class.
    if (event->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
        m_typed.chop(1);
    } else {
        const QString text = event->text();
        // Keys without text, such as arrows, control characters such as Escape, and Ctrl shortcuts
        // are not part of a code. The base class ignores them, so they travel on to the parent.
        if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        m_typed += text;
        // A reader typing while a button has the keys (the user tabbed to it) would end its code by pressing
        // that button: the page takes the keys so that the Enter comes here.
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    }
    // Serves both typing and deleting; the label hides again when the last character is removed.
    m_typedLabel->setText(m_typed);
    m_typedLabel->setVisible(!m_typed.isEmpty());
}

void ScannerPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown more than once. Only the first time takes the focus, so a later show
    // does not pull it away from where the user has moved it.
    if (!m_started) {
        m_started = true;
        setFocus(Qt::PopupFocusReason);
    }
}

// Returns a trimmed code with some text in it, or nullopt when the user leaves without one.
// `container` is used only before the first co_await.
QCoro::Task<std::optional<QString>> scanBarcode(QWidget* context, ProviderContainer& container) {
    const CameraScannerFactory factory = container.read(cameraScannerFactoryProvider);
    std::unique_ptr<CameraScanner> camera = factory();
    if (!camera->hasCamera())
        co_return co_await typeInstead(context);
    ScannerPage* page = nullptr;
    // The builder captures two locals by reference and sets `page`, which is used right after the
    // call, so it has to run inside openSoftDialog(). The page takes over the camera and keeps it
    // for its own lifetime.
    SoftDialog* dialog = openSoftDialog(context, [&page, &camera](SoftDialog& host) {
        page = new ScannerPage(host, std::move(camera));
        return page;
    });
    dialog->setPlacement(SoftDialog::Placement::Fill);
    // Gives the page the keys, so a reader's code reaches keyPressEvent().
    page->setFocus(Qt::PopupFocusReason);
    const QVariant code = co_await dialog->result();
    if (!code.isValid())
        co_return std::nullopt;
    co_return code.toString();
}

} // namespace verallo
