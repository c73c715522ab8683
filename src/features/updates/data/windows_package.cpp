/*
 * Checks a zip archive holding a program folder and unpacks it into a new folder. Both public
 * entry points open the archive, read and check the whole entry list, and look for the program in
 * it; only then does `unpackPackage` create the folder and write entry by entry. It repeats the
 * checks on its own opening of the file, so it does not depend on an earlier `checkPackage`.
 * Failures raise `PackageError` and end the work at once. `findPayload` later answers on disk the
 * question `payloadIn` answers from the entry list.
 */
#include "features/updates/data/windows_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace verallo {

namespace {

const QString kProgram = QStringLiteral("verallo.exe");
// Windows marks links and junctions with this attribute; an archive made there may carry it.
constexpr zip_uint32_t kReparsePoint = 0x400;

struct Entry {
    // Position in the archive; `unpackEntry` opens the data by it, so no second lookup by name is
    // needed.
    zip_uint64_t index = 0;
    QString name;
    bool folder = false;
};

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

Archive openArchive(const QString& zipPath) {
    int error = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive whose headers
    // disagree fails here and not halfway through unpacking.
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        // The text belongs to `why`, so it is copied before `zip_error_fini` releases it.
        const QString text = QString::fromUtf8(zip_error_strerror(&why));
        zip_error_fini(&why);
        throw PackageError(QStringLiteral("the package is not a readable archive: ") + text);
    }
    // `zip_discard` closes the archive without writing anything back, which suits a read-only
    // opening.
    return Archive(archive, zip_discard);
}

// Windows reserves these names whatever extension follows, so only the part before the first dot
// counts: "nul.txt" gives "nul", and "com1 .log" gives "com1" once trimmed.
bool isDeviceName(const QString& segment) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(segment.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

// Every entry, checked; raises on the first that could reach outside the folder or is not a plain one.
std::vector<Entry> readEntries(zip_t* archive, const PackageLimits& limits) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        throw PackageError(QStringLiteral("the package's entries cannot be read"));
    if (count > limits.maxEntries)
        throw PackageError(
            QStringLiteral("the package has %1 entries, more than %2").arg(count).arg(limits.maxEntries));
    std::vector<Entry> entries;
    QSet<QString> seen;
    qint64 declared = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            throw PackageError(QStringLiteral("an entry of the package cannot be read"));
        const QString name = QString::fromUtf8(stat.name);
        if (!isSafeEntryName(name))
            throw PackageError(QStringLiteral("the package holds an unsafe entry name"));
        // Windows folds case: two names that differ only there would land on one file.
        if (seen.contains(name.toLower()))
            throw PackageError(QStringLiteral("the package holds one name twice"));
        seen.insert(name.toLower());
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) != 0)
            throw PackageError(QStringLiteral("an entry's attributes cannot be read"));
        // Archives made on Unix keep the file mode in the upper 16 bits. With attributes
        // 0xA1FF0000 the mode is 0xA1FF, whose type bits 0xA000 mean a symbolic link.
        const bool unixLink = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        if (unixLink || (attributes & kReparsePoint))
            throw PackageError(QStringLiteral("the package holds a link"));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            throw PackageError(QStringLiteral("the package holds an encrypted entry"));
        if (stat.valid & ZIP_STAT_SIZE) {
            // The declared size is an unsigned 64-bit number and can be absurdly large. Capping
            // each one at the limit plus one still trips the check below, yet keeps the sum from
            // overflowing: `declared` is within the limit before each addition, so it ends at no
            // more than twice the limit plus one.
            declared += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limits.maxTotalBytes) + 1));
            if (declared > limits.maxTotalBytes)
                throw PackageError(
                    QStringLiteral("the package unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
        }
        entries.push_back(Entry{i, name, name.endsWith(QLatin1Char('/'))});
    }
    return entries;
}

