/*
 * Runs scanBarcode from the asking window to its result, with a camera the test controls or with
 * none at all. The fixture's open() puts the fake camera in the container, starts the scan and
 * waits for the page; a test then types, taps or makes the camera see codes, and waits for the
 * shared future to hold the answer. An answer is a code or nothing, and the recorded feedback cues
 * show that a code is confirmed with a cue while leaving without one is silent. Opening, closing
 * and moving the focus take turns of the event loop, which is why those checks wait with runUntil.
 */
#include "features/scanner/ui/scanner_page.h"

#include "app/ui/enter_presses_buttons.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/async/shared_future.h"
#include "core/feedback/feedback.h"
#include "support/event_loop.h"
#include "support/test_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// A camera the test drives: it opens, or refuses as told, and reports what the test says it saw.
class FakeCamera : public CameraScanner {
public:
    // Must be set before start() runs, which reads it once; setting it later changes nothing for a
    // camera already started.
    std::optional<Failure> failure;
    bool torch = true;
    bool torchOn = false;

    // Opening well sends no signal: the page hears from start() only when the camera fails.
    void start() override {
        if (failure)
            emit failed(*failure);
    }
    // There is no picture to show, so the page has to cope with a null preview.
    QWidget* preview() override { return nullptr; }
    bool hasTorch() const override { return torch; }
    bool isTorchOn() const override { return torchOn; }
    // The new state is stored before the signal goes out, so a listener that asks isTorchOn() gets
    // the same answer as the signal carries.
    void setTorch(bool on) override {
        torchOn = on;
        emit torchChanged(on);
    }
    void see(const QStringList& codes) { emit detected(codes); }
};

class ScannerPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(480, 800);
        window.show();
        // The hook is global and holds this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        Feedback::setHook([this](Feedback::Cue cue) { cues.push_back(cue); });
    }
    void TearDown() override { Feedback::setHook({}); }

    // Starts a scan with the fake camera and gives the page, or null if it does not appear in
    // time. The setUp function runs inside the factory, before the page receives the camera, which
    // is the moment to make it fail on start.
    ScannerPage* open(std::function<void(FakeCamera&)> setUp = {}) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cameraScannerFactoryProvider.overrideWithValue(CameraScannerFactory([this, setUp] {
                auto fake = std::make_unique<FakeCamera>();
                // Ownership passes to whoever asked the factory, so this pointer is good only
                // while that owner keeps the camera. Tests use it while the page is open.
                camera = fake.get();
                if (setUp)
                    setUp(*fake);
                return std::unique_ptr<CameraScanner>(std::move(fake));
            }))});
        code = SharedFuture<std::optional<QString>>::start(scanBarcode(&window, *container));
        ScannerPage* page = nullptr;
        runUntil([&] { return (page = window.findChild<ScannerPage*>()) != nullptr; });
        return page;
    }

    // Also used where no one taps anything: after a camera failure the dialog opens by itself, a
    // little after the page.
    SoftDialog* typingDialog(ScannerPage* page) {
        runUntil([&] { return page->typingDialog() != nullptr; });
        return page->typingDialog();
    }

    ScopedReduceMotion still{true};
    QWidget window;
    std::unique_ptr<ProviderContainer> container;
    FakeCamera* camera = nullptr;
    std::vector<Feedback::Cue> cues;
    // Declared last so that it is destroyed first, before the container and the window the scan
    // was started with.
    SharedFuture<std::optional<QString>> code;
};

