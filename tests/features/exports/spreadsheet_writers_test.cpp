/*
 * Writes small export tables as CSV and XLSX and compares the results with exact expected bytes,
 * texts and cells. One shared table, mixedTable, feeds both formats, so the same awkward values
 * show where the two differ. The CSV tests compare whole files. The XLSX tests unpack the archive
 * with readZip, pick a part with partText and, where the cells matter more than the markup, turn
 * the sheet into a map with readCells. Other tests go straight to the helpers for amounts, column
 * letters and sheet names.
 */
#include "features/exports/data/csv_writer.h"
#include "features/exports/data/xlsx_writer.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <vector>

using namespace verallo;

namespace {

// Literals are read as UTF-8, so accents and emoji arrive whole in the tables. Reading stops at
// the first NUL, so a text with one inside cannot be built this way.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The 41 seconds are there to be dropped: both formats show this moment as 2026-03-05 09:07.
const QDateTime kMarch5(QDate(2026, 3, 5), QTime(9, 7, 41));

// 40 characters; the 31st is an emoji, two UTF-16 units: a cut by units would leave half of it.
const QString kLongTitle = u("Ventas: café & té/ñandú <año>!😀 del mes.");

// Accents, "ñ", an emoji, a control character, a line break and what a CSV must quote or guard, under a
// title longer than a sheet's name may be.
ExportTable mixedTable() {
    // The second row leaves its price empty on purpose: CSV must keep the place between two
    // semicolons, while the sheet skips B3 and goes on at C3. The fourth column holds a date in
    // one row and a text in the next, so the form of a field has to come from the cell and not
    // from its column.
    return ExportTable{kLongTitle,
                       {u("Nombre"), u("Precio"), u("Cantidad"), u("Fecha"), u("=Nota")},
                       {{u("Café ñandú 😀"), 12.5, qint64(-3), kMarch5, u("-descuento")},
                        {u("línea1\nlínea2; \"x\""), ExportCell(), 0.5, u("@usuario"), u("+53 5555\x07")}}};
}

TEST(CsvTest, TheFileIsUtf8AfterAMarkWithSemicolonsDecimalCommasAndGuardedFormulas) {
    // A header or text that starts with =, -, @ or + gets an apostrophe so that a spreadsheet does
    // not run it as a formula, while the number -3 stays bare. The line break, semicolon and
    // quotes put the last row's first field in quotes, with its own quotes doubled. The control
    // character stays here, although the sheet drops it, and the table's title is not written at
    // all.
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") + u("Nombre;Precio;Cantidad;Fecha;'=Nota\n"
                                       "Café ñandú 😀;12,5;-3;2026-03-05 09:07;'-descuento\n"
                                       "\"línea1\nlínea2; \"\"x\"\"\";;0,5;'@usuario;'+53 5555\x07\n")
                                         .toUtf8();
    EXPECT_EQ(toCsv(mixedTable()), expected);
}

TEST(CsvTest, ATableWithoutRowsIsTheHeaderLineAlone) {
    // The mark still comes first and the header still ends with a line break, so the file has the
    // same shape as one with rows.
    EXPECT_EQ(toCsv(ExportTable{u("Gastos"), {u("Fecha"), u("Importe")}, {}}),
              QByteArray("\xEF\xBB\xBF") + "Fecha;Importe\n");
}

// One cell and the exact field it must become, without the line break after it. The name ends up
// in the test's name, so it must be unique and hold only letters, digits and underscores.
struct FieldCase {
    const char* name;
    ExportCell cell;
    const char* field;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of FieldCase. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

class CsvFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldTest, OneCellIsWrittenAsItsField) {
    // A single column keeps separators out of the output: after the header line A, the whole line
    // is the field under test.
    const ExportTable table{u("T"), {u("A")}, {{GetParam().cell}}};
    // The literal is split after the mark because A is a hexadecimal digit: written together,
    // \xBFA would be read as one escape too large for a char.
    EXPECT_EQ(toCsv(table), QByteArray("\xEF\xBB\xBF"
                                       "A\n") +
                                QByteArray(GetParam().field) + "\n");
}

