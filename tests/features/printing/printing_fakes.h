#pragma once

#include "core/async/shared_future.h"
#include "features/printing/data/printer_channel.h"
#include "features/printing/data/printer_link.h"
#include "features/printing/data/system_print_dialog.h"

#include <QStringList>

#include <stdexcept>

namespace verallo::test {

// Two paired printers, one of them without a name.
inline const PrinterDevice kMtp{QStringLiteral("MTP-II"), QStringLiteral("00:11:22:33:44:55")};
inline const PrinterDevice kNameless{QString(), QStringLiteral("AA:BB:CC:DD:EE:FF")};

// A ticket printer link that does what the test says and writes down every call.
class FakePrinterLink : public PrinterLink {
public:
    enum class Connect { Accept, Refuse, Hang, Throw };

    bool permission = true;
    bool on = true;
    Connect connect = Connect::Accept;
    bool writeAccepted = true;
    bool writeThrows = false;
    bool disconnectThrows = false;
    QList<PrinterDevice> devices;
    // While set, a search waits until the test releases it.
    bool holdSearch = false;
    bool searchThrows = false;
    // While set, an accepted connection waits until the test releases it.
    bool holdConnect = false;

    QStringList calls;
    QList<QByteArray> written;

    QCoro::Task<bool> isPermissionGranted() override {
        calls << QStringLiteral("permission");
        co_return permission;
    }
    QCoro::Task<bool> isOn() override {
        calls << QStringLiteral("on");
        co_return on;
    }
    QCoro::Task<QList<PrinterDevice>> pairedDevices() override {
        calls << QStringLiteral("paired");
        if (holdSearch) {
            m_search = Promise<void>();
            co_await m_search.future();
        }
        if (searchThrows)
            throw std::runtime_error("the radio's service went away");
        co_return QList<PrinterDevice>(devices);
    }
    QCoro::Task<bool> connectTo(QString address) override {
        calls << QStringLiteral("connect ") + address;
        // Like a real printer, one connection at a time: a second one is refused until the first closes.
        if (m_linked)
            co_return false;
        m_linked = true;
        switch (connect) {
        case Connect::Accept:
            if (holdConnect) {
                m_connectHeld = Promise<void>();
                co_await m_connectHeld.future();
            }
            co_return true;
        case Connect::Refuse:
            co_return false;
        case Connect::Throw:
            throw std::runtime_error("link broke while connecting");
        case Connect::Hang:
            break;
        }
        m_attempt = Promise<bool>();
        co_return co_await m_attempt.future();
    }
    QCoro::Task<bool> write(QByteArray bytes) override {
        calls << QStringLiteral("write");
        if (writeThrows)
            throw std::runtime_error("link broke while writing");
        written << bytes;
        co_return writeAccepted;
    }
    QCoro::Task<> disconnect() override {
        calls << QStringLiteral("disconnect");
        m_linked = false;
        // Like a real link, closing ends an attempt that still waits.
        m_attempt.complete(false);
        if (disconnectThrows)
            throw std::runtime_error("link broke while closing");
        co_return;
    }

    bool searchWaiting() const { return holdSearch && !m_search.isSettled(); }
    void releaseSearch() { m_search.complete(); }
    bool connectWaiting() const { return holdConnect && m_linked && !m_connectHeld.isSettled(); }
    void releaseConnect() { m_connectHeld.complete(); }

private:
    Promise<bool> m_attempt;
    Promise<void> m_search;
    Promise<void> m_connectHeld;
    bool m_linked = false;
};

// A print dialog that keeps every job instead of showing itself.
class RecordingPrintDialog : public SystemPrintDialog {
public:
    struct Job {
        QString name;
        QByteArray pdf;
    };
    bool fail = false;
    QList<Job> jobs;

    QCoro::Task<> print(QString jobName, PrintDocument document) override {
        if (fail)
            throw std::runtime_error("no printer installed");
        jobs.append({jobName, document.pdf});
        co_return;
    }
};

// A built-in printer's channel that keeps every call, or fails as the native side would.
class RecordingPrinterChannel : public PrinterChannel {
public:
    std::optional<QString> nativeFailure;
    QList<QVariantMap> calls;

    QCoro::Task<> invoke(QString method, QVariantMap arguments) override {
        arguments.insert(QStringLiteral("method"), method);
        calls.append(arguments);
        if (nativeFailure)
            throw PlatformChannelError(QStringLiteral("PRINT_ERROR"), *nativeFailure);
        co_return;
    }
};

} // namespace verallo::test
