/*
 * Builds one fixed list of units on first use and answers every lookup from it. The helpers fill
 * the list group by group, and that order is the order in which unitCatalogue and matchUnits give
 * entries back. An entry's value is the key the rest relies on: unitValues collects the values,
 * unitEntryOf compares against them exactly, and mostUsedUnits repeats some of them by hand.
 * Searching by typed text is looser, since matchUnits folds both sides first.
 */
#include "features/products/data/unit_catalogue.h"

#include "core/text/normalize.h"

namespace verallo {

namespace {

// Only the first character changes, so "media docena" becomes "Media docena". An empty value stays
// empty, because left(1) and mid(1) then both give an empty string.
QString capitalised(const QString& value) {
    return value.left(1).toUpper() + value.mid(1);
}

// Entries counted by name: the value is the word, the label the word capitalised.
void addWords(QList<UnitEntry>& units, const QString& group, const QStringList& words) {
    for (const QString& word : words)
        units.append(UnitEntry{group, capitalised(word), std::nullopt, word});
}

// Measures: a few symbols are what shops write ("kg", "lb"...); every other measure is stored by its name.
void addMeasures(QList<UnitEntry>& units, const QString& group,
                 const QList<std::pair<QString, std::optional<QString>>>& measures) {
    // Being in this set decides what a product stores, so adding or removing a symbol changes the
    // value of that unit and products saved with the earlier value no longer find their entry
    // through unitEntryOf.
    static const QSet<QString> storedAsSymbol{QStringLiteral("kg"), QStringLiteral("lb"),
                                              QStringLiteral("g"),  QStringLiteral("l"),
                                              QStringLiteral("ml"), QStringLiteral("m")};
    for (const auto& [label, symbol] : measures) {
        // "Kilogramo" with "kg" is stored as "kg". "Onza" has the symbol "oz", which is not in the
        // set, so it is stored as "onza". "Taza" has no symbol, so the first test stops before the
        // optional is read and the value is "taza".
        const QString value = symbol && storedAsSymbol.contains(*symbol) ? *symbol : label.toLower();
        units.append(UnitEntry{group, label, symbol, value});
    }
}

QList<UnitEntry> buildCatalogue() {
    const auto none = std::optional<QString>();
    const auto sym = [](const char16_t* text) { return std::optional<QString>(QString::fromUtf16(text)); };
    QList<UnitEntry> units;
    addWords(units, QStringLiteral("Conteo"),
             {QStringLiteral("unidad"),       QStringLiteral("par"),     QStringLiteral("docena"),
              QStringLiteral("media docena"), QStringLiteral("centena"), QStringLiteral("millar"),
              QStringLiteral("caja"),         QStringLiteral("paquete"), QStringLiteral("bolsa"),
              QStringLiteral("bulto"),        QStringLiteral("saco"),    QStringLiteral("lata"),
              QStringLiteral("botella"),      QStringLiteral("frasco"),  QStringLiteral("tubo"),
              QStringLiteral("sobre"),        QStringLiteral("rollo"),   QStringLiteral("barra"),
              QStringLiteral("tableta"),      QStringLiteral("blíster"), QStringLiteral("juego"),
              QStringLiteral("kit"),          QStringLiteral("porción"), QStringLiteral("plato"),
              QStringLiteral("bandeja"),      QStringLiteral("cartón"),  QStringLiteral("cajetilla"),
              QStringLiteral("tarro"),        QStringLiteral("cubo"),    QStringLiteral("jaba"),
              QStringLiteral("combo")});
    addMeasures(units, QStringLiteral("Peso"),
                {{QStringLiteral("Kilogramo"), sym(u"kg")},
                 {QStringLiteral("Gramo"), sym(u"g")},
                 {QStringLiteral("Libra"), sym(u"lb")},
                 {QStringLiteral("Onza"), sym(u"oz")},
                 {QStringLiteral("Miligramo"), sym(u"mg")},
                 {QStringLiteral("Tonelada"), sym(u"t")},
                 {QStringLiteral("Quintal"), sym(u"qq")},
                 {QStringLiteral("Arroba"), sym(u"@")}});
    addMeasures(units, QStringLiteral("Volumen"),
                {{QStringLiteral("Litro"), sym(u"l")},
                 {QStringLiteral("Mililitro"), sym(u"ml")},
                 {QStringLiteral("Galón"), sym(u"gal")},
                 {QStringLiteral("Taza"), none},
                 {QStringLiteral("Cucharada"), none},
                 {QStringLiteral("Cuchara pequeña"), none},
                 {QStringLiteral("Vaso"), none},
                 {QStringLiteral("Pomo"), none},
                 {QStringLiteral("Jarra"), none},
                 {QStringLiteral("Barril"), none},
                 {QStringLiteral("Botellón"), none},
                 {QStringLiteral("Medio litro"), none},
                 {QStringLiteral("Onza líquida"), sym(u"fl oz")}});
    addMeasures(units, QStringLiteral("Longitud"),
                {{QStringLiteral("Metro"), sym(u"m")},
                 {QStringLiteral("Centímetro"), sym(u"cm")},
                 {QStringLiteral("Milímetro"), sym(u"mm")},
                 {QStringLiteral("Kilómetro"), sym(u"km")},
                 {QStringLiteral("Pulgada"), sym(u"in")},
                 {QStringLiteral("Pie"), sym(u"ft")},
                 {QStringLiteral("Yarda"), sym(u"yd")}});
    // Areas are written with their symbol.
    for (const auto& [label, symbol] :
         QList<std::pair<QString, QString>>{{QStringLiteral("Metro cuadrado"), QStringLiteral("m²")},
                                            {QStringLiteral("Centímetro cuadrado"), QStringLiteral("cm²")}})
        units.append(UnitEntry{QStringLiteral("Área"), label, symbol, symbol});
    addWords(units, QStringLiteral("Otros"),
             {QStringLiteral("hora"), QStringLiteral("día"), QStringLiteral("mes"),
              QStringLiteral("servicio"), QStringLiteral("pieza"), QStringLiteral("lote"),
              QStringLiteral("cortes"), QStringLiteral("rebanada"), QStringLiteral("loncha"),
              QStringLiteral("mano"), QStringLiteral("atado"), QStringLiteral("gajo")});
    return units;
}

} // namespace

// The symbol is read only when there is one: "Onza" gives "Onza (oz)", while "Taza" stays "Taza".
QString UnitEntry::title() const {
    return symbol ? label + QStringLiteral(" (") + *symbol + QLatin1Char(')') : label;
}

const QList<UnitEntry>& unitCatalogue() {
    // Built once, at the first call, and kept until the program ends, so the reference handed out
    // stays valid and callers may hold it.
    static const QList<UnitEntry> units = buildCatalogue();
    return units;
}

const QSet<QString>& unitValues() {
    // Filled through unitCatalogue, which builds the list first if nobody has asked for it yet.
    // The set therefore follows the catalogue by itself when a unit is added.
    static const QSet<QString> values = [] {
        QSet<QString> all;
        for (const UnitEntry& entry : unitCatalogue())
            all.insert(entry.value);
        return all;
    }();
    return values;
}

const QStringList& mostUsedUnits() {
    // These are stored values, not labels, so each has to be spelled as in the catalogue: "lb" and
    // "kg", but "caja" in lower case.
    static const QStringList values{
        QStringLiteral("unidad"), QStringLiteral("lb"),      QStringLiteral("kg"),     QStringLiteral("l"),
        QStringLiteral("caja"),   QStringLiteral("paquete"), QStringLiteral("botella")};
    return values;
}

std::optional<UnitEntry> unitEntryOf(const QString& value) {
    // The comparison is exact, without folding: "kg" finds its entry, while "Kg" and "Kilogramo"
    // find none.
    for (const UnitEntry& entry : unitCatalogue())
        if (entry.value == value)
            return entry;
    return std::nullopt;
}

QList<UnitEntry> matchUnits(const QString& query) {
    // The query goes through the same folding as the texts it is compared with; folding only one
    // side would lose matches. The test for emptiness comes after folding, so a query of blanks
    // also gives the whole catalogue.
    const QString folded = normalizeText(query.trimmed());
    if (folded.isEmpty())
        return unitCatalogue();
    QList<UnitEntry> found;
    // An entry is added once even when several of its texts match. One without a symbol is
    // compared as an empty text, which cannot contain the non-empty query, so it matches by label
    // or value alone.
    for (const UnitEntry& entry : unitCatalogue())
        if (normalizeText(entry.label).contains(folded) ||
            normalizeText(entry.symbol.value_or(QString())).contains(folded) ||
            normalizeText(entry.value).contains(folded))
            found.append(entry);
    return found;
}

} // namespace verallo
