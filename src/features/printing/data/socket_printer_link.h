#pragma once

#include "core/async/shared_future.h"
#include "core/time/clock.h"
#include "features/printing/data/printer_link.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>

namespace verallo {

// The connection, the write and the close that the socket links share. `Socket` is a QIODevice with the
// signals connected(), disconnected() and errorOccurred(...): QTcpSocket or QBluetoothSocket.
template <typename Socket> class SocketPrinterLink : public PrinterLink {
public:
    // How long the printer may take to accept a whole ticket.
    static constexpr Millis kWriteLimit{20000};

    ~SocketPrinterLink() override {
        m_attempt.complete(false);
        if (Socket* socket = m_socket.data()) {
            socket->abort();
            socket->deleteLater();
        }
    }

    QCoro::Task<bool> connectTo(QString address) override {
        closeSocket();
        auto* socket = makeSocket();
        m_socket = socket;
        m_attempt = Promise<bool>();
        Promise<bool> attempt = m_attempt;
        QObject::connect(socket, &Socket::connected, socket, [attempt]() mutable { attempt.complete(true); });
        QObject::connect(socket, &Socket::errorOccurred, socket,
                         [attempt]() mutable { attempt.complete(false); });
        QObject::connect(socket, &Socket::disconnected, socket,
                         [attempt]() mutable { attempt.complete(false); });
        if (!startConnecting(*socket, address))
            attempt.complete(false);
        co_return co_await attempt.future();
    }

    QCoro::Task<bool> write(QByteArray bytes) override {
        QPointer<Socket> socket = m_socket;
        if (!socket || !isConnected())
            co_return false;
        if (bytes.isEmpty())
            co_return true;
        Promise<bool> flushed;
        QObject scope; // the connections below end with this write
        QObject::connect(socket, &QIODevice::bytesWritten, &scope, [socket, flushed]() mutable {
            if (socket && socket->bytesToWrite() == 0)
                flushed.complete(true);
        });
        QObject::connect(socket, &Socket::errorOccurred, &scope,
                         [flushed]() mutable { flushed.complete(false); });
        QObject::connect(socket, &Socket::disconnected, &scope,
                         [flushed]() mutable { flushed.complete(false); });
        QObject::connect(socket, &QObject::destroyed, &scope,
                         [flushed]() mutable { flushed.complete(false); });
        if (socket->write(bytes) != bytes.size())
            co_return false;
        CancelHandle limit =
            appClock().singleShot(kWriteLimit, [flushed]() mutable { flushed.complete(false); });
        co_return co_await flushed.future();
    }

    QCoro::Task<> disconnect() override {
        closeSocket();
        co_return;
    }

protected:
    // A new socket, not yet connecting.
    virtual Socket* makeSocket() = 0;
    // Starts connecting to `address`; false when the address cannot be one.
    virtual bool startConnecting(Socket& socket, const QString& address) = 0;
    // Closes politely: what was written still goes out.
    virtual void startClosing(Socket& socket) = 0;

private:
    bool isConnected() const {
        return m_attempt.isSettled() && !m_attempt.future().hasError() && m_attempt.future().result();
    }

    void closeSocket() {
        const bool wasConnected = isConnected();
        // A connection attempt still waiting ends here as refused.
        m_attempt.complete(false);
        Socket* socket = m_socket.data();
        m_socket.clear();
        if (!socket)
            return;
        if (wasConnected)
            startClosing(*socket);
        else
            socket->abort();
        socket->deleteLater();
    }

    QPointer<Socket> m_socket;
    Promise<bool> m_attempt;
};

} // namespace verallo
