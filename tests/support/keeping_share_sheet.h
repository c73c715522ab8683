#pragma once

#include "core/notifications/share_file.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace verallo::test {

// A share sheet that keeps what it was handed, the file's bytes read while the file is there.
class KeepingShareSheet : public ShareSheet {
public:
    struct Shared {
        QString path;
        QString mime;
        QString subject;
        QByteArray bytes;
    };
    QList<Shared> shared;

    QCoro::Task<> share(QString filePath, QString mimeType, QString subject) override {
        QFile file(filePath);
        file.open(QIODevice::ReadOnly);
        shared.append({filePath, mimeType, subject, file.readAll()});
        co_return;
    }
};

} // namespace verallo::test
