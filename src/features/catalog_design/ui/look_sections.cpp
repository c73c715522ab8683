/*
 * Builds the two sections that set the catalogue's look, one for shape and lettering and one for
 * colours, plus the background editor used twice by the latter. Every control writes to the shared
 * flow, and refresh() reads the flow's theme back into the controls, so the widgets are a view and
 * the flow holds the truth. Controls are wired to signals that user action alone raises where a
 * programmatic update would otherwise write back. The colour section shows just its header until
 * first opened; its contents are then built once and kept. While it is closed, refresh() updates
 * the header alone, and opening it catches up the rest.
 */
#include "features/catalog_design/ui/look_sections.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/animated_size.h"
#include "app/ui/choice_chip.h"
#include "app/ui/flow_layout.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/plain_label.h"
#include "features/catalog_design/data/customize_catalog_flow.h"
#include "features/catalog_design/ui/design_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kShape{0xE262};
constexpr VrIcon kPalette{0xE3B7};
constexpr VrIcon kUndo{0xE166};

// Colours for a zone that has none to carry over. Both are also in zoneChoices(), so a newly made
// background has its dots marked at once.
const QString kNewStart = QStringLiteral("#FFF4E0");
const QString kNewEnd = QStringLiteral("#F0EFEB");

// The first text is what the theme stores and the second is what the user reads. A null family
// leaves the chip in its inherited font.
struct FontChoice {
    const char* value;
    const char* label;
    const char* family;
};

const std::array<FontChoice, 3> kFontChoices{{
    {"sans", "Moderna", nullptr},
    {"serif", "Clásica", "serif"},
    {"rounded", "Redondeada", "Arial Rounded MT Bold"},
}};

struct FontScale {
    const char* label;
    double scale;
};

// The labels have to be distinct, because the size control uses them as its stored values and
// looks the number up by label.
const std::array<FontScale, 3> kFontScales{{{"Normal", 1.0}, {"Grande", 1.1}, {"Más grande", 1.25}}};

// Returns the box and hands back its layout through the pointer, so the caller can place the box
// first and fill it afterwards. The box owns the layout.
QWidget* flowBox(FlowLayout** layout, int spacing = 8) {
    auto* box = new QWidget;
    *layout = new FlowLayout(spacing, spacing, box);
    box->setLayout(*layout);
    return box;
}

// The zone's colours on a rounded strip, with the sample text in its ink.
class ZoneSample : public QWidget {
public:
    // The zone comes as a function and is asked for again at each paint, so a changed background
    // needs no more than an update() to appear.
    ZoneSample(std::function<std::optional<ZoneBg>()> zone, QString where)
        : m_zone(std::move(zone)), m_where(std::move(where)) {
        setObjectName(QStringLiteral("zoneSample"));
        setFixedHeight(40);
        setAccessibleName(text());
    }
    QString text() const { return QStringLiteral("Así se ve ") + m_where; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Without a background there are no colours to show, so nothing is painted; ZoneEditor
        // also hides the strip in that case.
        const std::optional<ZoneBg> zone = m_zone();
        if (!zone)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter.fillPath(path, zone->brush(box));
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // The catalogue's own ink over the catalogue's own colours.
        painter.setPen(zone->ink());
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    std::function<std::optional<ZoneBg>()> m_zone;
    QString m_where;
};

} // namespace

// Each entry has to be a colour parseHex() accepts, since the dots are built by dereferencing its
// result unchecked. The spelling matters too: a dot is marked chosen by comparing text, so
// "#0a6cff" would not match "#0A6CFF".
const QStringList& accentChoices() {
    static const QStringList colors{
        QStringLiteral("#0A6CFF"), QStringLiteral("#0E8F6B"), QStringLiteral("#E8590C"),
        QStringLiteral("#D6336C"), QStringLiteral("#7048E8"), QStringLiteral("#0B7285"),
        QStringLiteral("#C92A2A"), QStringLiteral("#2F9E44"), QStringLiteral("#F08C00"),
        QStringLiteral("#1864AB"), QStringLiteral("#862E9C"), QStringLiteral("#495057")};
    return colors;
}

