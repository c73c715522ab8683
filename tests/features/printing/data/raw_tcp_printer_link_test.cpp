/*
 * Tests the network printer link against a real TCP server on the loopback that gathers the bytes
 * it receives. Each print follows the order connectTo, write, disconnect, and the tests wait for
 * the server to see the connection close before comparing the bytes. The last test covers
 * addresses that can't be connected to.
 */
#include "features/printing/data/raw_tcp_printer_link.h"

#include "support/event_loop.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// A printer emulator on the loopback: it keeps what it is sent until the connection closes.
class RawPrinter : public QObject {
public:
    RawPrinter() {
        // With no port given the system picks a free one, which endpoint() reports, so tests
        // running side by side don't compete for a fixed port.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            ++connections;
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { received += peer->readAll(); });
            connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                // Bytes may still be buffered when the peer closes. They are read before closed is
                // raised, so a test that waits for closed finds received complete.
                received += peer->readAll();
                ++closed;
                // The socket is still emitting this signal, so it is deleted later from the event
                // loop instead of at once.
                peer->deleteLater();
            });
        });
    }
    QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    QByteArray received;
    int connections = 0;
    int closed = 0;

private:
    QTcpServer m_server;
};

} // namespace

TEST(RawTcpPrinterLink, SendsTheWholeTicketOverOneConnectionAndClosesIt) {
    RawPrinter printer;
    RawTcpPrinterLink link(printer.endpoint());
    EXPECT_TRUE(await(link.isPermissionGranted()));
    EXPECT_TRUE(await(link.isOn()));
    EXPECT_EQ(await(link.pairedDevices()),
              (QList<PrinterDevice>{{QStringLiteral("Impresora de red"), printer.endpoint()}}));

    QByteArray ticket(256 * 1024, '\0');
    // The pattern repeats every 251 bytes, which doesn't line up with power-of-two blocks: byte
    // 65536 holds 25, not 0. A lost or swapped block therefore shows in the comparison.
    for (qsizetype i = 0; i < ticket.size(); ++i)
        ticket[i] = char(i % 251);
    ASSERT_TRUE(await(link.connectTo(printer.endpoint())));
    EXPECT_TRUE(await(link.write(ticket)));
    await(link.disconnect());
    ASSERT_TRUE(runUntil([&] { return printer.closed == 1; }));
    EXPECT_EQ(printer.connections, 1);
    EXPECT_EQ(printer.received, ticket);
}

TEST(RawTcpPrinterLink, EachPrintOpensItsOwnConnection) {
    RawPrinter printer;
    RawTcpPrinterLink link(printer.endpoint());
    for (const char* ticket : {"uno\n", "dos\n"}) {
        ASSERT_TRUE(await(link.connectTo(printer.endpoint())));
        EXPECT_TRUE(await(link.write(ticket)));
        await(link.disconnect());
    }
    ASSERT_TRUE(runUntil([&] { return printer.closed == 2; }));
    EXPECT_EQ(printer.received, QByteArray("uno\ndos\n"));
}

TEST(RawTcpPrinterLink, AnAddressThatIsNoPrinterRefusesTheConnection) {
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago and on which
    // nothing answers.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    RawTcpPrinterLink link(nobody);
    // After the refused port come malformed addresses: no port, port 0, a port above 65535 and no
    // host. Each must give false instead of throwing, and write and disconnect must cope with
    // having no connection.
    for (const QString& address : {nobody, QStringLiteral("impresora"), QStringLiteral("127.0.0.1:0"),
                                   QStringLiteral("127.0.0.1:70000"), QStringLiteral(":9100")}) {
        EXPECT_FALSE(await(link.connectTo(address))) << address.toStdString();
        EXPECT_FALSE(await(link.write("x"))) << address.toStdString();
        await(link.disconnect());
    }
}
