#pragma once

#include "features/catalog_design/data/theme_rules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace verallo {

class AnimatedSize;
class ChoiceChip;
class ColorDot;
class CustomizeCatalogFlow;
class DesignSeg;
class FoldHeader;
class IconButton;
class LabeledField;

// The twelve own accents offered, and the fourteen zone colours.
const QStringList& accentChoices();
const QStringList& zoneChoices();

// "Forma y letra": the products' layout, the corners, the font, the text size and whether the stock shows.
class LookSection : public QWidget {
    Q_OBJECT
public:
    explicit LookSection(CustomizeCatalogFlow& flow, QWidget* parent = nullptr);
    void refresh();

    DesignSeg* layoutChoice() const { return m_layout; }
    DesignSeg* cornersChoice() const { return m_corners; }
    DesignSeg* scaleChoice() const { return m_scale; }
    const QList<ChoiceChip*>& fontChips() const { return m_fonts; }
    QCheckBox* stockSwitch() const { return m_stock; }

private:
    CustomizeCatalogFlow& m_flow;
    DesignSeg* m_layout;
    DesignSeg* m_corners;
    DesignSeg* m_scale;
    QList<ChoiceChip*> m_fonts;
    QCheckBox* m_stock;
};

// The background of one zone: none, one colour or a gradient, its colours and a sample strip in its ink.
class ZoneEditor : public QWidget {
    Q_OBJECT
public:
    ZoneEditor(std::function<std::optional<ZoneBg>()> zone,
               std::function<void(std::optional<ZoneBg>)> setZone, QString where, QWidget* parent = nullptr);
    void refresh();

    DesignSeg* kindChoice() const { return m_kind; }
    // The circles of "solid", "from" or "to".
    QList<ColorDot*> swatches(const QString& slot) const;
    QWidget* sample() const { return m_sample; }

private:
    std::function<std::optional<ZoneBg>()> m_zone;
    std::function<void(std::optional<ZoneBg>)> m_setZone;
    DesignSeg* m_kind;
    QWidget* m_solid;
    QWidget* m_gradient;
    QList<ColorDot*> m_solidDots;
    QList<ColorDot*> m_fromDots;
    QList<ColorDot*> m_toDots;
    QWidget* m_sample;
};

// "Colores", folded when the editor opens: the palette tiles, the own accent (circles and a field) with its
// notes, light or dark, and the two zone backgrounds. Its contents are made the first time it opens.
class PaletteSection : public QWidget {
    Q_OBJECT
public:
    explicit PaletteSection(CustomizeCatalogFlow& flow, QWidget* parent = nullptr);
    void refresh();
    // The field takes the flow's text (after a load, a tile or a circle).
    void takeFields();

    bool isOpen() const { return m_open; }
    void toggle();
    FoldHeader* header() const { return m_header; }
    QString subtitle() const;
    QColor swatchColor() const;
    // The note under the field; empty when none shows.
    QString note() const;

    const QList<ColorDot*>& tiles() const { return m_tiles; }
    const QList<ColorDot*>& accentDots() const { return m_accentDots; }
    QLineEdit* accentField() const { return m_field; }
    IconButton* paletteButton() const { return m_usePalette; }
    QLabel* accentError() const { return m_error; }
    DesignSeg* modeChoice() const { return m_mode; }
    ZoneEditor* profileZone() const { return m_profile; }
    ZoneEditor* productsZone() const { return m_products; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void rebuildTiles();

    CustomizeCatalogFlow& m_flow;
    bool m_open = false;
    FoldHeader* m_header;
    QWidget* m_swatch;
    QLabel* m_subtitle;
    QWidget* m_contents = nullptr;
    QVBoxLayout* m_column;
    QWidget* m_tileBox = nullptr;
    QStringList m_tileIds;
    QList<ColorDot*> m_tiles;
    QList<ColorDot*> m_accentDots;
    QLineEdit* m_field = nullptr;
    IconButton* m_usePalette = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_note = nullptr;
    DesignSeg* m_mode = nullptr;
    ZoneEditor* m_profile = nullptr;
    ZoneEditor* m_products = nullptr;
};

} // namespace verallo