// These follow the same rules as the accent choices: entries that parse, in the spelling in which
// the theme stores them.
const QStringList& zoneChoices() {
    static const QStringList colors{
        QStringLiteral("#FFF4E0"), QStringLiteral("#FDE2E4"), QStringLiteral("#E2ECE9"),
        QStringLiteral("#DFE7FD"), QStringLiteral("#F0EFEB"), QStringLiteral("#D0F4DE"),
        QStringLiteral("#E4C1F9"), QStringLiteral("#CDEAFF"), QStringLiteral("#0A6CFF"),
        QStringLiteral("#0E8F6B"), QStringLiteral("#7048E8"), QStringLiteral("#D6336C"),
        QStringLiteral("#1C1C1E"), QStringLiteral("#495057")};
    return colors;
}

// Keeps a reference to the flow, which therefore has to outlive the section. The callbacks change
// one theme field each and do not update the other controls; the closing refresh() gives the
// controls their first values.
LookSection::LookSection(CustomizeCatalogFlow& flow, QWidget* parent) : QWidget(parent), m_flow(flow) {
    auto* section = new DesignSection(QStringLiteral("Forma y letra"), kShape);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(section);
    QVBoxLayout* body = section->body();

    body->addWidget(designLabel(QStringLiteral("Cómo se muestran los productos")));
    m_layout = new DesignSeg(
        {{QStringLiteral("list"), QStringLiteral("Lista")},
         {QStringLiteral("grid2"), QStringLiteral("Cuadrícula")},
         {QStringLiteral("large"), QStringLiteral("Grandes")}},
        [this](const QString& value) { m_flow.edit([&](CatalogTheme& t) { t.layout = value; }); });
    m_layout->setObjectName(QStringLiteral("layoutChoice"));
    body->addWidget(m_layout);

    body->addWidget(designLabel(QStringLiteral("Esquinas")));
    m_corners = new DesignSeg(
        {{QStringLiteral("straight"), QStringLiteral("Rectas")},
         {QStringLiteral("soft"), QStringLiteral("Suaves")},
         {QStringLiteral("round"), QStringLiteral("Redondas")}},
        [this](const QString& value) { m_flow.edit([&](CatalogTheme& t) { t.corners = value; }); });
    m_corners->setObjectName(QStringLiteral("cornersChoice"));
    body->addWidget(m_corners);

    body->addWidget(designLabel(QStringLiteral("Letra")));
    FlowLayout* fonts = nullptr;
    body->addWidget(flowBox(&fonts));
    // Each chip works out for itself whether it is selected by asking the theme, with "sans"
    // standing in when no font is stored. After a change it is enough to call sync() on the chips.
    for (const FontChoice& choice : kFontChoices) {
        const QString value = QLatin1String(choice.value);
        auto* chip = new ChoiceChip(
            QString::fromUtf8(choice.label),
            [this, value] { return m_flow.theme().font.value_or(QStringLiteral("sans")) == value; },
            [this, value] { m_flow.edit([&](CatalogTheme& t) { t.font = value; }); });
        if (choice.family) {
            QFont font = chip->font();
            // The font in use stays as the second family, so the chip is still readable on a
            // device without the first one.
            font.setFamilies({QLatin1String(choice.family), font.family()});
            chip->setFont(font);
        }
        fonts->addWidget(chip);
        m_fonts.append(chip);
    }

    body->addWidget(designLabel(QStringLiteral("Tamaño de la letra")));
    // A segmented choice carries strings while the theme stores a number, so the label serves as
    // the value here and the callback turns it back into the scale: "Grande" stores 1.1.
    DesignSeg::Options scales;
    for (const FontScale& scale : kFontScales)
        scales.append({QString::fromUtf8(scale.label), QString::fromUtf8(scale.label)});
    m_scale = new DesignSeg(scales, [this](const QString& label) {
        for (const FontScale& scale : kFontScales)
            if (label == QString::fromUtf8(scale.label))
                m_flow.edit([&](CatalogTheme& t) { t.fontScale = scale.scale; });
    });
    m_scale->setObjectName(QStringLiteral("scaleChoice"));
    body->addWidget(m_scale);

    m_stock = new QCheckBox(QStringLiteral("Mostrar cuántos quedan"));
    m_stock->setObjectName(QStringLiteral("stockSwitch"));
    m_stock->setProperty("switch", true);
    m_stock->setAccessibleName(QStringLiteral("Mostrar cuántos quedan"));
    // Listens to clicked and not toggled, because refresh() sets the box with setChecked(), which
    // would otherwise come back here as an edit.
    connect(m_stock, &QCheckBox::clicked, this,
            [this](bool on) { m_flow.edit([on](CatalogTheme& t) { t.showStock = on; }); });
    body->addSpacing(6);
    body->addWidget(m_stock);
    body->addWidget(designNote(QStringLiteral("«Quedan 5» en vez de «Disponible».")));
    refresh();
}

