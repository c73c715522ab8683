/*
 * Drives the photo sheet as a user would: pickProductPhoto is started as a future, the test finds
 * the dialog inside the window, clicks a row or presses a key, and waits for the result. A
 * provider override supplies the image picker, either a stub with a camera or the desktop picker
 * around a stub file chooser, so no native dialog opens. The result takes three forms: picture
 * bytes, empty bytes for removal, and no value when the user backs out. A closed sheet must be
 * deleted before the next lookup, since sheet() returns the first dialog it finds.
 */
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "features/products/ui/product_photo_picker.h"
#include "support/event_loop.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// A file dialog that gives the path it was told.
class FixedChooser : public ImageFileChooser {
public:
    // A path of nullopt plays the user who closes the file dialog without choosing.
    explicit FixedChooser(std::optional<QString> path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> choose(QWidget*) override {
        ++asked;
        co_return m_path;
    }
    int asked = 0;

private:
    std::optional<QString> m_path;
};

// A picker with a camera, as a phone has.
class CameraPicker : public ImagePicker {
public:
    bool hasCamera() const override { return true; }
    QCoro::Task<std::optional<QByteArray>> pick(QWidget*, PhotoSource source, PhotoLimits limits) override {
        sources.push_back(source);
        lastLimits = limits;
        // Not a real picture, only a marker that must come back through the sheet unchanged.
        co_return QByteArray("jpeg");
    }
    std::vector<PhotoSource> sources;
    PhotoLimits lastLimits;
};

class PhotoPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(480, 700);
        window.show();
    }

    // The dialog may appear only after the event loop has run, hence the polling. It has to be a
    // child of the window to be found, and the result is null if none shows up in time.
    SoftDialog* sheet() {
        SoftDialog* found = nullptr;
        runUntil([&] {
            found = window.findChild<SoftDialog*>();
            return found != nullptr;
        });
        return found;
    }

    // Lists every push button under the dialog in child order, so the comparisons check the order
    // of the rows and would also notice an extra button.
    QStringList rows(SoftDialog* open) {
        QStringList names;
        for (QPushButton* button : open->findChildren<QPushButton*>())
            names << button->objectName();
        return names;
    }

    // Declared before the window: members are built in order and destroyed in reverse, so reduced
    // motion is in force for the window's whole life.
    ScopedReduceMotion still{true};
    QWidget window;
};

} // namespace

TEST_F(PhotoPickerTest, TheSheetOffersTheCameraWhenThereIsOneAndRemovalWhenAsked) {
    auto camera = std::make_shared<CameraPicker>();
    ProviderContainer container(
        {imagePickerProvider.overrideWithValue(std::shared_ptr<ImagePicker>(camera))});
    for (const bool canRemove : {false, true}) {
        // Started, not awaited: the future stays pending until somebody uses the sheet, and that
        // somebody is this same test.
        auto picked =
            SharedFuture<std::optional<QByteArray>>::start(pickProductPhoto(&window, container, canRemove));
        SoftDialog* open = sheet();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(rows(open), canRemove ? (QStringList{QStringLiteral("camera"), QStringLiteral("gallery"),
                                                       QStringLiteral("remove")})
                                        : (QStringList{QStringLiteral("camera"), QStringLiteral("gallery")}));
        QTest::mouseClick(open->findChild<QPushButton*>(QStringLiteral("camera")), Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] { return picked.isReady(); }));
        EXPECT_EQ(picked.result(), QByteArray("jpeg"));
        // Runs the pending deletions now; otherwise the next sheet() could find the dialog that
        // was just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One entry per turn of the loop: a click reaches the picker once.
    ASSERT_EQ(camera->sources.size(), 2u);
    EXPECT_EQ(camera->sources[0], PhotoSource::Camera);
    EXPECT_EQ(camera->lastLimits.quality, 75);
    EXPECT_EQ(camera->lastLimits.maxWidth, 1080);
    EXPECT_EQ(camera->lastLimits.maxHeight, 1080);
}

