#pragma once

#include "app/messages/message_bar.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace verallo::test {

// A test fixture `Base` with a shown window to put screens and dialogs in, without motion.
template <typename Base> class WithWindow : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(480, 800);
        window->show();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Base::TearDown();
    }

    // The soft dialog open over the window, once it is there.
    SoftDialog* dialog() {
        SoftDialog* found = nullptr;
        runUntil([&] {
            for (SoftDialog* candidate : window->findChildren<SoftDialog*>())
                if (!candidate->isClosing())
                    found = candidate;
            return found != nullptr;
        });
        return found;
    }

    void press(SoftDialog* open, const char* button) {
        ASSERT_NE(open, nullptr);
        auto* found = open->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // The text of the message bar on the window; empty when none is shown.
    QString message() {
        MessageBarManager* bars = MessageBarManager::forContext(window.get());
        return bars && bars->current() ? bars->current()->text() : QString();
    }

    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> window;
};

} // namespace verallo::test
