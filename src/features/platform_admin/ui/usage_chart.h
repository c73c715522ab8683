#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace verallo {

// The daily bars of one usage counter: a bar per value, its label under it, and above them the text of the
// selected bar. The first highest bar is selected at first; a click (or the arrow keys) selects another.
// When every value is 0 the text reads "Sin ventas en este período". Drawn half transparent while `dimmed`.
// For screen readers it is one node with the label it is given.
class UsageChart : public QWidget {
    Q_OBJECT
public:
    using Caption = std::function<QString(int index)>;

    explicit UsageChart(int height, QWidget* parent = nullptr);

    void setData(QList<double> values, QStringList labels, Caption caption);
    void setDimmed(bool dimmed);
    void setSpokenLabel(const QString& label);

    int selected() const { return m_selected; }
    void select(int index);
    // What the chart shows above its bars.
    QString headline() const;
    bool isDimmed() const { return m_dimmed; }
    const QStringList& labels() const { return m_labels; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRectF barsArea() const;

    QList<double> m_values;
    QStringList m_labels;
    Caption m_caption;
    int m_selected = -1;
    bool m_dimmed = false;
};

} // namespace verallo