TEST_F(PhotoPickerTest, RemovingGivesEmptyBytesAndClosingGivesNothing) {
    auto chooser = std::make_shared<FixedChooser>(std::nullopt);
    ProviderContainer container({imagePickerProvider.overrideWithValue(
        std::shared_ptr<ImagePicker>(std::make_shared<DesktopImagePicker>(chooser)))});
    auto removed = SharedFuture<std::optional<QByteArray>>::start(pickProductPhoto(&window, container, true));
    SoftDialog* open = sheet();
    ASSERT_NE(open, nullptr);
    // The desktop has no camera to offer.
    EXPECT_EQ(rows(open), (QStringList{QStringLiteral("gallery"), QStringLiteral("remove")}));
    QTest::mouseClick(open->findChild<QPushButton*>(QStringLiteral("remove")), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return removed.isReady(); }));
    // Removal is a value that is present but empty. Callers must test has_value() before
    // isEmpty(), or they would mix it up with a cancelled sheet.
    ASSERT_TRUE(removed.result().has_value());
    EXPECT_TRUE(removed.result()->isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto closed = SharedFuture<std::optional<QByteArray>>::start(pickProductPhoto(&window, container, false));
    open = sheet();
    ASSERT_NE(open, nullptr);
    QTest::keyClick(open, Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return closed.isReady(); }));
    EXPECT_FALSE(closed.result().has_value());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto cancelled =
        SharedFuture<std::optional<QByteArray>>::start(pickProductPhoto(&window, container, false));
    // The sheet is used here, but the chooser returns nothing, which must look the same as closing
    // the sheet. The count of 1 also shows that the two earlier sheets never reached the chooser.
    QTest::mouseClick(sheet()->findChild<QPushButton*>(QStringLiteral("gallery")), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return cancelled.isReady(); }));
    EXPECT_FALSE(cancelled.result().has_value());
    EXPECT_EQ(chooser->asked, 1);
}

TEST_F(PhotoPickerTest, TheDesktopGalleryReencodesTheChosenFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("foto.png"));
    // Larger than the default limits in both directions: 1080 / 2400 = 0.45, and 1600 × 0.45 =
    // 720, so the proportions survive. The input is a PNG and the output must be a JPEG.
    QImage big(2400, 1600, QImage::Format_RGB32);
    big.fill(QColor(30, 120, 200));
    ASSERT_TRUE(big.save(path));
    DesktopImagePicker picker(std::make_shared<FixedChooser>(path));
    const std::optional<QByteArray> jpeg = await(picker.pick(&window, PhotoSource::Gallery, PhotoLimits{}));
    ASSERT_TRUE(jpeg.has_value());
    QBuffer buffer;
    buffer.setData(*jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1080, 720));

    EXPECT_THROW(await(picker.pick(&window, PhotoSource::Camera, PhotoLimits{})), StateError);
    // A chosen path that cannot be read is an error, unlike a cancelled dialog, which gives no
    // value.
    DesktopImagePicker notAPicture(
        std::make_shared<FixedChooser>(folder.filePath(QStringLiteral("missing.png"))));
    EXPECT_THROW(await(notAPicture.pick(&window, PhotoSource::Gallery, PhotoLimits{})), FormatException);
}

TEST_F(PhotoPickerTest, EnterChoosesTheFirstRowAsSoonAsTheSheetOpens) {
    auto chooser = std::make_shared<FixedChooser>(std::nullopt);
    ProviderContainer container({imagePickerProvider.overrideWithValue(
        std::shared_ptr<ImagePicker>(std::make_shared<DesktopImagePicker>(chooser)))});
    // The window is made active before the sheet opens, so that keyboard focus can move into the
    // sheet.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    auto picked = SharedFuture<std::optional<QByteArray>>::start(pickProductPhoto(&window, container, true));
    SoftDialog* open = sheet();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(window.focusWidget(), open->findChild<QPushButton*>(QStringLiteral("gallery")));
    // The key goes to whatever holds the focus, not to the button by name, so the test fails if
    // the sheet opens without focusing its first row.
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return picked.isReady(); }));
    EXPECT_EQ(chooser->asked, 1);
}
