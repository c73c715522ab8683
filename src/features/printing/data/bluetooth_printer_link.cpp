/*
 * Supplies the Bluetooth side of the socket link: adapter state, the search for paired printers,
 * and how a socket is made, connected and closed. The search gathers devices from discovery
 * signals while the coroutine waits on a single promise.
 */
#include "features/printing/data/bluetooth_printer_link.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>

namespace verallo {

QCoro::Task<bool> BluetoothPrinterLink::isPermissionGranted() {
    co_return true;
}

QCoro::Task<bool> BluetoothPrinterLink::isOn() {
    QBluetoothLocalDevice local;
    co_return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QCoro::Task<QList<PrinterDevice>> BluetoothPrinterLink::pairedDevices() {
    QList<PrinterDevice> devices;
    QBluetoothLocalDevice local;
    // Declared after the list and the adapter that its slot refers to, so it is destroyed before
    // them.
    QBluetoothDeviceDiscoveryAgent agent;
    Promise<void> done;
    QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &agent,
                     [&devices, &local](const QBluetoothDeviceInfo& info) {
                         // Discovery also reports nearby devices that were never paired; these are
                         // left out.
                         if (local.pairingStatus(info.address()) == QBluetoothLocalDevice::Unpaired)
                             return;
                         const PrinterDevice device{info.name(), info.address().toString()};
                         // Discovery can report a device more than once. Equality covers name and
                         // address, so one address under two names gives two entries.
                         if (!devices.contains(device))
                             devices.append(device);
                     });
    for (auto signal : {&QBluetoothDeviceDiscoveryAgent::finished, &QBluetoothDeviceDiscoveryAgent::canceled})
        QObject::connect(&agent, signal, &agent, [done]() mutable { done.complete(); });
    // An error ends the search like a normal finish, and the devices found so far are still
    // returned.
    QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &agent,
                     [done]() mutable { done.complete(); });
    agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    // Finish, cancel, error and this limit complete the same promise, so the first of them ends
    // the wait.
    CancelHandle limit = appClock().singleShot(kSearchLimit, [done]() mutable { done.complete(); });
    co_await done.future();
    agent.stop();
    co_return devices;
}

QBluetoothSocket* BluetoothPrinterLink::makeSocket() {
    return new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol);
}

bool BluetoothPrinterLink::startConnecting(QBluetoothSocket& socket, const QString& address) {
    const QBluetoothAddress target(address);
    // Text that does not parse as an address gives a null one; false then reports that no attempt
    // was started.
    if (target.isNull())
        return false;
    socket.connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    return true;
}

void BluetoothPrinterLink::startClosing(QBluetoothSocket& socket) {
    socket.disconnectFromService();
}

} // namespace verallo
