/*
 * Keeps the printer choices in the database under one key each and serves them through a provider.
 * savePrinter writes just the given fields and then invalidates the provider, so the next read
 * builds a fresh PrinterSettings from the stored values.
 */
#include "features/printing/data/printer_settings.h"

#include "core/database/app_database.h"
#include "core/providers.h"

namespace verallo {

namespace {

const QString kDefaultPaper = QStringLiteral("58");

// An empty value means "not given" and writes nothing, so the stored one stays.
template <typename T>
QCoro::Task<> store(AppDatabase& database, const SettingKey<T>& key, const std::optional<T>& value) {
    if (value)
        co_await key.write(database, *value);
}

} // namespace

const SettingKey<std::optional<QString>> PrinterKeys::kind{QStringLiteral("printer.kind")};
const SettingKey<std::optional<QString>> PrinterKeys::mac{QStringLiteral("printer.mac")};
const SettingKey<std::optional<QString>> PrinterKeys::name{QStringLiteral("printer.name")};
const SettingKey<std::optional<QString>> PrinterKeys::paper{QStringLiteral("printer.paper")};
const SettingKey<bool> PrinterKeys::autoPrint{QStringLiteral("printer.auto"), false};

QCoro::Task<PrinterSettings> PrinterSettings::read(AppDatabase& database) {
    PrinterSettings settings;
    settings.kind = co_await PrinterKeys::kind.read(database);
    settings.mac = co_await PrinterKeys::mac.read(database);
    settings.name = co_await PrinterKeys::name.read(database);
    // The key itself has no default, so a device that never chose a paper gets "58" here.
    settings.paper = (co_await PrinterKeys::paper.read(database)).value_or(kDefaultPaper);
    settings.autoPrint = co_await PrinterKeys::autoPrint.read(database);
    co_return settings;
}

const FutureProvider<PrinterSettings> printerSettingsProvider{
    "printerSettings", [](Ref& ref) -> QCoro::Task<PrinterSettings> {
        const auto database = ref.watch(databaseProvider);
        co_return co_await PrinterSettings::read(*database);
    }};

QCoro::Task<> savePrinter(ProviderContainer& container, PrinterChange change) {
    const auto database = container.read(databaseProvider);
    // The text keys hold an optional themselves, so store needs a second layer around it. Wrapping
    // an empty text directly would give a present value that holds none, and store would write
    // that over the setting. A field left out therefore becomes an empty outer layer, which also
    // means that this function cannot clear a stored text back to none.
    const auto given = [](const std::optional<QString>& text) {
        return text ? std::optional<std::optional<QString>>(text) : std::nullopt;
    };
    co_await store(*database, PrinterKeys::kind, given(change.kind));
    co_await store(*database, PrinterKeys::mac, given(change.mac));
    co_await store(*database, PrinterKeys::name, given(change.name));
    co_await store(*database, PrinterKeys::paper, given(change.paper));
    co_await store(*database, PrinterKeys::autoPrint, change.autoPrint);
    // Comes after the last write, so that the new read sees all the changes.
    container.invalidate(printerSettingsProvider);
}

} // namespace verallo