// "app/verallo.exe" with "app/lib/x.dll" has the single top "app" and gives "app/". Adding
// "docs/a.txt" makes two tops and raises, while a loose "readme.txt" at the root adds none and
// changes nothing.
QString payloadIn(const std::vector<Entry>& entries) {
    std::set<QString> tops;
    std::set<QString> files;
    for (const Entry& entry : entries) {
        const int slash = entry.name.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            tops.insert(entry.name.left(slash));
        if (!entry.folder)
            files.insert(entry.name);
    }
    if (files.count(kProgram))
        return QString();
    if (tops.size() == 1 && files.count(*tops.begin() + QLatin1Char('/') + kProgram))
        return *tops.begin() + QLatin1Char('/');
    throw PackageError(QStringLiteral("the package holds no program folder"));
}

// `written` runs on across all entries of one unpacking, so the byte limit holds for the whole
// package and not for each file.
void unpackEntry(zip_t* archive, const Entry& entry, const QDir& into, qint64& written,
                 const PackageLimits& limits) {
    if (entry.folder) {
        if (!into.mkpath(entry.name))
            throw PackageError(QStringLiteral("a folder of the package cannot be made"));
        return;
    }
    const QString path = into.filePath(entry.name);
    // An archive need not list its folders, so a file's parents are made here. For a file at the
    // root the path is ".", which already exists.
    if (!into.mkpath(QFileInfo(entry.name).path()))
        throw PackageError(QStringLiteral("a folder of the package cannot be made"));
    QFile out(path);
    // Never over something that is already there, a link included.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw PackageError(QStringLiteral("a file of the package cannot be written: ") + out.errorString());
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(archive, entry.index, 0),
                                                                zip_fclose);
    if (!in)
        throw PackageError(QStringLiteral("an entry of the package cannot be opened"));
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
        // libzip compares the checksum when it reaches the end of an entry, so reading on until 0
        // is what brings a damaged entry to light.
        if (got < 0)
            throw PackageError(QStringLiteral("an entry of the package is damaged"));
        if (got == 0)
            break;
        // Counted before the write, so the block that would pass the limit does not reach the
        // disk.
        written += got;
        if (written > limits.maxTotalBytes)
            throw PackageError(
                QStringLiteral("the package unpacks to more than %1 bytes").arg(limits.maxTotalBytes));
        if (out.write(buffer.data(), got) != got)
            throw PackageError(QStringLiteral("a file of the package cannot be written: ") +
                               out.errorString());
    }
    // Flushed by hand because an error in the last buffered bytes would go unnoticed when `out`
    // closes itself.
    if (!out.flush())
        throw PackageError(QStringLiteral("a file of the package cannot be written: ") + out.errorString());
}

} // namespace

bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0x7f)
            return false;
    }
    // "lib/" splits into "lib" and an empty last part, which is dropped. "lib//" still has an
    // empty part after that and is refused, as is "a//b".
    QStringList segments = name.split(QLatin1Char('/'));
    // A folder entry ends with "/": its last segment is empty.
    if (segments.size() > 1 && segments.last().isEmpty())
        segments.removeLast();
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
        if (segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' ')) || isDeviceName(segment))
            return false;
    }
    return true;
}

QString checkPackage(const QString& zipPath, const PackageLimits& limits) {
    const Archive archive = openArchive(zipPath);
    return payloadIn(readEntries(archive.get(), limits));
}

void unpackPackage(const QString& zipPath, const QString& folder, const PackageLimits& limits) {
    const Archive archive = openArchive(zipPath);
    const std::vector<Entry> entries = readEntries(archive.get(), limits);
    // Called only for its error: a package without a program is refused before any folder is made.
    payloadIn(entries);
    // `mkpath` also succeeds on a folder that is already there, hence the separate test for
    // existence.
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        throw PackageError(QStringLiteral("the unpacking folder is not a new one"));
    const QDir into(folder);
    qint64 written = 0;
    for (const Entry& entry : entries)
        unpackEntry(archive.get(), entry, into, written, limits);
}

std::optional<QString> findPayload(const QString& folder) {
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(kProgram)).isFile())
        return dir.path();
    // Hidden folders count too, so one beside the program's folder makes the choice ambiguous and
    // gives none.
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    if (subfolders.size() == 1 &&
        QFileInfo(dir.filePath(subfolders[0] + QLatin1Char('/') + kProgram)).isFile())
        return dir.filePath(subfolders[0]);
    return std::nullopt;
}

} // namespace verallo
