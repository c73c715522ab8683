#pragma once

#include "features/products/data/product.h"

#include <QList>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace verallo::bench {

// A made-up shop of `count` products with Spanish names (accents and ñ included), a barcode on every third,
// nine categories, stock from 0 to 22 against a minimum of 3, and one product in forty deactivated.
inline QList<Product> benchShop(int count) {
    const QStringList words{QStringLiteral("Azúcar"),   QStringLiteral("Piña"),   QStringLiteral("Café"),
                            QStringLiteral("Jabón"),    QStringLiteral("Aceite"), QStringLiteral("Frijoles"),
                            QStringLiteral("Limón"),    QStringLiteral("Arroz"),  QStringLiteral("Galletas"),
                            QStringLiteral("Refresco"), QStringLiteral("Maní"),   QStringLiteral("Ñame")};
    const QStringList sizes{QStringLiteral("500 g"), QStringLiteral("1 kg"), QStringLiteral("355 ml"),
                            QStringLiteral("1,5 L"), QStringLiteral("paquete")};
    QList<Product> products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        LocalProduct row;
        row.id = QStringLiteral("prod-%1").arg(i);
        row.name = words[i % words.size()] + QLatin1Char(' ') + words[(i / 7) % words.size()].toLower() +
                   QLatin1Char(' ') + sizes[i % sizes.size()] + QStringLiteral(" n.º %1").arg(i);
        if (i % 3 == 0)
            row.sku = QStringLiteral("7501%1").arg(i, 8, 10, QLatin1Char('0'));
        row.categoryId = QStringLiteral("cat-%1").arg(i % 9);
        row.priceCup = Decimal(50 + (i * 37) % 2000);
        row.stockQuantity = Decimal(i % 23);
        row.minStock = Decimal(3);
        row.isActive = i % 40 != 0;
        row.unit = QStringLiteral("unidad");
        products.append(Product(row, Decimal(0), {}));
    }
    return products;
}

// The middle of `values` (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The first and third quartiles of `values` (the middle half lies between them); zeros for none. A spread
// that a single slow round cannot widen.
inline std::pair<double, double> quartiles(std::vector<double> values) {
    if (values.empty())
        return {0, 0};
    std::sort(values.begin(), values.end());
    const auto at = [&values](double q) {
        const double pos = q * double(values.size() - 1);
        const size_t low = size_t(pos);
        const size_t high = std::min(low + 1, values.size() - 1);
        return values[low] + (values[high] - values[low]) * (pos - double(low));
    };
    return {at(0.25), at(0.75)};
}

// The largest of `values`; 0 for none.
inline double maxOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

namespace detail {

// What the counting VFS keeps for one file path.
struct SyncCounter {
    std::atomic<std::uint64_t> syncs{0};
    std::atomic<std::uint64_t> nanoseconds{0};
    std::atomic<std::uint64_t> bytesWritten{0};
};

// A file of the counting VFS: our header, then the lower VFS's own file object.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
    SyncCounter* counter;
};

inline sqlite3_vfs*& lowerVfs() {
    static sqlite3_vfs* lower = nullptr;
    return lower;
}

inline std::mutex& syncsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Disk syncs by file path; map nodes never move, so a file keeps a pointer to its counter.
inline std::map<std::string, SyncCounter>& syncsByPath() {
    static std::map<std::string, SyncCounter> counts;
    return counts;
}

inline sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<CountedFile*>(f)->real;
}

inline const sqlite3_io_methods* countingMethods() {
    static const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), buf, n, at);
        },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            reinterpret_cast<CountedFile*>(f)->counter->bytesWritten.fetch_add(std::uint64_t(n),
                                                                               std::memory_order_relaxed);
            return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) {
            SyncCounter* counter = reinterpret_cast<CountedFile*>(f)->counter;
            const auto start = std::chrono::steady_clock::now();
            const int rc = real(f)->pMethods->xSync(real(f), flags);
            const auto spent = std::chrono::steady_clock::now() - start;
            counter->syncs.fetch_add(1, std::memory_order_relaxed);
            counter->nanoseconds.fetch_add(
                std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()),
                std::memory_order_relaxed);
            return rc;
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
        [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
        [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
        [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
        [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        },
        [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), at, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), at, p);
        },
    };
    return &methods;
}