// Shows a default wherever the theme has no value, without storing it: the theme stays unset until
// the user picks something.
void LookSection::refresh() {
    const CatalogTheme& theme = m_flow.theme();
    m_layout->show(theme.layout, QStringLiteral("grid2"));
    m_corners->show(theme.corners, QStringLiteral("soft"));
    for (ChoiceChip* chip : std::as_const(m_fonts))
        chip->sync();
    // A stored size that is none of the three shows as "Grande".
    QString scaleLabel = QStringLiteral("Grande");
    // A missing size counts as 1.1, so "Grande" is selected for a theme that has never set one.
    const double scale = theme.fontScale.value_or(1.1);
    // Sizes are compared with a tiny tolerance rather than for equality, as a stored decimal may
    // differ in its last bits. 1.25 finds "Más grande", while 1.15 matches none and keeps the
    // label set above.
    for (const FontScale& option : kFontScales)
        if (std::abs(option.scale - scale) < 1e-9) {
            scaleLabel = QString::fromUtf8(option.label);
            break;
        }
    // The label is passed as its own fallback, since by now it is certain to be one of the
    // options.
    m_scale->show(scaleLabel, scaleLabel);
    m_stock->setChecked(theme.showStock.value_or(false));
}

// Knows nothing of the flow or of which background it edits: it reads through one function and
// writes through the other, and nullopt means no background. It keeps no copy of the zone, so the
// owner has to call refresh() after a change. The read function is already called during
// construction and must work by then.
ZoneEditor::ZoneEditor(std::function<std::optional<ZoneBg>()> zone,
                       std::function<void(std::optional<ZoneBg>)> setZone, QString where, QWidget* parent)
    : QWidget(parent), m_zone(std::move(zone)), m_setZone(std::move(setZone)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_kind =
        new DesignSeg({{QStringLiteral("none"), QStringLiteral("Ninguno")},
                       {QStringLiteral("solid"), QStringLiteral("Un color")},
                       {QStringLiteral("grad"), QStringLiteral("Degradado")}},
                      [this](const QString& kind) {
                          // The colour in use survives a change of kind: the solid colour if there
                          // is one, else the gradient's start, else the default. A solid #D0F4DE
                          // becomes a gradient from #D0F4DE to #F0EFEB, and going back to a single
                          // colour gives #D0F4DE again. Passing through "none" stores no zone, so
                          // the next kind starts from the defaults.
                          const std::optional<ZoneBg> old = m_zone();
                          const QString start =
                              old ? old->color().value_or(old->from().value_or(kNewStart)) : kNewStart;
                          if (kind == QLatin1String("none"))
                              m_setZone(std::nullopt);
                          else if (kind == QLatin1String("solid"))
                              m_setZone(ZoneBg::solid(start));
                          else
                              m_setZone(ZoneBg::gradient(start, old ? old->to().value_or(kNewEnd) : kNewEnd));
                      });
    m_kind->setObjectName(QStringLiteral("zoneKind"));
    column->addWidget(m_kind);

    // Makes one row of dots for a slot and records them in the given list. The slot and the colour
    // form the object name, such as "from:#FFF4E0", which refresh() later uses to find the dot to
    // mark.
    const auto dots = [this](const QString& slot, QList<ColorDot*>& into) {
        FlowLayout* flow = nullptr;
        QWidget* box = flowBox(&flow, 6);
        for (const QString& hex : zoneChoices()) {
            auto* dot = new ColorDot(*parseHex(hex), 36, QStringLiteral("Color ") + hex, true);
            dot->setObjectName(slot + QLatin1Char(':') + hex);
            // Replacing one end of a gradient keeps the other, so the zone is read at the time of
            // the click and not when the dot is made. An end that is absent takes its default.
            connect(dot, &QAbstractButton::clicked, this, [this, slot, hex] {
                const std::optional<ZoneBg> old = m_zone();
                if (slot == QLatin1String("solid"))
                    m_setZone(ZoneBg::solid(hex));
                else if (slot == QLatin1String("from"))
                    m_setZone(ZoneBg::gradient(hex, old ? old->to().value_or(kNewEnd) : kNewEnd));
                else
                    m_setZone(ZoneBg::gradient(old ? old->from().value_or(kNewStart) : kNewStart, hex));
            });
            flow->addWidget(dot);
            into.append(dot);
        }
        return box;
    };
    m_solid = dots(QStringLiteral("solid"), m_solidDots);
    column->addWidget(m_solid);
    m_gradient = new QWidget;
    auto* gradient = new QVBoxLayout(m_gradient);
    gradient->setContentsMargins(0, 0, 0, 0);
    gradient->addWidget(designNote(QStringLiteral("Color inicial")));
    gradient->addWidget(dots(QStringLiteral("from"), m_fromDots));
    gradient->addWidget(designNote(QStringLiteral("Color final")));
    gradient->addWidget(dots(QStringLiteral("to"), m_toDots));
    column->addWidget(m_gradient);
    // Uses the member, as the parameter of similar name has been moved from and is empty by now.
    m_sample = new ZoneSample(m_zone, where);
    column->addWidget(m_sample);
    refresh();
}

