#pragma once

#include "app/notifications/text_share_sheet.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace verallo::test {

// Where shared texts and opened links went, instead of the clipboard, a file and the desktop's handler.
class RecordingShareTargets : public TextShareTargets {
public:
    QStringList copied;
    std::optional<QString> file;
    // Whether something takes the links.
    bool opens = true;
    QList<QUrl> links;

    void copy(const QString& text) override { copied << text; }
    std::optional<QString> chooseFile(QWidget*, const QString&) override { return file; }
    bool openLink(const QUrl& link) override {
        links << link;
        return opens;
    }
};

} // namespace verallo::test
