#pragma once

#include <QByteArray>
#include <QString>

namespace verallo {

// An HTTP answer as the backend client hands it on: whatever its status, with the whole body.
struct HttpAnswer {
    int status = 0;
    QString reasonPhrase;
    QByteArray body;
};

} // namespace verallo
