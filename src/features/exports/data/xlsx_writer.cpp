#include "features/exports/data/xlsx_writer.h"

#include "core/errors.h"

#include <zip.h>

#include <array>
#include <memory>

namespace verallo {

namespace {

constexpr int kSheetNameLength = 31;
// The fastest Deflate: the sheet of a busy year is tens of megabytes of repetitive XML, which the quickest
// level writes in a fraction of the default level's time, about a sixth larger.
constexpr zip_uint32_t kDeflateLevel = 1;

const char* const kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const char* const kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kPackageRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kDocumentRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QString contentTypes() {
    return QLatin1String(kDeclaration) +
           QStringLiteral(
               R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
               R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
               R"(<Default Extension="xml" ContentType="application/xml"/>)"
               R"(<Override PartName="/xl/workbook.xml" )"
               R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
               R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
               R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
               R"(<Override PartName="/xl/styles.xml" )"
               R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
               R"(</Types>)");
}

QString relationship(const char* id, const QString& type, const char* target) {
    return QStringLiteral(R"(<Relationship Id="%1" Type="%2" Target="%3"/>)")
        .arg(QLatin1String(id), type, QLatin1String(target));
}

QString packageRels() {
    return QLatin1String(kDeclaration) + QStringLiteral(R"(<Relationships xmlns="%1">)").arg(kPackageRelsNs) +
           relationship("rId1", QLatin1String(kDocumentRels) + QStringLiteral("/officeDocument"),
                        "xl/workbook.xml") +
           QStringLiteral("</Relationships>");
}

QString workbook(const QString& sheetName) {
    return QLatin1String(kDeclaration) +
           QStringLiteral(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets>)")
               .arg(QLatin1String(kMainNs), QLatin1String(kDocumentRels)) +
           QStringLiteral(R"(<sheet name="%1" sheetId="1" r:id="rId1"/>)").arg(sheetName) +
           QStringLiteral("</sheets></workbook>");
}

QString workbookRels() {
    return QLatin1String(kDeclaration) + QStringLiteral(R"(<Relationships xmlns="%1">)").arg(kPackageRelsNs) +
           relationship("rId1", QLatin1String(kDocumentRels) + QStringLiteral("/worksheet"),
                        "worksheets/sheet1.xml") +
           relationship("rId2", QLatin1String(kDocumentRels) + QStringLiteral("/styles"), "styles.xml") +
           QStringLiteral("</Relationships>");
}

QString styles() {
    return QLatin1String(kDeclaration) + QStringLiteral(R"(<styleSheet xmlns="%1">)").arg(kMainNs) +
           QStringLiteral(
               R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
               R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
               R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
               R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
               R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
               R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
               R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
               R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
               R"(</styleSheet>)");
}

// Appends `text` escaped for XML; most texts need nothing changed and go in whole.
void appendEscaped(QString& out, const QString& text) {
    bool plain = true;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == u'&' || code == u'<' || code == u'>' || code == u'"') {
            plain = false;
            break;
        }
    }
    out += plain ? text : xmlEscaped(text);
}

// The letters of every column of a table, made once for all its rows.
using Letters = QStringList;

void appendReference(QString& out, const QString& letters, const QString& rowNumber) {
    out += QLatin1String(R"(<c r=")");
    out += letters;
    out += rowNumber;
}

void appendCell(QString& out, const QString& letters, const QString& rowNumber, const ExportCell& cell,
                bool header) {
    if (cell.isNumber()) {
        appendReference(out, letters, rowNumber);
        out += QLatin1String(R"("><v>)");
        out += cell.cellText();
        out += QLatin1String("</v></c>");
        return;
    }
    const QString text = cell.cellText();
    if (text.isEmpty())
        return;
    appendReference(out, letters, rowNumber);
    out += QLatin1String(header ? R"(" t="inlineStr" s="1"><is><t xml:space="preserve">)"
                                : R"(" t="inlineStr"><is><t xml:space="preserve">)");
    appendEscaped(out, text);
    out += QLatin1String("</t></is></c>");
}

