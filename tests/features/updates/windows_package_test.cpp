/*
 * Follows an update archive from its entry names to the unpacked folder. An archive can be judged
 * without unpacking, unpacked into a new stage folder, and the program's folder then looked up on
 * disk. The tests write zip files into a temporary folder and list that folder afterwards, because
 * a refusal must also leave nothing behind. Single entry names are tested apart from archives.
 */
#include "zip_fixture.h"

#include "features/updates/data/windows_package.h"
#include "support/print_qstring.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

using namespace verallo;
using namespace verallo::test;

namespace {

// Every path under `folder`, relative to it.
QStringList everything(const QString& folder) {
    QStringList found;
    // Hidden and system entries are listed too, so that a stray file shows up in the comparisons.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // A directory walk has no fixed order, so the list is sorted before it is compared.
    found.sort();
    return found;
}

class PackageTest : public ::testing::Test {
protected:
    QString zip() const { return root.filePath(QStringLiteral("package.zip")); }
    // The parent folder `work` is not created here: unpacking has to make the whole path, and a
    // refusal must not leave even `work` behind.
    QString stage() const { return root.filePath(QStringLiteral("work/Verallo.new")); }

    QTemporaryDir root;
};

TEST_F(PackageTest, ThePayloadIsTheRootOrTheOnlyTopFolderHoldingTheProgram) {
    const struct {
        const char* name;
        std::vector<ZipEntry> entries;
        // Empty text means the program lies at the root of the archive; no value means the package
        // must be refused.
        std::optional<QString> payload;
    } rows[] = {
        {"at the root", {{"verallo.exe"}, {"data/app.so"}}, QString()},
        {"in one top folder", installInTopFolder(), QStringLiteral("Verallo/")},
        {"a file beside the top folder does not count",
         {{"LEEME.txt"}, {"Verallo/verallo.exe"}, {"Verallo/data/app.so"}},
         QStringLiteral("Verallo/")},
        {"two top folders", {{"Verallo/verallo.exe"}, {"Otra/verallo.exe"}}, std::nullopt},
        {"no program", {{"Verallo/app.so"}}, std::nullopt},
        {"the program two folders down", {{"a/b/verallo.exe"}}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeZip(zip(), row.entries);
        if (row.payload)
            EXPECT_EQ(checkPackage(zip(), {}), *row.payload);
        else
            EXPECT_THROW(checkPackage(zip(), {}), PackageError);
    }
}

TEST_F(PackageTest, AnEntryThatCouldLandOutsideTheStageOrIsNotAPlainFileIsRefusedAndNothingIsWritten) {
    // Adds the bad entries to a package that is otherwise accepted, so that the refusal can be put
    // down to them.
    auto with = [](std::vector<ZipEntry> extra) {
        std::vector<ZipEntry> entries = installInTopFolder();
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    std::vector<ZipEntry> tooMany = installInTopFolder();
    tooMany.push_back({"Verallo/data/extra.bin"});
    // The two limit rows keep the other limit out of reach: 3 entries with 1 GiB allowed, then 100
    // entries with 1024 bytes allowed against one entry of 4096 bytes.
    const struct {
        const char* name;
        std::vector<ZipEntry> entries;
        PackageLimits limits;
    } rows[] = {
        {"a parent segment", with({{"../outside.txt"}}), {}},
        {"a parent segment deeper down", with({{"Verallo/../../outside.txt"}}), {}},
        {"an absolute path", with({{"/tmp/outside.txt"}}), {}},
        {"a drive letter", with({{"C:/outside.txt"}}), {}},
        {"a drive-relative path", with({{"C:outside.txt"}}), {}},
        {"a backslash", with({{"Verallo\\..\\..\\outside.txt"}}), {}},
        {"a current-folder segment", with({{"Verallo/./x.dll"}}), {}},
        {"an empty segment", with({{"Verallo//x.dll"}}), {}},
        {"a device name", with({{"Verallo/nul.txt"}}), {}},
        {"a trailing dot Windows would drop", with({{"Verallo/x.dll."}}), {}},
        {"a symbolic link", with({{"Verallo/data/link", "../../../outside", true}}), {}},
        {"the same name in another case", with({{"Verallo/VERALLO.EXE"}}), {}},
        {"too many entries", tooMany, PackageLimits{3, qint64(1) << 30}},
        {"too large", with({{"Verallo/big.bin", QByteArray(4096, 'b')}}), PackageLimits{100, 1024}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeZip(zip(), row.entries);
        EXPECT_THROW(checkPackage(zip(), row.limits), PackageError);
        // Unpacking has to refuse by itself, without relying on a caller that ran the check first.
        EXPECT_THROW(unpackPackage(zip(), stage(), row.limits), PackageError);
        // The listing covers the root and not just the stage: `../outside.txt` unpacked from
        // work/Verallo.new would land in `work`.
        EXPECT_EQ(everything(root.path()), QStringList{QStringLiteral("package.zip")});
    }
}

TEST_F(PackageTest, APackageUnpacksWholeIntoANewFolderOnly) {
    writeZip(zip(), installInTopFolder("MZ program"));
    unpackPackage(zip(), stage(), {});
    EXPECT_EQ(everything(stage()),
              (QStringList{"Verallo", "Verallo/data", "Verallo/data/app.so", "Verallo/verallo.exe"}));
    QFile program(stage() + QStringLiteral("/Verallo/verallo.exe"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), "MZ program");
    EXPECT_EQ(findPayload(stage()), stage() + QStringLiteral("/Verallo"));

    // Refusing an existing folder keeps the files of two packages from mixing in one stage.
    EXPECT_THROW(unpackPackage(zip(), stage(), {}), PackageError) << "a folder that exists already";
}

TEST_F(PackageTest, ABrokenArchiveIsRefused) {
    QFile file(zip());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text starts with the signature of a zip entry but has no archive directory behind it, so
    // a look at the first bytes alone would accept it.
    file.write("PK\x03\x04 not really an archive");
    file.close();
    EXPECT_THROW(checkPackage(zip(), {}), PackageError);
}

TEST(EntryName, PlainRelativeNamesAndFoldersPass) {
    for (const char* name : {"verallo.exe", "Verallo/", "Verallo/data/app.so", "Verallo/ñandú.dat",
                             "Verallo/v1.2/config.json"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isSafeEntryName(QString::fromUtf8(name)));
    }
    // `a/../b` would stay inside the folder once resolved and is refused all the same: the segment
    // itself decides, not where it leads. `COM1.dll` shows that an extension does not free a
    // device name, and `a /b` has a folder name ending in a blank, which Windows drops.
    for (const char* name :
         {"", "/", "..", "a/..", "a/../b", "aux", "Verallo/COM1.dll", "a /b", "a/b\x01.dll"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isSafeEntryName(QString::fromUtf8(name)));
    }
}

TEST_F(PackageTest, FindPayloadLooksAtTheFolderAndItsOnlySubFolder) {
    const QDir dir(stage());
    ASSERT_TRUE(QDir().mkpath(stage() + QStringLiteral("/Verallo")));
    EXPECT_EQ(findPayload(stage()), std::nullopt);
    // Opening for writing creates an empty file, which is enough: the search goes by the name, not
    // the content.
    QFile(stage() + QStringLiteral("/Verallo/verallo.exe")).open(QIODevice::WriteOnly);
    EXPECT_EQ(findPayload(stage()), stage() + QStringLiteral("/Verallo"));
    // The second folder is empty, yet its presence alone makes the choice unclear and ends the
    // match.
    ASSERT_TRUE(QDir().mkpath(stage() + QStringLiteral("/Otra")));
    EXPECT_EQ(findPayload(stage()), std::nullopt) << "two sub-folders";
    QFile(stage() + QStringLiteral("/verallo.exe")).open(QIODevice::WriteOnly);
    EXPECT_EQ(findPayload(stage()), stage()) << "the program at the top wins";
}

} // namespace
