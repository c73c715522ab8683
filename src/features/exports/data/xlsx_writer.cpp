#include "features/exports/data/xlsx_writer.h"

#include "core/errors.h"

#include <QThread>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace verallo {

namespace {

constexpr int kSheetNameLength = 31;
// The fastest Deflate: the sheet of a busy year is tens of megabytes of repetitive XML, which the quickest
// level writes in a fraction of the default level's time, about a sixth larger.
constexpr int kDeflateLevel = 1;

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

// The worksheet is by far the largest part: it is written straight as UTF-8, with no text of twice its size
// to convert at the end.

// Appends `text` escaped for XML; most texts need nothing changed and go in whole.
void appendEscaped(QByteArray& out, const QString& text) {
    bool plain = true;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == u'&' || code == u'<' || code == u'>' || code == u'"') {
            plain = false;
            break;
        }
    }
    out += (plain ? text : xmlEscaped(text)).toUtf8();
}

void appendNumber(QByteArray& out, const ExportCell& cell) {
    if (cell.isInteger()) {
        out += QByteArray::number(cell.integer());
        return;
    }
    out += shortestNumberText(cell.real()).toLatin1();
}

// The letters of every column of a table, made once for all its rows.
using Letters = QByteArrayList;

void appendReference(QByteArray& out, const QByteArray& letters, const QByteArray& rowNumber) {
    out += R"(<c r=")";
    out += letters;
    out += rowNumber;
}

void appendCell(QByteArray& out, const QByteArray& letters, const QByteArray& rowNumber,
                const ExportCell& cell, bool header) {
    if (cell.isNumber()) {
        appendReference(out, letters, rowNumber);
        out += R"("><v>)";
        appendNumber(out, cell);
        out += "</v></c>";
        return;
    }
    const QString text = cell.isText() ? cell.text() : cell.cellText();
    if (text.isEmpty())
        return;
    appendReference(out, letters, rowNumber);
    out += header ? R"(" t="inlineStr" s="1"><is><t xml:space="preserve">)"
                  : R"(" t="inlineStr"><is><t xml:space="preserve">)";
    appendEscaped(out, text);
    out += "</t></is></c>";
}

void appendRow(QByteArray& out, int number, const ExportRow& cells, bool header, Letters& letters) {
    const QByteArray rowNumber = QByteArray::number(number);
    const qsizetype start = out.size();
    out += R"(<row r=")";
    out += rowNumber;
    out += R"(">)";
    const qsizetype opened = out.size();
    while (letters.size() < cells.size())
        letters << xlsxColumnLetters(int(letters.size())).toLatin1();
    for (qsizetype c = 0; c < cells.size(); ++c)
        appendCell(out, letters[c], rowNumber, cells[c], header);
    if (out.size() == opened) {
        // Nothing written in it: an empty element is the short form.
        out.truncate(start);
        out += R"(<row r=")";
        out += rowNumber;
        out += R"("/>)";
        return;
    }
    out += "</row>";
}

QByteArray worksheet(const ExportTable& table) {
    QByteArray out;
    out.reserve(64 * (table.rows.size() + 1) * (table.headers.size() + 1));
    out += kDeclaration;
    out += R"(<worksheet xmlns=")";
    out += kMainNs;
    out += R"("><sheetData>)";
    ExportRow headers;
    headers.reserve(table.headers.size());
    for (const QString& header : table.headers)
        headers.append(ExportCell(header));
    Letters letters;
    appendRow(out, 1, headers, true, letters);
    for (qsizetype i = 0; i < table.rows.size(); ++i)
        appendRow(out, int(i) + 2, table.rows[i], false, letters);
    out += "</sheetData></worksheet>";
    return out;
}

// A part compressed as one raw Deflate stream, with what the archive records of it.
struct Deflated {
    QByteArray data;
    zip_uint64_t size = 0;
    uLong crc = 0;
};

struct Piece {
    const char* begin;
    qsizetype size;
    bool last;
    QByteArray data;
    uLong crc = 0;
    bool ok = false;
};

// zlib counts a single call's input and output in 32 bits: no piece is given more than this at once.
constexpr qsizetype kPieceAtMost = qsizetype(1) << 30;

