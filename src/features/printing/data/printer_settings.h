#pragma once

#include "core/database/setting_key.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

class AppDatabase;

// The printing keys belong to the device, not to a business or a user.
struct PrinterKeys {
    // "bluetooth", "system" or "integrated"; none until the user chooses.
    static const SettingKey<std::optional<QString>> kind;
    // The chosen Bluetooth printer's address and display name.
    static const SettingKey<std::optional<QString>> mac;
    static const SettingKey<std::optional<QString>> name;
    // "58", "80" or "a4"; "58" when nothing is stored.
    static const SettingKey<std::optional<QString>> paper;
    // Stored "1" or "0"; anything but "1" reads as off.
    static const SettingKey<bool> autoPrint;
};

// Where and how this device prints receipts.
struct PrinterSettings {
    static inline const QString kBluetooth = QStringLiteral("bluetooth");
    static inline const QString kSystem = QStringLiteral("system");
    static inline const QString kIntegrated = QStringLiteral("integrated");

    std::optional<QString> kind;
    std::optional<QString> mac;
    std::optional<QString> name;
    QString paper = QStringLiteral("58");
    // Print by itself after each sale.
    bool autoPrint = false;

    // Reads the five keys one after the other.
    static QCoro::Task<PrinterSettings> read(AppDatabase& database);

    bool operator==(const PrinterSettings&) const = default;
};

// The settings to change; what is not given keeps its stored value.
struct PrinterChange {
    std::optional<QString> kind;
    std::optional<QString> mac;
    std::optional<QString> name;
    std::optional<QString> paper;
    std::optional<bool> autoPrint;
};

// The settings as stored now; read again after savePrinter.
extern const FutureProvider<PrinterSettings> printerSettingsProvider;

// Writes the given settings in the order kind, address, name, paper, auto, then has printerSettingsProvider
// read them again.
QCoro::Task<> savePrinter(ProviderContainer& container, PrinterChange change);

} // namespace verallo
