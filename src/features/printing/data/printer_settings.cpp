#include "features/printing/data/printer_settings.h"

#include "core/database/app_database.h"
#include "core/providers.h"

namespace verallo {

namespace {

// An empty text is how the store clears a value.
std::optional<QString> decodeText(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

QString encodeText(const std::optional<QString>& value) {
    return value.value_or(QString());
}

QString decodePaper(const std::optional<QString>& stored) {
    return decodeText(stored).value_or(QStringLiteral("58"));
}

QString encodePaper(const QString& value) {
    return value;
}

bool decodeFlag(const std::optional<QString>& stored) {
    return stored == QStringLiteral("1");
}

QString encodeFlag(const bool& on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

template <typename T> QCoro::Task<T> load(AppDatabase& database, const SettingKey<T>& key) {
    co_return key.decode(co_await database.getValue(key.name));
}

template <typename T>
QCoro::Task<> store(AppDatabase& database, const SettingKey<T>& key, const std::optional<T>& value) {
    if (value)
        co_await database.setValue(key.name, key.encode(*value));
}

} // namespace

const SettingKey<std::optional<QString>> PrinterKeys::kind{QStringLiteral("printer.kind"), decodeText,
                                                           encodeText};
const SettingKey<std::optional<QString>> PrinterKeys::mac{QStringLiteral("printer.mac"), decodeText,
                                                          encodeText};
const SettingKey<std::optional<QString>> PrinterKeys::name{QStringLiteral("printer.name"), decodeText,
                                                           encodeText};
const SettingKey<QString> PrinterKeys::paper{QStringLiteral("printer.paper"), decodePaper, encodePaper};
const SettingKey<bool> PrinterKeys::autoPrint{QStringLiteral("printer.auto"), decodeFlag, encodeFlag};

QCoro::Task<PrinterSettings> PrinterSettings::read(AppDatabase& database) {
    PrinterSettings settings;
    settings.kind = co_await load(database, PrinterKeys::kind);
    settings.mac = co_await load(database, PrinterKeys::mac);
    settings.name = co_await load(database, PrinterKeys::name);
    settings.paper = co_await load(database, PrinterKeys::paper);
    settings.autoPrint = co_await load(database, PrinterKeys::autoPrint);
    co_return settings;
}

const FutureProvider<PrinterSettings> printerSettingsProvider{
    "printerSettings", [](Ref& ref) -> QCoro::Task<PrinterSettings> {
        const auto database = ref.watch(databaseProvider);
        co_return co_await PrinterSettings::read(*database);
    }};

QCoro::Task<> savePrinter(ProviderContainer& container, PrinterChange change) {
    const auto database = container.read(databaseProvider);
    const auto given = [](const std::optional<QString>& text) {
        return text ? std::optional<std::optional<QString>>(text) : std::nullopt;
    };
    co_await store(*database, PrinterKeys::kind, given(change.kind));
    co_await store(*database, PrinterKeys::mac, given(change.mac));
    co_await store(*database, PrinterKeys::name, given(change.name));
    co_await store(*database, PrinterKeys::paper, change.paper);
    co_await store(*database, PrinterKeys::autoPrint, change.autoPrint);
    container.invalidate(printerSettingsProvider);
}

} // namespace verallo