// A slot other than "solid" or "from" gives the dots of the end colour, so an unknown name is not
// reported.
QList<ColorDot*> ZoneEditor::swatches(const QString& slot) const {
    if (slot == QLatin1String("solid"))
        return m_solidDots;
    return slot == QLatin1String("from") ? m_fromDots : m_toDots;
}

// Derives the kind from the zone itself and shows just the controls that fit: one row of dots for
// a single colour, two for a gradient, and neither row nor sample for none.
void ZoneEditor::refresh() {
    const std::optional<ZoneBg> zone = m_zone();
    const QString kind = !zone                ? QStringLiteral("none")
                         : zone->isGradient() ? QStringLiteral("grad")
                                              : QStringLiteral("solid");
    m_kind->show(kind, QStringLiteral("none"));
    m_solid->setVisible(kind == QLatin1String("solid"));
    m_gradient->setVisible(kind == QLatin1String("grad"));
    m_sample->setVisible(zone.has_value());
    // The colon in front of the colour makes the match cover the whole value. A colour that is not
    // among the choices marks no dot, and a missing one clears the whole row.
    const auto mark = [](const QList<ColorDot*>& dots, const std::optional<QString>& current) {
        for (ColorDot* dot : dots)
            dot->setChosen(current && dot->objectName().endsWith(QLatin1Char(':') + *current));
    };
    mark(m_solidDots, zone ? zone->color() : std::nullopt);
    mark(m_fromDots, zone ? zone->from() : std::nullopt);
    mark(m_toDots, zone ? zone->to() : std::nullopt);
    // Going from one colour to another leaves the sample's visibility as it was, so the repaint
    // has to be asked for.
    m_sample->update();
}

// Makes the foldable header alone; build() adds the rest on first opening, and until then the
// pointers to its controls stay null. The inner column and the card have no margins, so the header
// spans the full width of the card and brings its own padding.
PaletteSection::PaletteSection(CustomizeCatalogFlow& flow, QWidget* parent) : QWidget(parent), m_flow(flow) {
    setObjectName(QStringLiteral("section:Colores"));
    const AppTextTheme text = appTextTheme();
    auto* inside = new QWidget;
    m_column = new QVBoxLayout(inside);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_header = new FoldHeader(16, [this] { toggle(); });
    m_header->setObjectName(QStringLiteral("colorsHeader"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(10);
    auto* glyph = new QLabel(kPalette.text());
    setTextStyle(glyph, VrIcons::font(20), AppColors::accent());
    headerRow->addWidget(glyph);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(QStringLiteral("Colores"), withWeight(text.titleMedium, 700)));
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(6);
    m_swatch = new QWidget;
    m_swatch->setFixedSize(14, 14);
    // A plain widget serves as the swatch, and its paint event is handled in eventFilter() instead
    // of in a class of its own.
    m_swatch->installEventFilter(this);
    subtitleRow->addWidget(m_swatch);
    m_subtitle = plainLabel(QString(), withSecondaryColor(text.bodySmall));
    m_subtitle->setObjectName(QStringLiteral("colorsSubtitle"));
    subtitleRow->addWidget(m_subtitle, 1);
    titles->addLayout(subtitleRow);
    headerRow->addLayout(titles, 1);
    auto* chevron = new Chevron(20);
    headerRow->addWidget(chevron);
    m_column->addWidget(m_header);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyCard(inside, {}, QMargins(), QMargins(), {}, KeyCardKind::List));
    // The swatch is painted here: a circle of the section's colour, outlined.
    followTheme(this, [this] { m_swatch->update(); });
    refresh();
}

