#pragma once

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace verallo {

class SoftDialog;

// One line of the unit sheet's list, top to bottom.
struct UnitSheetItem {
    enum class Kind { Header, Unit, NoResults };
    Kind kind = Kind::Unit;
    // The heading, the unit's title ("Kilogramo (kg)") or the no-results text.
    QString text;
    // What choosing the unit gives.
    QString value;
    // The unit is the current one.
    bool checked = false;

    bool operator==(const UnitSheetItem& other) const = default;
};

// The list above "Otra unidad…": for a query, the matching units without headings (or the no-results text);
// without one, "Actual" for a current unit outside the catalogue, "Más usadas", then every group under its
// heading.
QList<UnitSheetItem> unitSheetItems(const QString& query, const QString& currentUnit);

// A unit row: its title, and a check mark in the accent colour when it is the current unit. Tab reaches
// it; Space or Enter chooses it.
class UnitTile : public QAbstractButton {
    Q_OBJECT
public:
    UnitTile(const UnitSheetItem& item, QWidget* parent = nullptr);

    const QString& value() const { return m_value; }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_value;
    bool m_current;
};

// The unit picker: a sheet along the bottom that opens at 85 % of the window's height and is dragged by its
// handle between 50 and 95 %, closing when dragged below 50 %. A search field folds accents; "Otra unidad…"
// takes a unit of up to 20 characters of the user's own.
class UnitSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kOpenFraction = 0.85;
    static constexpr qreal kMinFraction = 0.5;
    static constexpr qreal kMaxFraction = 0.95;
    static constexpr int kMaxWidth = 640;
    static constexpr int kCustomMaxLength = 20;

    UnitSheet(SoftDialog& dialog, QString currentUnit);

    qreal fraction() const { return m_fraction; }
    // Where a drag of the handle leaves the sheet: below the minimum it closes.
    void dragTo(qreal fraction);
    void endDrag();

    void setQuery(const QString& query);
    const QList<UnitSheetItem>& items() const { return m_items; }
    QList<UnitTile*> tiles() const { return m_tiles; }
    QLineEdit* searchField() const { return m_search; }
    QLineEdit* customField() const { return m_custom; }
    QPushButton* useButton() const { return m_use; }
    QWidget* handle() const { return m_handle; }
    // Closes the sheet with `value`.
    void choose(const QString& value);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void refreshUse();
    void chooseCustom();

    QPointer<SoftDialog> m_dialog;
    QString m_current;
    qreal m_fraction = kOpenFraction;
    bool m_closeOnRelease = false;
    std::optional<int> m_dragStartY;
    qreal m_dragStartFraction = kOpenFraction;
    QList<UnitSheetItem> m_items;
    QList<UnitTile*> m_tiles;
    QWidget* m_handle = nullptr;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLineEdit* m_custom = nullptr;
    QPushButton* m_use = nullptr;
};

// Opens the unit picker over the page of `context` and gives the chosen unit, or none when it was closed
// without a choice.
QCoro::Task<std::optional<QString>> showUnitPicker(QWidget* context, QString currentUnit);

} // namespace verallo
