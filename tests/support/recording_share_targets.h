#pragma once

#include "app/notifications/text_share_sheet.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace verallo::test {

// Where shared texts went, instead of the clipboard, a file and the browser.
class RecordingShareTargets : public TextShareTargets {
public:
    QStringList copied;
    std::optional<QString> file;
    QList<QUrl> links;
    // What openLink answers: whether something took the link.
    bool opens = true;

    void copy(const QString& text) override { copied << text; }
    std::optional<QString> chooseFile(QWidget*, const QString&) override { return file; }
    bool openLink(const QUrl& link) override {
        links << link;
        return opens;
    }
};

} // namespace verallo::test
