#pragma once

#include "support/event_loop.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace verallo::test {

// Picks `text` in the list named `list` under `picker` the way a user does: the list opens, the choice is
// selected and confirmed with Return.
inline void pick(QWidget* picker, const char* list, const QString& text) {
    auto* box = picker->findChild<QComboBox*>(QString::fromLatin1(list));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(runUntil([&] { return box->isVisibleTo(picker) && box->findText(text) >= 0; }));
    box->showPopup();
    box->view()->setCurrentIndex(box->model()->index(box->findText(text), box->modelColumn()));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

} // namespace verallo::test
