#pragma once

#include "app/messages/message_bar.h"
#include "app/ui/soft_dialog.h"
#include "support/event_loop.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace verallo::test {

// The soft dialog open over `window` (the newest that is not closing), once it is there; null when none came.
inline SoftDialog* openDialogOn(QWidget* window) {
    SoftDialog* found = nullptr;
    runUntil([&] {
        for (SoftDialog* candidate : window->findChildren<SoftDialog*>())
            if (!candidate->isClosing())
                found = candidate;
        return found != nullptr;
    });
    return found;
}

// Clicks the button named `button` in `dialog`.
inline void pressIn(SoftDialog* dialog, const char* button) {
    ASSERT_NE(dialog, nullptr);
    auto* found = dialog->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
}

// The text of the message bar shown on `window`; empty when none is.
inline QString messageOn(QWidget* window) {
    MessageBarManager* bars = MessageBarManager::forContext(window);
    return bars && bars->current() ? bars->current()->text() : QString();
}

} // namespace verallo::test