// The desktop has no camera: scanning asks for the code over the screen it was asked from, never through a
// black page that can only say there is no camera, and however the typing ends the user is back where they were.
TEST_F(ScannerPageTest, WithoutACameraScanningIsTypingOverTheScreenItWasAskedFrom) {
    struct Case {
        const char* name;
        std::function<void(SoftDialog*, QLineEdit*)> end;
        std::optional<QString> code;
    };
    const auto press = [](SoftDialog* typing, const char* name) {
        QTest::mouseClick(typing->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    // The spaces around the first code are expected to be trimmed from the result. A blank code
    // ends this scan with nothing, unlike on the camera page, which stays open after a blank one.
    const std::vector<Case> cases{
        {"a reader types the code and Enter",
         [](SoftDialog*, QLineEdit* field) {
             QTest::keyClicks(field, QStringLiteral(" 7501000000107 "));
             QTest::keyClick(field, Qt::Key_Return);
         },
         QStringLiteral("7501000000107")},
        {"Esc", [](SoftDialog*, QLineEdit* field) { QTest::keyClick(field, Qt::Key_Escape); }, std::nullopt},
        {"Cancelar", [&](SoftDialog* typing, QLineEdit*) { press(typing, "cancel"); }, std::nullopt},
        {"a blank code", [&](SoftDialog* typing, QLineEdit* field) {
             QTest::keyClicks(field, QStringLiteral("   "));
             press(typing, "accept");
         },
         std::nullopt},
    };
    // Without an active window no widget gets the focus, and both the field and the asking button
    // are checked for it.
    QApplication::setActiveWindow(&window);
    auto* asking = new QPushButton(QStringLiteral("Escanear"), &window);
    asking->show();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        cues.clear();
        asking->setFocus(Qt::OtherFocusReason);
        // No camera is put in this container, so the scan takes the path of a program without one.
        // The previous case's scan has finished by now and no longer needs the container replaced
        // here.
        container = std::make_unique<ProviderContainer>();
        code = SharedFuture<std::optional<QString>>::start(scanBarcode(&window, *container));
        SoftDialog* typing = nullptr;
        ASSERT_TRUE(runUntil([&] { return (typing = topDialog(&window)) != nullptr; }));
        EXPECT_EQ(window.findChild<ScannerPage*>(), nullptr);
        auto* field = typing->findChild<QLineEdit*>(QStringLiteral("typedCode"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->placeholderText(), "Código de barras o SKU");
        EXPECT_TRUE(runUntil([&] { return field->hasFocus(); }));
        test.end(typing, field);
        ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
        EXPECT_EQ(code.result(), test.code);
        EXPECT_EQ(cues.size(), test.code ? 1u : 0u);
        // Destroys what was handed to deleteLater, before the next case looks for its own dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<ScannerPage*>(), nullptr);
        EXPECT_TRUE(runUntil([&] { return asking->hasFocus(); })) << "the keys go back where the scan was asked";
    }
}

// A camera there is but that cannot be opened (busy, broken) keeps the page, which says so and types instead.
TEST_F(ScannerPageTest, ACameraThatCannotOpenSaysSoAndOffersTyping) {
    ScannerPage* page = open([](FakeCamera& fake) { fake.failure = CameraScanner::Failure::Unavailable; });
    ASSERT_NE(page->errorPanel(), nullptr);
    EXPECT_TRUE(page->errorPanel()->isVisible());
    EXPECT_EQ(page->errorText(),
              "No se pudo abrir la cámara de este teléfono. Puedes escribir el código a mano.");
    // The fake does have a torch, so the button is hidden because the camera did not open.
    EXPECT_FALSE(page->torchButton()->isVisible());
    EXPECT_EQ(page->geometry().size(), window.size()) << "a full-window page";
    // No one tapped the typing button: the failure itself brings up the dialog.
    SoftDialog* typing = typingDialog(page);
    ASSERT_NE(typing, nullptr);
    auto* field = typing->findChild<QLineEdit*>(QStringLiteral("typedCode"));
    EXPECT_TRUE(runUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("7501000000107"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
    EXPECT_EQ(code.result(), QStringLiteral("7501000000107"));
    EXPECT_EQ(cues, std::vector<Feedback::Cue>{Feedback::Cue::Add});
}

TEST_F(ScannerPageTest, AReaderTypingIntoThePageEndsTheCodeWithEnter) {
    ScannerPage* page = open([](FakeCamera& fake) { fake.failure = CameraScanner::Failure::Unavailable; });
    QTest::keyClicks(page, QStringLiteral("750100"));
    // Takes the last digit off again: 750100 becomes 75010, and the five digits that follow make
    // 7501000001.
    QTest::keyClick(page, Qt::Key_Backspace);
    QTest::keyClicks(page, QStringLiteral("00001"));
    EXPECT_EQ(page->typed(), "7501000001");
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
    EXPECT_EQ(code.result(), QStringLiteral("7501000001"));
}

TEST_F(ScannerPageTest, AReaderTypingWhileAButtonHasTheKeysStillEndsTheCode) {
    // Enter presses a focused button everywhere in the program; the reader's Enter must not.
    pressFocusedButtonsWithEnter();
    QApplication::setActiveWindow(&window);
    ScannerPage* page = open([](FakeCamera& fake) { fake.failure = CameraScanner::Failure::Unavailable; });
    QPushButton* type = page->typeButton();
    ASSERT_TRUE(runUntil([&] { return type->isVisible(); }));
    type->setFocus(Qt::TabFocusReason);
    // Asked again for each key, because the typing dialog may open halfway through the code and
    // take the focus from the button. The digits typed before and after that must still end up in
    // one code.
    const auto focused = [&] { return window.focusWidget(); };
    for (const QChar digit : QStringLiteral("7501000000107"))
        QTest::keyClick(focused(), digit.toLatin1());
    QTest::keyClick(focused(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
    EXPECT_EQ(code.result(), QStringLiteral("7501000000107"));
    // The typing that opened by itself goes with the page.
    EXPECT_TRUE(!page->typingDialog() || page->typingDialog()->isClosing());
}

TEST_F(ScannerPageTest, ADeniedCameraSaysWhereToAllowIt) {
    ScannerPage* page =
        open([](FakeCamera& fake) { fake.failure = CameraScanner::Failure::PermissionDenied; });
    // Only the opening sentence is compared; the instructions after it are free to change.
    EXPECT_TRUE(page->errorText().startsWith("Verallo no tiene permiso para usar la cámara."));
}

TEST_F(ScannerPageTest, TheFirstNonBlankCodeFinishesOnceAndLaterOnesAreIgnored) {
    ScannerPage* page = open();
    EXPECT_EQ(page->errorPanel(), nullptr);
    // The blank entry is passed over and the first real code wins, so 123 is dropped although it
    // was seen in the same reading.
    camera->see({QStringLiteral("  "), QStringLiteral("7501000000206"), QStringLiteral("123")});
    // No turn of the event loop comes between the two readings, so this one arrives when the code
    // is already decided but the page may not have closed. It must neither replace the code nor
    // give a second cue.
    camera->see({QStringLiteral("999")});
    ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
    EXPECT_EQ(code.result(), QStringLiteral("7501000000206"));
    EXPECT_EQ(cues.size(), 1u);
}

TEST_F(ScannerPageTest, TheTorchFollowsTheCamera) {
    ScannerPage* page = open();
    ASSERT_TRUE(page->torchButton()->isVisible());
    EXPECT_EQ(page->torchButton()->toolTip(), "Encender linterna");
    // The press goes to the camera, and the tip changes on the signal that comes back. It names
    // what the next press will do, so it reads "Apagar" while the light is on.
    QTest::mouseClick(page->torchButton(), Qt::LeftButton);
    EXPECT_TRUE(camera->torchOn);
    EXPECT_EQ(page->torchButton()->toolTip(), "Apagar linterna");
}

TEST_F(ScannerPageTest, BlankTypingLeavesThePageOpenAndGoingBackGivesNothing) {
    ScannerPage* page = open();
    // The camera opened well, so here the dialog comes up only when asked for.
    QTest::mouseClick(page->typeButton(), Qt::LeftButton);
    SoftDialog* typing = typingDialog(page);
    QTest::keyClicks(typing->findChild<QLineEdit*>(QStringLiteral("typedCode")), QStringLiteral("   "));
    QTest::mouseClick(typing->findChild<QPushButton*>(QStringLiteral("accept")), Qt::LeftButton);
    // Accepting a blank code closes the dialog alone; the scan goes on behind it.
    runUntil([&] { return page->typingDialog() == nullptr; });
    EXPECT_FALSE(page->isFinished());
    EXPECT_FALSE(code.isReady());

    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return code.isReady(); }));
    EXPECT_EQ(code.result(), std::nullopt);
    EXPECT_TRUE(cues.empty());
}

} // namespace