// The guard and the quotes are separate steps: a leading tab gets only the apostrophe, a leading
// carriage return gets both, with the apostrophe inside the quotes. A minus is guarded only at the
// start of a text, never in a number. Doubles are written without an exponent, so 1e21 becomes a 1
// with 21 zeros, and a year below 1000 is not padded.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFieldTest,
    ::testing::Values(FieldCase{"formula", ExportCell(u("=SUM(A1:A9)")), "'=SUM(A1:A9)"},
                      FieldCase{"tab", ExportCell(u("\tcuenta")), "'\tcuenta"},
                      FieldCase{"carriageReturn", ExportCell(u("\rcuenta")), "\"'\rcuenta\""},
                      FieldCase{"minusInTheMiddle", ExportCell(u("a-b")), "a-b"},
                      FieldCase{"negativeNumber", ExportCell(-0.25), "-0,25"},
                      FieldCase{"negativeInteger", ExportCell(qint64(-1500)), "-1500"},
                      FieldCase{"bigDouble", ExportCell(1e21), "1000000000000000000000"},
                      FieldCase{"smallDouble", ExportCell(0.0001), "0,0001"},
                      FieldCase{"quote", ExportCell(u("dijo \"sí\"")), "\"dijo \"\"sí\"\"\""},
                      FieldCase{"semicolon", ExportCell(u("a;b")), "\"a;b\""},
                      FieldCase{"date", ExportCell(QDateTime(QDate(987, 1, 2), QTime(0, 5))),
                                "987-01-02 00:05"},
                      FieldCase{"empty", ExportCell(), ""}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(ExportCellTest, AnAmountBecomesANumberThroughItsDecimalText) {
    // Trailing zeros decide nothing: 12.50 has a fraction and becomes the double 12.5, while
    // 1200.00 has none left and becomes the integer 1200.
    EXPECT_EQ(ExportCell::number(Decimal::parse("12.50")), ExportCell(12.5));
    EXPECT_EQ(ExportCell::number(Decimal::parse("1200.00")), ExportCell(qint64(1200)));
    EXPECT_EQ(ExportCell::number(Decimal::parse("-0.25")), ExportCell(-0.25));
    // Asks for the kind of the cell directly, so the check does not depend on how two cells
    // compare.
    EXPECT_TRUE(ExportCell::number(Decimal::parse("1200.00")).isInteger());
    // 0.1 + 0.2 in floating point would be 0.30000000000000004.
    EXPECT_EQ(ExportCell::number(Decimal::parse("0.1") + Decimal::parse("0.2")).cellText(), u("0.3"));
}

// The parts of an archive in their order, each with whether it was deflated.
struct Part {
    // The name is kept as its own copy, because the archive it is read from is closed before the
    // parts are used.
    QString name;
    bool deflated = false;
    QByteArray bytes;
};

// Unpacks the whole archive in memory. When it cannot be opened the failure is recorded and the
// result is empty, so callers assert the number of parts before they index into them.
std::vector<Part> readZip(const QByteArray& archive) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: it still belongs to the caller's byte array,
    // which must outlive the open archive.
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory and refuse
    // an archive where they disagree, which a plain open could let through.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    std::vector<Part> parts;
    if (!zip) {
        ADD_FAILURE() << "not a zip archive: " << zip_error_strerror(&error);
        // The source passes to the archive only when opening succeeds. Here it did not, so it must
        // be freed by hand; on the normal path zip_close takes care of it.
        zip_source_free(source);
        zip_error_fini(&error);
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        Part part{QString::fromUtf8(stat.name), stat.comp_method == ZIP_CM_DEFLATE, {}};
        // The size in the entry is the uncompressed one, so the buffer fits the content exactly
        // and a short read shows up as a different count below.
        part.bytes.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, part.bytes.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        parts.push_back(part);
    }
    zip_close(zip);
    zip_error_fini(&error);
    return parts;
}

// Finds a part by its exact name. A missing one is recorded as a failure and gives an empty text,
// so the comparison that follows fails as well instead of crashing.
QString partText(const std::vector<Part>& parts, const QString& name) {
    for (const Part& part : parts)
        if (part.name == name)
            return QString::fromUtf8(part.bytes);
    ADD_FAILURE() << "no part " << name.toStdString();
    return QString();
}