inline int countingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    sqlite3_vfs* lower = lowerVfs();
    const int rc = lower->xOpen(lower, name, counted->real, flags, outFlags);
    if (!counted->real->pMethods) {
        counted->base.pMethods = nullptr;
        return rc;
    }
    {
        const std::lock_guard lock(syncsMutex());
        counted->counter = &syncsByPath()[name ? name : ""];
    }
    counted->base.pMethods = countingMethods();
    return rc;
}

} // namespace detail

// Makes every SQLite file opened afterwards, on any thread, count the disk syncs (fsync) SQLite asks for and
// the time they take, measured on the thread that waits for them: a VFS of our own, registered as the
// default, that forwards everything to the platform's. Call once, before any database is opened.
inline void countDiskSyncs() {
    static sqlite3_vfs counting = [] {
        sqlite3_initialize();
        sqlite3_vfs* lower = sqlite3_vfs_find(nullptr);
        detail::lowerVfs() = lower;
        sqlite3_vfs vfs = *lower;
        vfs.zName = "verallo-counting";
        vfs.szOsFile = int(sizeof(detail::CountedFile)) + lower->szOsFile;
        vfs.xOpen = detail::countingOpen;
        vfs.pNext = nullptr;
        return vfs;
    }();
    sqlite3_vfs_register(&counting, 1);
}

// Disk syncs, the milliseconds spent waiting for them and the bytes written before them.
struct DiskSyncs {
    std::uint64_t count = 0;
    double ms = 0;
    std::uint64_t bytes = 0;

    DiskSyncs operator-(const DiskSyncs& before) const {
        return {count - before.count, ms - before.ms, bytes - before.bytes};
    }
    DiskSyncs& operator+=(const DiskSyncs& more) {
        count += more.count;
        ms += more.ms;
        bytes += more.bytes;
        return *this;
    }
};

// The disk syncs so far of the database at `path` and its journal files (the paths that start with it).
inline DiskSyncs diskSyncs(const std::string& path) {
    const std::lock_guard lock(detail::syncsMutex());
    DiskSyncs total;
    for (const auto& [name, counter] : detail::syncsByPath()) {
        if (name.compare(0, path.size(), path) == 0) {
            total.count += counter.syncs.load(std::memory_order_relaxed);
            total.ms += double(counter.nanoseconds.load(std::memory_order_relaxed)) / 1e6;
            total.bytes += counter.bytesWritten.load(std::memory_order_relaxed);
        }
    }
    return total;
}

// The settings that decide what a write costs.
inline std::vector<std::string> fileSettingNames() {
    return {"journal_mode", "synchronous", "page_size", "cache_size",   "wal_autocheckpoint",
            "locking_mode", "temp_store",  "mmap_size", "foreign_keys", "auto_vacuum"};
}

// The settings as one line ("journal_mode=wal synchronous=2 ..."), each read through `pragma` (which runs
// "PRAGMA <name>" on a connection and gives its one value as text). Two sides compared by a bench must give
// the same line.
inline std::string fileSettings(const std::function<std::string(const std::string&)>& pragma) {
    std::string line;
    for (const std::string& name : fileSettingNames()) {
        if (!line.empty())
            line += ' ';
        line += name + '=' + pragma(name);
    }
    return line;
}

// `pragma` for fileSettings() over a plain sqlite3 connection.
inline std::string plainPragma(sqlite3* db, const std::string& name) {
    sqlite3_stmt* statement = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return value;
}

} // namespace verallo::bench
