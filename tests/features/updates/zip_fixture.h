#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace verallo::test {

// One entry of a test archive, written under its name exactly as given (libzip does not clean names).
struct ZipEntry {
    std::string name;
    QByteArray bytes = "x";
    // A Unix symbolic link whose target is `bytes`.
    bool link = false;
};

// Writes the archive to `path`.
inline void writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const ZipEntry& entry : entries) {
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        zip_int64_t index = -1;
        if (folder) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip reads the buffer when the archive is closed: it keeps its own copy.
            void* copy = malloc(size_t(entry.bytes.size()));
            memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
            zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) {
            ADD_FAILURE() << entry.name << ": " << zip_strerror(archive);
            zip_discard(archive);
            return;
        }
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

inline QByteArray zipBytes(const QString& path, const std::vector<ZipEntry>& entries) {
    writeZip(path, entries);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A complete install folder inside one top folder, as the maker publishes it.
inline std::vector<ZipEntry> installInTopFolder(const QByteArray& program = "MZ new build") {
    return {{"Verallo/"}, {"Verallo/verallo.exe", program}, {"Verallo/data/app.so", "engine"}};
}

} // namespace verallo::test