// Returning true keeps the paint event from the swatch's own handler. The colour is worked out at
// each paint, so callers need only ask for an update.
bool PaletteSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_swatch && event->type() == QEvent::Paint) {
        QPainter painter(m_swatch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::separator(), 1));
        painter.setBrush(swatchColor());
        painter.drawEllipse(QRectF(m_swatch->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The order matters: m_open is flipped first because refresh() tests it, and the contents have to
// exist before they are shown. The refresh comes last, since changes made while the section was
// closed have not reached the controls inside.
void PaletteSection::toggle() {
    m_open = !m_open;
    if (m_open && !m_contents)
        build();
    if (m_contents)
        m_contents->setVisible(m_open);
    m_header->setExpanded(m_open);
    if (auto* chevron = m_header->findChild<Chevron*>())
        chevron->setUp(m_open);
    refresh();
}

// Runs once, from toggle(), and creates every control that refresh() touches below its early
// return. The palette tiles are the exception: just their empty box is made here, and
// rebuildTiles() fills it.
void PaletteSection::build() {
    m_contents = new QWidget;
    auto* column = new QVBoxLayout(m_contents);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);

    FlowLayout* tiles = nullptr;
    m_tileBox = flowBox(&tiles, 6);
    column->addWidget(m_tileBox);

    column->addWidget(designLabel(QStringLiteral("Color propio (opcional)")));
    FlowLayout* accents = nullptr;
    column->addWidget(flowBox(&accents, 6));
    for (const QString& hex : accentChoices()) {
        auto* dot = new ColorDot(*parseHex(hex), 40, QStringLiteral("Color ") + hex, false);
        dot->setObjectName(QStringLiteral("accent:") + hex);
        connect(dot, &QAbstractButton::clicked, this, [this, hex] { m_flow.chooseAccent(hex); });
        accents->addWidget(dot);
        m_accentDots.append(dot);
    }

    column->addWidget(designNote(QStringLiteral("O escribe un color")));
    auto* fieldRow = new QHBoxLayout;
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("accentField"));
    m_field->setAccessibleName(QStringLiteral("O escribe un color"));
    m_field->setPlaceholderText(QStringLiteral("#0E8F6B"));
    m_field->setInputMethodHints(Qt::ImhPreferUppercase);
    m_field->setText(m_flow.accentText());
    // textEdited is raised by typing and not by setText(), so takeFields() can write to the field
    // without its text coming back to the flow as input.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_flow.setAccentText(typed); });
    fieldRow->addWidget(m_field, 1);
    // The way back from an own colour to the palette's; refresh() shows it only while the theme
    // has an accent to clear.
    m_usePalette = new IconButton(kUndo, 20, QStringLiteral("Usar el de la paleta"));
    m_usePalette->setObjectName(QStringLiteral("usePalette"));
    connect(m_usePalette, &QToolButton::clicked, this, [this] { m_flow.clearAccent(); });
    fieldRow->addWidget(m_usePalette);
    column->addLayout(fieldRow);
    m_error = designErrorLine();
    column->addWidget(m_error);
    m_note = designNote();
    m_note->setObjectName(QStringLiteral("accentNote"));
    column->addWidget(m_note);

    column->addWidget(designLabel(QStringLiteral("Claro u oscuro")));
    m_mode = new DesignSeg(
        {{QStringLiteral("light"), QStringLiteral("Claro")},
         {QStringLiteral("dark"), QStringLiteral("Oscuro")},
         {QStringLiteral("auto"), QStringLiteral("Como el teléfono")}},
        [this](const QString& value) { m_flow.edit([&](CatalogTheme& t) { t.mode = value; }); });
    m_mode->setObjectName(QStringLiteral("modeChoice"));
    column->addWidget(m_mode);

    column->addWidget(designLabel(QStringLiteral("Fondo del perfil")));
    // This editor and the next differ just in the theme field they are bound to. Both read the
    // theme while being constructed.
    m_profile = new ZoneEditor([this] { return m_flow.theme().profileBg; },
                               [this](std::optional<ZoneBg> zone) {
                                   m_flow.edit([&zone](CatalogTheme& t) { t.profileBg = std::move(zone); });
                               },
                               QStringLiteral("el perfil"));
    m_profile->setObjectName(QStringLiteral("profileZone"));
    column->addWidget(m_profile);
    column->addWidget(designLabel(QStringLiteral("Fondo de los productos")));
    m_products = new ZoneEditor([this] { return m_flow.theme().productsBg; },
                                [this](std::optional<ZoneBg> zone) {
                                    m_flow.edit([&zone](CatalogTheme& t) { t.productsBg = std::move(zone); });
                                },
                                QStringLiteral("el fondo de los productos"));
    m_products->setObjectName(QStringLiteral("productsZone"));
    column->addWidget(m_products);
    m_column->addWidget(m_contents);
}

