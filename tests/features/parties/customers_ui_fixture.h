#pragma once

#include "customers_fixture.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "support/settle.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace verallo::test {

// Where shared texts went, instead of the clipboard, a file and the browser.
class RecordingShareTargets : public TextShareTargets {
public:
    QStringList copied;
    std::optional<QString> file;
    QList<QUrl> links;

    void copy(const QString& text) override { copied << text; }
    std::optional<QString> chooseFile(QWidget*, const QString&) override { return file; }
    bool openLink(const QUrl& link) override {
        links << link;
        return true;
    }
};

// The customers fixture with a window to show screens and dialogs in, and the share targets recorded.
class CustomersUiTest : public CustomersTest {
protected:
    ScopedReduceMotion still{true};
    std::shared_ptr<RecordingShareTargets> shared = std::make_shared<RecordingShareTargets>();
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        CustomersTest::SetUp();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync), textShareTargetsProvider.overrideWithValue(shared)});
        membership();
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->resize(420, 900);
        window->show();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Reads the screens started go on to the database with their answers: all of it lands first.
        settle(*db, {.network = client.get()});
        CustomersTest::TearDown();
    }

    template <typename W> W* show(W* screen) {
        window->layout()->addWidget(screen);
        return screen;
    }

    // The soft dialogs open over the window, newest last.
    QList<SoftDialog*> dialogs() const {
        QList<SoftDialog*> open;
        for (SoftDialog* dialog : window->findChildren<SoftDialog*>(Qt::FindDirectChildrenOnly))
            if (!dialog->isClosing())
                open << dialog;
        return open;
    }
    template <typename T> T* dialogContent() const {
        for (SoftDialog* dialog : dialogs())
            if (auto* content = dialog->findChild<T*>())
                return content;
        return nullptr;
    }
    // Presses a button of the confirmation on top ("confirm" or "decline").
    bool answer(const char* button) {
        QPushButton* pressed = nullptr;
        if (!runUntil([&] {
                const QList<SoftDialog*> open = dialogs();
                pressed =
                    open.isEmpty() ? nullptr : open.back()->findChild<QPushButton*>(QLatin1String(button));
                return pressed != nullptr;
            }))
            return false;
        QTest::mouseClick(pressed, Qt::LeftButton);
        return true;
    }
    // The message bar shown now over the window, or null.
    MessageBar* bar() const {
        MessageBarManager* bars = MessageBarManager::forContext(window.get());
        return bars ? bars->current() : nullptr;
    }
    bool barSays(const QString& text) {
        return settleUntil([&] { return bar() && bar()->text() == text; });
    }
    static void click(QWidget* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }
};

} // namespace verallo::test