// Each part starts with this line and goes straight on to its root element, with no line break
// between them.
const QString kDeclaration = u(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

// Compares the text of each part in full, so a change in attribute order, spacing or namespace
// fails here even if a reader would accept it.
TEST(XlsxTest, TheSixPartsComeInTheirOrderDeflatedAndByteForByte) {
    const std::vector<Part> parts = readZip(toXlsx(mixedTable()));
    ASSERT_EQ(parts.size(), 6u);
    // This order is also the expected order inside the archive, and the checks below pick their
    // part by index from this list.
    const QStringList names{u("[Content_Types].xml"), u("_rels/.rels"),
                            u("xl/workbook.xml"),     u("xl/_rels/workbook.xml.rels"),
                            u("xl/styles.xml"),       u("xl/worksheets/sheet1.xml")};
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].name, names[qsizetype(i)]);
        EXPECT_TRUE(parts[i].deflated) << parts[i].name.toStdString();
    }
    EXPECT_EQ(
        partText(parts, names[0]),
        kDeclaration +
            u(R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
              R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
              R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
              R"(</Types>)"));
    EXPECT_EQ(
        partText(parts, names[1]),
        kDeclaration +
            u(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
              R"(</Relationships>)"));
    // The title's colon and slash have become spaces, hence the two spaces after Ventas. The
    // relationship rId1 named here must be the one that leads to the worksheet in the next part.
    EXPECT_EQ(
        partText(parts, names[2]),
        kDeclaration +
            u(R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
              R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
              R"(<sheets><sheet name="Ventas  café &amp; té ñandú &lt;año&gt;!😀" sheetId="1" r:id="rId1"/></sheets></workbook>)"));
    EXPECT_EQ(
        partText(parts, names[3]),
        kDeclaration +
            u(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
              R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
              R"(</Relationships>)"));
    // The second entry of cellXfs uses font 1, the bold one. Header cells point to it by its
    // position, so a new entry placed before it would change how headers look.
    EXPECT_EQ(
        partText(parts, names[4]),
        kDeclaration +
            u(R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
              R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
              R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
              R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
              R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
              R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
              R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
              R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
              R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>)"
              R"(</styleSheet>)"));
    // Headers differ from other texts only by s="1", the bold style. The space attribute keeps
    // leading and trailing blanks that a reader might otherwise trim.
    const QString header = u(R"( t="inlineStr" s="1"><is><t xml:space="preserve">)");
    const QString text = u(R"( t="inlineStr"><is><t xml:space="preserve">)");
    const QString end = u("</t></is></c>");
    // Texts such as =Nota and -descuento carry no apostrophe here, because the inline string type
    // already marks them as text. Numbers use a decimal point whatever the CSV does. The empty
    // price has no element at all, so the third row goes from A3 to C3, and the control character
    // after 5555 is gone.
    EXPECT_EQ(
        partText(parts, names[5]),
        kDeclaration +
            u(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)") +
            u(R"(<row r="1"><c r="A1")") + header + u("Nombre") + end + u(R"(<c r="B1")") + header +
            u("Precio") + end + u(R"(<c r="C1")") + header + u("Cantidad") + end + u(R"(<c r="D1")") +
            header + u("Fecha") + end + u(R"(<c r="E1")") + header + u("=Nota") + end + u("</row>") +
            u(R"(<row r="2"><c r="A2")") + text + u("Café ñandú 😀") + end +
            u(R"(<c r="B2"><v>12.5</v></c><c r="C2"><v>-3</v></c><c r="D2")") + text + u("2026-03-05 09:07") +
            end + u(R"(<c r="E2")") + text + u("-descuento") + end + u("</row>") +
            u(R"(<row r="3"><c r="A3")") + text + u("línea1\nlínea2; &quot;x&quot;") + end +
            u(R"(<c r="C3"><v>0.5</v></c><c r="D3")") + text + u("@usuario") + end + u(R"(<c r="E3")") +
            text + u("+53 5555") + end + u("</row></sheetData></worksheet>"));
}

// The cells of a worksheet part as a reader finds them: reference to (type, style, text).
struct ReadCell {
    // Type and style stay empty when the cell has no such attribute, which is how a number and an
    // unstyled cell look.
    QString type;
    QString style;
    QString text;
};

// Walks the sheet token by token. The reference is remembered in current, because the text of a
// cell comes in a later token than the cell's own start.
std::map<QString, ReadCell> readCells(const QString& sheet) {
    std::map<QString, ReadCell> cells;
    QXmlStreamReader xml(sheet);
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            current = xml.attributes().value(QLatin1String("r")).toString();
            cells[current] = {xml.attributes().value(QLatin1String("t")).toString(),
                              xml.attributes().value(QLatin1String("s")).toString(), QString()};
        } else if (xml.isStartElement() && (xml.name() == u"t" || xml.name() == u"v")) {
            cells[current].text = xml.readElementText();
        }
    }
    // A parse error also ends the loop, so without this check a broken sheet would simply look
    // like one with fewer cells.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return cells;
}