// Runs on a helper thread, so it reports every failure, an allocation's included, through `ok`.
void deflatePiece(Piece& piece) noexcept {
    piece.ok = false;
    z_stream stream{};
    // Raw Deflate (no zlib header): the archive's own framing holds it.
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    try {
        // The bound of a finished stream, and room for the empty stored block a flush ends with.
        piece.data.resize(qsizetype(deflateBound(&stream, uLong(piece.size))) + 16);
    } catch (...) {
        deflateEnd(&stream);
        return;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.begin));
    stream.avail_in = uInt(piece.size);
    stream.next_out = reinterpret_cast<Bytef*>(piece.data.data());
    stream.avail_out = uInt(piece.data.size());
    // A piece before the last ends on a byte boundary (an empty stored block) and without the final bit, so
    // the pieces follow one another as the blocks of one stream. A flush that filled the whole output may
    // not have ended: only one that left room over is whole.
    const int result = deflate(&stream, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.ok =
        piece.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    piece.data.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    piece.crc = crc32(0L, reinterpret_cast<const Bytef*>(piece.begin), uInt(piece.size));
}

// `text` deflated in pieces at once on the machine's cores: the sheet of a busy year is tens of megabytes,
// and one core alone spends most of the export compressing it.
Deflated deflated(const QByteArray& text) {
    constexpr qsizetype kPieceAtLeast = 1 << 20;
    const qsizetype count = std::max(
        std::clamp<qsizetype>(text.size() / kPieceAtLeast, 1, std::clamp(QThread::idealThreadCount(), 1, 8)),
        (text.size() + kPieceAtMost - 1) / kPieceAtMost);
    std::vector<Piece> pieces;
    const qsizetype each = text.size() / count;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype begin = i * each;
        const qsizetype end = i + 1 == count ? text.size() : begin + each;
        pieces.push_back({text.constData() + begin, end - begin, i + 1 == count, {}});
    }
    std::vector<std::thread> helpers;
    helpers.reserve(pieces.size());
    for (size_t i = 1; i < pieces.size(); ++i) {
        try {
            helpers.emplace_back(deflatePiece, std::ref(pieces[i]));
        } catch (...) {
            // No thread to spare: this one compresses the piece itself.
            deflatePiece(pieces[i]);
        }
    }
    deflatePiece(pieces[0]);
    for (std::thread& helper : helpers)
        helper.join();
    Deflated out;
    out.size = zip_uint64_t(text.size());
    out.crc = crc32(0L, Z_NULL, 0);
    qsizetype total = 0;
    for (const Piece& piece : pieces)
        total += piece.data.size();
    out.data.reserve(total);
    for (const Piece& piece : pieces) {
        if (!piece.ok)
            throw StateError(QStringLiteral("No se pudo comprimir el libro"));
        out.data += piece.data;
        out.crc = crc32_combine(out.crc, piece.crc, z_off_t(piece.size));
    }
    return out;
}

// The archive's source of an already deflated part: libzip stores what it reads as it is.
struct DeflatedReading {
    Deflated part;
    zip_uint64_t offset = 0;
    zip_error_t error{};
};

zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* reading = static_cast<DeflatedReading*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        reading->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t left = zip_uint64_t(reading->part.data.size()) - reading->offset;
        const zip_uint64_t n = std::min(left, length);
        std::memcpy(data, reading->part.data.constData() + reading->offset, size_t(n));
        reading->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = reading->part.size;
        stat->comp_size = zip_uint64_t(reading->part.data.size());
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->crc = zip_uint32_t(reading->part.crc);
        stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        return zip_int64_t(sizeof(zip_stat_t));
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&reading->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&reading->error);
        delete reading;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&reading->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_source_t* deflatedPart(zip_t* archive, Deflated part) {
    auto* reading = new DeflatedReading{std::move(part), 0, {}};
    zip_error_init(&reading->error);
    zip_source_t* source = zip_source_function(archive, deflatedSource, reading);
    if (!source) {
        zip_error_fini(&reading->error);
        delete reading;
    }
    return source;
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
        {"xl/worksheets/sheet1.xml", worksheet(table)},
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
        Deflated part;
        try {
            part = deflated(bytes);
        } catch (...) {
            zip_discard(archive);
            throw;
        }
        zip_source_t* source = deflatedPart(archive, std::move(part));
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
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
