#pragma once

#include "core/backend/http_status.h"

#include <QByteArray>
#include <QString>

namespace verallo {

// An HTTP answer as the backend client hands it on: whatever its status, with the whole body.
struct HttpAnswer {
    HttpStatus status;
    QString reasonPhrase;
    QByteArray body;
};

} // namespace verallo
