#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/segmented_choice.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace verallo {

class KeyCard;

// A section card of the design editor: the icon and the title, an optional hint in small text, then the
// controls the section adds to `body()`.
class DesignSection : public QWidget {
    Q_OBJECT
public:
    DesignSection(const QString& title, VrIcon icon, const QString& hint = {}, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    QString title() const { return m_title; }

private:
    QString m_title;
    QVBoxLayout* m_body;
};

// A sub-heading inside a section.
QLabel* designLabel(const QString& text);
// The error line under a group of controls: the danger colour at 12.5 px; hidden while there is none.
QLabel* designErrorLine();
void setDesignError(QLabel* line, const std::optional<QString>& text);
// A small text inside a section, in the secondary colour.
QLabel* designNote(const QString& text = {});

// A segmented choice over stored values: shows the one whose value is `value`, or `fallback` when there is
// none; a value among none of the options shows none chosen. Choosing another segment calls `chosen` with
// its stored value; the chosen one changes nothing.
class DesignSeg : public SegmentedChoice {
    Q_OBJECT
public:
    using Options = QList<std::pair<QString, QString>>;
    DesignSeg(Options options, std::function<void(const QString&)> chosen, QWidget* parent = nullptr);
    void show(const std::optional<QString>& value, const QString& fallback);
    const Options& options() const { return m_options; }

private:
    Options m_options;
    std::function<void(const QString&)> m_chosen;
};

// A colour to pick: a circle of `diameter` filled with the colour, a border when chosen (3 px in the label
// colour) or, when `outlined`, a thin one otherwise; a check mark when `checked` marks the choice. Screen
// readers hear `name` and whether it is chosen.
class ColorDot : public QAbstractButton {
    Q_OBJECT
public:
    ColorDot(const QColor& color, int diameter, QString name, bool outlined, bool checkMark = false,
             QWidget* parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_diameter;
    QString m_name;
    bool m_outlined;
    bool m_checkMark;
    bool m_chosen = false;
};

// A list whose rows move by their handle alone: dragging a handle (or Alt+Up / Alt+Down on it) asks
// `moved(from, to)`, `to` the drop position counted before the row is taken out. Rows are rebuilt only when
// their keys change.
class ReorderList : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString key;
        QString title;
        // A widget at the row's end (a remove button); the list takes it.
        QWidget* trailing = nullptr;
    };
    explicit ReorderList(std::function<void(int from, int to)> moved, QWidget* parent = nullptr);
    void setRows(const QList<Row>& rows);
    QStringList keys() const { return m_keys; }
    QWidget* handle(int index) const;
    // The drop position for a handle dragged to `y` in the list's coordinates.
    int dropIndexAt(int y) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* m_column;
    QStringList m_keys;
    QList<QWidget*> m_rows;
    QList<QWidget*> m_handles;
    std::function<void(int, int)> m_moved;
    int m_dragging = -1;
};

} // namespace verallo