TEST(XlsxTest, EveryPartParsesAndTheCellsReadBack) {
    // Twenty-eight columns run past Z: index 26 is AA and index 27 is AB, so H27 is the header
    // expected in AB1.
    ExportRow wide;
    for (int c = 0; c < 28; ++c)
        wide.append(c == 26 ? ExportCell(u("columna AA")) : ExportCell());
    ExportTable table{u("Ventas"), {}, {}};
    for (int c = 0; c < 28; ++c)
        table.headers << QStringLiteral("H%1").arg(c);
    // The literal is split after \x1F because d and e are hexadecimal digits and would be taken
    // into the escape.
    table.rows = {{u("fin\x01\x08\x0B\x1F"
                     "de\tlínea\r\nsigue"),
                   1234.5, ExportCell(), u(""), kMarch5},
                  wide,
                  {}};
    // The short rows are filled up with empty cells to the width of the header. The header takes
    // sheet row 1, so these three rows are 2, 3 and 4.
    table.rows[0].resize(28);
    table.rows[2].resize(28);
    const std::vector<Part> parts = readZip(toXlsx(table));
    ASSERT_EQ(parts.size(), 6u);
    // The parts are parsed from their bytes, so the declared encoding is tested together with the
    // markup.
    for (const Part& part : parts) {
        QXmlStreamReader xml(part.bytes);
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << part.name.toStdString() << ": " << xml.errorString().toStdString();
    }
    const QString sheet = partText(parts, u("xl/worksheets/sheet1.xml"));
    const std::map<QString, ReadCell> cells = readCells(sheet);
    EXPECT_EQ(cells.at(u("A1")).style, u("1"));
    EXPECT_EQ(cells.at(u("AB1")).text, u("H27"));
    // Control characters go; TAB, CR and LF stay inside the string (a reader takes CR LF as one break).
    EXPECT_TRUE(sheet.contains(u(">finde\tlínea\r\nsigue</t>")));
    EXPECT_EQ(cells.at(u("A2")).text, u("finde\tlínea\nsigue"));
    EXPECT_EQ(cells.at(u("A2")).type, u("inlineStr"));
    EXPECT_EQ(cells.at(u("A2")).style, QString());
    EXPECT_EQ(cells.at(u("B2")).text, u("1234.5"));
    EXPECT_EQ(cells.at(u("B2")).type, QString());
    // An empty cell and an empty text write nothing; the date is text, never a serial number.
    EXPECT_FALSE(cells.count(u("C2")));
    EXPECT_FALSE(cells.count(u("D2")));
    EXPECT_EQ(cells.at(u("E2")).text, u("2026-03-05 09:07"));
    EXPECT_EQ(cells.at(u("E2")).type, u("inlineStr"));
    EXPECT_EQ(cells.at(u("AA3")).text, u("columna AA"));
    EXPECT_FALSE(cells.count(u("A3")));
    // A row with nothing in it is still there, empty.
    EXPECT_TRUE(sheet.contains(u(R"(<row r="4"/>)")));
    // Strings are written inside their cells, so the sheet must not refer to a shared table, which
    // is not among the six parts.
    EXPECT_FALSE(sheet.contains(u("<dimension")));
    EXPECT_FALSE(sheet.contains(u("sharedStrings")));
}

