#pragma once

#include "app/notifications/save_file_dialog.h"

#include <QStringList>

namespace verallo::test {

// The save dialog's answer, set by the test, and the names it was opened with.
class AnsweringSaveDialog : public SaveFileDialog {
public:
    std::optional<QString> answer;
    QStringList offered;

    std::optional<QString> choose(QWidget*, const QString& suggestedName) override {
        offered << suggestedName;
        return answer;
    }
};

} // namespace verallo::test
