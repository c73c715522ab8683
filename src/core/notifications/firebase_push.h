#pragma once

#include "core/async/cancel_handle.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace verallo {

using PushData = QMap<QString, QString>;

// A message that arrived while the application is in the foreground.
struct PushMessage {
    std::optional<QString> title;
    std::optional<QString> body;
    PushData data; // every value already turned into text
};

// The push-messaging client. Every operation may throw.
class FirebasePush {
public:
    virtual ~FirebasePush() = default;

    // The client for the running platform (on the desktop: one that never becomes usable).
    static std::unique_ptr<FirebasePush> create();

    // Whether messaging is usable here.
    virtual QCoro::Task<bool> init() = 0;
    // The device token; nothing when the client has none yet.
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    virtual QCoro::Task<> subscribe(QString topic) = 0;
    virtual QCoro::Task<> unsubscribe(QString topic) = 0;

    virtual CancelHandle onTokenRefresh(std::function<void(const QString& token)> listener) = 0;
    virtual CancelHandle onMessage(std::function<void(const PushMessage& message)> listener) = 0;
    // The data of a message the user opened while the application was running.
    virtual CancelHandle onMessageOpened(std::function<void(const PushData& data)> listener) = 0;
    // The data of the message that launched the application, if one did.
    virtual QCoro::Task<std::optional<PushData>> initialData() = 0;
};

} // namespace verallo