// Compares ids alone, so the tiles are remade when presets are added, removed or reordered, but
// not when a preset keeps its id and changes its name or colour.
void PaletteSection::rebuildTiles() {
    QStringList ids;
    for (const CatalogPreset& preset : m_flow.presets())
        ids.append(preset.id);
    if (ids == m_tileIds)
        return;
    m_tileIds = ids;
    // The list holds the dots, while the tile is the parent that also carries the name, so
    // deleting the parent removes both. It is delayed because a dot's own click may have led here.
    for (ColorDot* tile : std::as_const(m_tiles))
        tile->parentWidget()->deleteLater();
    m_tiles.clear();
    // The cast holds because flowBox() gave this box its layout; another kind of layout there
    // would break it.
    auto* flow = static_cast<FlowLayout*>(m_tileBox->layout());
    for (const CatalogPreset& preset : m_flow.presets()) {
        auto* tile = new QWidget;
        tile->setFixedWidth(72);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* dot = new ColorDot(preset.accent, 44, QStringLiteral("Paleta ") + preset.name, true, true);
        dot->setObjectName(QStringLiteral("palette:") + preset.id);
        // Copied for the click handler, which runs long after this loop and must not depend on the
        // preset still being in the list.
        const QString id = preset.id;
        connect(dot, &QAbstractButton::clicked, this, [this, id] { m_flow.choosePalette(id); });
        column->addWidget(dot, 0, Qt::AlignHCenter);
        auto* name = plainLabel(QString(), withSecondaryColor(appTextTheme().bodySmall));
        name->setAlignment(Qt::AlignHCenter);
        // Cut to 72 px, the fixed width of the tile, so that a long name does not run into its
        // neighbour. The full name is still in the dot's accessible name.
        name->setText(elidedText(name->fontMetrics(), preset.name, 72));
        column->addWidget(name);
        flow->addWidget(tile);
        m_tiles.append(dot);
    }
    // Made after the rest of the section: Tab still meets them first, where they are drawn.
    chainAfter(m_header, QList<QWidget*>(m_tiles.begin(), m_tiles.end()));
}

// An unset palette counts as "clasico", and an id that no preset has still reads "Clásico", so
// there is a name even before presets are loaded. An own accent is appended, as in "Clásico ·
// #0E8F6B".
QString PaletteSection::subtitle() const {
    const QString paletteId = m_flow.theme().palette.value_or(QStringLiteral("clasico"));
    QString name = QStringLiteral("Clásico");
    for (const CatalogPreset& preset : m_flow.presets())
        if (preset.id == paletteId) {
            name = preset.name;
            break;
        }
    if (const std::optional<QString>& accent = m_flow.theme().accent)
        return name + QStringLiteral(" · ") + *accent;
    return name;
}

// The first colour found wins: the own accent if it parses, then the accent of the chosen palette,
// then the app's own accent when the palette is not in the list. A half-typed accent therefore
// falls back to the palette's colour.
QColor PaletteSection::swatchColor() const {
    if (const std::optional<QColor> own = parseHex(m_flow.theme().accent.value_or(QString())))
        return *own;
    const QString paletteId = m_flow.theme().palette.value_or(QStringLiteral("clasico"));
    for (const CatalogPreset& preset : m_flow.presets())
        if (preset.id == paletteId)
            return preset.accent;
    return AppColors::accent();
}

