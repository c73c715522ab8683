#pragma once

#include "app/ui/accessible_node.h"

#include <QFont>
#include <QList>
#include <QStaticText>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace verallo {

class AnimatedValueText;
class TextBlock;

// The geometry and colour rules of the bar chart, apart from the widget so that they can be checked alone.
namespace bar_chart {

inline constexpr int kHeaderHeight = 24;
inline constexpr int kPlotHeight = 180;
inline constexpr int kLabelsHeight = 22;
inline constexpr int kGrowMs = 420;
inline constexpr int kStaggerMs = 18;
inline constexpr int kStaggerCap = 20;

// 8 between slots up to 20 bars, 3 above.
qreal gap(int count);
// Each slot's width: what is left of `width` after the gaps, shared, clamped to 2..40.
qreal slotWidth(qreal width, int count);
// The left edge of slot `index`: the slots spread over `width` with equal space between them.
qreal slotLeft(qreal width, int count, int index);
// The slot under `x`, or none in the space between slots.
std::optional<int> slotAt(qreal x, qreal width, int count);
// The bar the header names: the one tapped, else the first of the largest while that is above 0.
std::optional<int> shownIndex(const QList<double>& values, std::optional<int> selected);
// The fraction of the plot a value fills: its share of the largest value (and 0), 0 when that is not above 0.
qreal targetFraction(double value, const QList<double>& values);
// The drawn height of a bar at `fraction`: at least 4 for a value above 0, at least 2 otherwise, at most the
// plot.
qreal barHeight(qreal fraction, double value);
// How long bar `index` takes to grow: 420 ms, 18 ms more per bar before it up to the 21st.
int growMs(int index);
// The corners' radius: 6 for slots wider than 10, else 2.
qreal radius(qreal slot);

enum class Tone { Track, Shown, Other };
// A value of exactly 0 in the track colour, the shown bar in the second accent, the rest in the accent at
// 45 %.
Tone toneOf(double value, int index, std::optional<int> shown);

} // namespace bar_chart

// An animated bar chart: a header that names the highlighted bar (the largest at first; a tap on any bar's
// slot moves it there), the bars standing on a 180-high plot, and a label under each. Every bar grows from
// where it stands to its new height on one clock, each a little later than the one before it. A chart given
// a different number of values forgets which bar was tapped. Left and Right move the highlight by keyboard.
class BarChart : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    using LabelFor = std::function<QString(int index)>;

    BarChart(QList<double> values, QStringList labels, LabelFor labelFor, QString accessibleName,
             QWidget* parent = nullptr);

    void setData(QList<double> values, QStringList labels, LabelFor labelFor);
    // Selects bar `index` as a tap on its slot does.
    void select(int index);
    // Half transparent while what it shows is being read again.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    // What a screen reader says for the whole chart, in place of its name and the highlighted bar.
    void setSpokenLabel(const QString& label);

    const QList<double>& values() const { return m_values; }
    const QStringList& labels() const { return m_labels; }
    std::optional<int> selected() const { return m_selected; }
    std::optional<int> shown() const { return bar_chart::shownIndex(m_values, m_selected); }
    // What the header says now.
    QString headerText() const;
    // The fraction bar `index` is drawn at this moment.
    qreal animatedFraction(int index) const;
    bool isAnimating() const { return m_clock.state() == QAbstractAnimation::Running; }
    QVariantAnimation* clock() { return &m_clock; }
    // The plot's rectangle in the chart's coordinates.
    QRectF plotRect() const;
    // Where bar `index` is drawn, for the tests and the accessibility tree.
    QRectF barRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Chart; }
    QString accessibleNodeLabel() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showHeader();
    void startGrowing();

    QList<double> m_values;
    QStringList m_labels;
    QList<QStaticText> m_laidOut;
    QFont m_laidOutFont;
    LabelFor m_labelFor;
    QString m_accessibleName;
    QString m_spokenLabel;
    bool m_dimmed = false;
    std::optional<int> m_selected;
    AnimatedValueText* m_header;
    TextBlock* m_empty;
    // One clock for every bar: each reads its own progress from the time elapsed.
    QVariantAnimation m_clock;
    QList<qreal> m_from;
    QList<qreal> m_to;
    int m_elapsed = 0;
};

} // namespace verallo