TEST(XlsxTest, ALargeSheetCompressedInPiecesReadsBackWhole) {
    // Megabytes of sheet: compressed in several pieces at once, which must join into one stream with the
    // whole text's check sum.
    ExportTable table{u("Ventas"), {u("N.º"), u("Producto"), u("Importe"), u("Nota")}, {}};
    // A note goes into each seventh row, starting with row 0. The amounts rise by 0.25, so the
    // last one, for r = 29999, is 7499.75.
    for (int r = 0; r < 30000; ++r)
        table.rows.append({qint64(r), QStringLiteral("Producto número %1 ñandú").arg(r % 97), 0.25 * r,
                           r % 7 ? ExportCell() : ExportCell(u("línea\ncon «comillas» & más"))});
    const std::vector<Part> parts = readZip(toXlsx(table));
    ASSERT_EQ(parts.size(), 6u);
    const QString sheet = partText(parts, u("xl/worksheets/sheet1.xml"));
    // Guards the test itself: with 3 MiB of text or less it might no longer exercise compression
    // in pieces.
    EXPECT_GT(sheet.size(), 3 << 20);
    const std::map<QString, ReadCell> cells = readCells(sheet);
    // Row r lands on sheet row r + 2, so r = 29999 is row 30001, and 29999 % 97 gives product 26.
    // The last note belongs to r = 29995, which is 7 * 4285, on row 29997.
    EXPECT_EQ(cells.at(u("A30001")).text, u("29999"));
    EXPECT_EQ(cells.at(u("B30001")).text, u("Producto número 26 ñandú"));
    EXPECT_EQ(cells.at(u("C30001")).text, u("7499.75"));
    EXPECT_EQ(cells.at(u("D29997")).text, u("línea\ncon «comillas» & más"));
    // Four headers, three cells for each row and 4286 notes make 94290. The notes are 30000 / 7 =
    // 4285 plus one for r = 0. The first row's zeros count too: zero is a value, not an empty
    // cell.
    EXPECT_EQ(cells.size(), size_t(4 + 30000 * 3 + 30000 / 7 + 1));
}

TEST(XlsxTest, ATableWithoutRowsHasTheHeaderRowOnly) {
    const std::vector<Part> parts = readZip(toXlsx(ExportTable{u("IPV"), {u("Producto")}, {}}));
    ASSERT_EQ(parts.size(), 6u);
    // Matching the end of the sheet shows that nothing follows the header row, not even an empty
    // one.
    EXPECT_TRUE(
        partText(parts, u("xl/worksheets/sheet1.xml"))
            .endsWith(u(R"(<sheetData><row r="1"><c r="A1" t="inlineStr" s="1"><is><t xml:space="preserve">)"
                        "Producto</t></is></c></row></sheetData></worksheet>")));
}

TEST(XlsxTest, ColumnLettersAreBijectiveBaseTwentySix) {
    // There is no digit for zero, so after Z comes AA and not BA. The 26 single letters and 676
    // pairs use up indexes 0 to 701, which makes 702 the first with three letters. XFD is the last
    // column Excel allows.
    const std::vector<std::pair<int, const char*>> cases = {{0, "A"},    {25, "Z"},    {26, "AA"},
                                                            {27, "AB"},  {51, "AZ"},   {52, "BA"},
                                                            {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [index, letters] : cases)
        EXPECT_EQ(xlsxColumnLetters(index), QLatin1String(letters)) << index;
}

TEST(XlsxTest, TheSheetNameIsTheTitleCutByCharactersEscapedAndWithoutForbiddenOnes) {
    const QString title = kLongTitle;
    // Counts code points: 40, while size() would give 41 because the emoji takes two units.
    ASSERT_EQ(title.toUcs4().size(), 40);
    // The first 31 characters end with the emoji. The cut comes before the escaping, so &amp; and
    // &lt; count as one character each; the other way round the name would lose its end or break
    // inside an entity.
    EXPECT_EQ(xlsxSheetName(title), u("Ventas  café &amp; té ñandú &lt;año&gt;!😀"));
    // Characters a sheet name may not hold each become one space, while a control character
    // vanishes. An empty title falls back to Hoja1, as a sheet cannot go without a name.
    const std::vector<std::pair<QString, QString>> cases = {
        {u("Ventas"), u("Ventas")},
        {u("a\\b/c?d*e[f]g:h"), u("a b c d e f g h")},
        {u("Resumen \"mensual\""), u("Resumen &quot;mensual&quot;")},
        {u("Ventas\x01"), u("Ventas")},
        {u(""), u("Hoja1")},
    };
    for (const auto& [given, name] : cases)
        EXPECT_EQ(xlsxSheetName(given), name) << given.toStdString();

    const std::vector<Part> parts = readZip(toXlsx(ExportTable{title, {u("A")}, {}}));
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_TRUE(partText(parts, u("xl/workbook.xml"))
                    .contains(u(R"(<sheet name="Ventas  café &amp; té ñandú &lt;año&gt;!😀" sheetId="1")")));
}

} // namespace