void appendRow(QString& out, int number, const ExportRow& cells, bool header, Letters& letters) {
    const QString rowNumber = QString::number(number);
    const qsizetype start = out.size();
    out += QLatin1String(R"(<row r=")");
    out += rowNumber;
    out += QLatin1String(R"(">)");
    const qsizetype opened = out.size();
    while (letters.size() < cells.size())
        letters << xlsxColumnLetters(int(letters.size()));
    for (qsizetype c = 0; c < cells.size(); ++c)
        appendCell(out, letters[c], rowNumber, cells[c], header);
    if (out.size() == opened) {
        // Nothing written in it: an empty element is the short form.
        out.truncate(start);
        out += QLatin1String(R"(<row r=")");
        out += rowNumber;
        out += QLatin1String(R"("/>)");
        return;
    }
    out += QLatin1String("</row>");
}

QString worksheet(const ExportTable& table) {
    QString out;
    out.reserve(96 * (table.rows.size() + 1) * (table.headers.size() + 1));
    out += QLatin1String(kDeclaration) + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData>)").arg(kMainNs);
    ExportRow headers;
    headers.reserve(table.headers.size());
    for (const QString& header : table.headers)
        headers.append(ExportCell(header));
    Letters letters;
    appendRow(out, 1, headers, true, letters);
    for (qsizetype i = 0; i < table.rows.size(); ++i)
        appendRow(out, int(i) + 2, table.rows[i], false, letters);
    out += QLatin1String("</sheetData></worksheet>");
    return out;
}

struct ZipError {
    zip_error_t error;
    ZipError() { zip_error_init(&error); }
    ~ZipError() { zip_error_fini(&error); }
    QString text() { return QString::fromUtf8(zip_error_strerror(&error)); }
};

[[noreturn]] void fail(const QString& what) {
    throw StateError(QStringLiteral("No se pudo escribir el libro: ") + what);
}

} // namespace

QString xmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\t':
        case '\n':
        case '\r':
            out += c;
            break;
        default:
            // The other control characters cannot appear in XML 1.0 at all.
            if (c.unicode() >= 0x20)
                out += c;
        }
    }
    return out;
}

QString xlsxColumnLetters(int index) {
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString xlsxSheetName(const QString& title) {
    // Counted in characters: cutting at 31 UTF-16 units could split an emoji's surrogate pair.
    QString cut;
    int characters = 0;
    for (qsizetype i = 0; i < title.size() && characters < kSheetNameLength; ++characters) {
        const qsizetype width =
            title[i].isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate() ? 2 : 1;
        cut += QStringView(title).mid(i, width);
        i += width;
    }
    QString name = xmlEscaped(cut);
    for (QChar& c : name)
        if (QStringLiteral("\\/?*[]:").contains(c))
            c = QLatin1Char(' ');
    // A workbook needs a named sheet; every title is fixed, so this only guards against a slip.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Hoja1");
    return name;
}

QByteArray toXlsx(const ExportTable& table) {
    const std::array<std::pair<const char*, QByteArray>, 6> parts = {{
        {"[Content_Types].xml", contentTypes().toUtf8()},
        {"_rels/.rels", packageRels().toUtf8()},
        {"xl/workbook.xml", workbook(xlsxSheetName(table.title)).toUtf8()},
        {"xl/_rels/workbook.xml.rels", workbookRels().toUtf8()},
        {"xl/styles.xml", styles().toUtf8()},
        {"xl/worksheets/sheet1.xml", worksheet(table).toUtf8()},
    }};

    ZipError error;
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error.error);
    if (!buffer)
        fail(error.text());
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> holder(buffer, zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error.error);
    if (!archive)
        fail(error.text());
    // The archive frees its source when it closes; the bytes are read from it after that.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : parts) {
        zip_source_t* part = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = part ? zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (part)
                zip_source_free(part);
            const QString why = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            fail(why);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0) {
            const QString why = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            fail(why);
        }
    }
    if (zip_close(archive) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        fail(why);
    }

    QByteArray out;
    if (zip_source_open(buffer) != 0)
        fail(QStringLiteral("no se pudo leer el archivo"));
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size > 0) {
        out.resize(qsizetype(size));
        if (zip_source_read(buffer, out.data(), zip_uint64_t(size)) != size) {
            zip_source_close(buffer);
            fail(QStringLiteral("no se pudo leer el archivo"));
        }
    }
    zip_source_close(buffer);
    return out;
}

} // namespace verallo