// Picks at most one remark about the own colour, and an empty result hides the line. Contrast is
// judged against the light background of the chosen preset, or of the first preset if the id is
// unknown, or against white when there are none, whatever mode the theme is in.
QString PaletteSection::note() const {
    const CatalogTheme& theme = m_flow.theme();
    const QString paletteId = theme.palette.value_or(QStringLiteral("clasico"));
    const CatalogPreset* contrastPreset = nullptr;
    for (const CatalogPreset& preset : m_flow.presets())
        if (preset.id == paletteId) {
            contrastPreset = &preset;
            break;
        }
    if (!contrastPreset && !m_flow.presets().isEmpty())
        contrastPreset = &m_flow.presets().first();
    const QColor background = contrastPreset ? contrastPreset->light.bg : catalog_colors::kWhite;
    const std::optional<QColor> own = parseHex(theme.accent.value_or(QString()));
    const std::optional<ResolvedAccent>& resolved = m_flow.resolvedAccent();
    // The resolved ink is quoted only while the accent equals the saved one; after an edit it
    // could describe a different colour, so the general remark below is used instead. The wording
    // follows the background: on white, whose luminance is 1, the text is said to look darker.
    if (resolved && resolved->adjusted && theme.accent == m_flow.savedTheme().accent && own)
        return QStringLiteral("Para que se lea bien, el texto con tu color se ve más ") +
               (luminance(background) > 0.5 ? QStringLiteral("oscuro") : QStringLiteral("claro")) +
               QStringLiteral(" (") + hexOf(resolved->inkLight) +
               QStringLiteral("). Los botones usan tu color tal cual.");
    // Skipped when the accent already has an error, so that the error line and this promise of an
    // adjustment do not appear together.
    if (own && contrast(*own, background) < kReadableContrast &&
        !themeErrorOf(m_flow.errors(), QStringLiteral("accent")))
        return QStringLiteral(
            "Los botones usarán tu color. El texto con ese color se ajusta solo para que se lea bien.");
    return QString();
}

// Copies the flow's text into the field when something other than typing changed it. refresh()
// does not do this, so the owner has to call it too. The comparison avoids a needless setText(),
// which would move the cursor, and the field is null until the section is first opened.
void PaletteSection::takeFields() {
    if (m_field && m_field->text() != m_flow.accentText())
        m_field->setText(m_flow.accentText());
}

// The header is brought up to date even when folded, as it is then all the user sees of the
// colours; the rest is skipped until toggle() opens the section.
void PaletteSection::refresh() {
    // The label may not have been laid out yet and report a tiny width, so at least 80 px is
    // assumed to keep some of the text. The tooltip and the accessible label carry it uncut.
    m_subtitle->setText(elidedText(m_subtitle->fontMetrics(), subtitle(), std::max(80, m_subtitle->width())));
    m_subtitle->setToolTip(subtitle());
    m_header->setAccessibleLabel(QStringLiteral("Colores, ") + subtitle());
    m_swatch->update();
    if (!m_contents || !m_open)
        return;
    // Has to come before the marking below, which walks the tiles and would otherwise miss newly
    // made ones.
    rebuildTiles();
    const CatalogTheme& theme = m_flow.theme();
    const QString paletteId = theme.palette.value_or(QStringLiteral("clasico"));
    for (ColorDot* tile : std::as_const(m_tiles))
        tile->setChosen(tile->objectName() == QStringLiteral("palette:") + paletteId);
    // Matches the stored text exactly, so an accent typed by hand that is not among the choices
    // leaves every dot unmarked.
    for (ColorDot* dot : std::as_const(m_accentDots))
        dot->setChosen(theme.accent && dot->objectName() == QStringLiteral("accent:") + *theme.accent);
    m_usePalette->setVisible(theme.accent.has_value());
    setDesignError(m_error, themeErrorOf(m_flow.errors(), QStringLiteral("accent")));
    const QString text = note();
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
    m_mode->show(theme.mode, QStringLiteral("light"));
    // The zone editors do not watch the flow, so they are refreshed from here after each change,
    // including the ones they made themselves.
    m_profile->refresh();
    m_products->refresh();
}

} // namespace verallo
