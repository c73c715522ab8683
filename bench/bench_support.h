#pragma once

#include "features/products/data/product.h"

#include <QList>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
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

// The largest of `values`; 0 for none.
inline double maxOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

namespace detail {

// A file of the counting VFS: our header, then the lower VFS's own file object.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::atomic<std::uint64_t>* syncs;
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
inline std::map<std::string, std::atomic<std::uint64_t>>& syncsByPath() {
    static std::map<std::string, std::atomic<std::uint64_t>> counts;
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
            return real(f)->pMethods->xWrite(real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
        [](sqlite3_file* f, int flags) {
            reinterpret_cast<CountedFile*>(f)->syncs->fetch_add(1, std::memory_order_relaxed);
            return real(f)->pMethods->xSync(real(f), flags);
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
        counted->syncs = &syncsByPath()[name ? name : ""];
    }
    counted->base.pMethods = countingMethods();
    return rc;
}

} // namespace detail

// Makes every SQLite file opened afterwards, on any thread, count the disk syncs (fsync) SQLite asks for:
// a VFS of our own, registered as the default, that forwards everything to the platform's. Call once, before
// any database is opened.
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

// The disk syncs so far of the database at `path` and its journal files (the paths that start with it).
inline std::uint64_t diskSyncs(const std::string& path) {
    const std::lock_guard lock(detail::syncsMutex());
    std::uint64_t total = 0;
    for (const auto& [name, count] : detail::syncsByPath()) {
        if (name.compare(0, path.size(), path) == 0)
            total += count.load(std::memory_order_relaxed);
    }
    return total;
}

} // namespace verallo::bench
