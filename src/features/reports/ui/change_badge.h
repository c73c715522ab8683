#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace verallo {

// What the change badge says: "12 % vs. la semana anterior" (the change's size in whole percent, half away
// from zero), or "Sin datos de la semana anterior para comparar" without a change.
QString changeBadgeText(const std::optional<double>& ratio, const QString& comparedWith);
// Whether a change reads as a rise: no change counts as one.
inline bool changeBadgeRises(double ratio) {
    return ratio >= 0;
}

// The small line under a figure comparing it with the previous period: an up arrow and the text in the
// success colour for a rise or no change, a down arrow in the warning colour for a fall, or a plain small
// line when there is nothing to compare with.
class ChangeBadge : public QWidget {
    Q_OBJECT
public:
    // `ratio` as changeRatio gives it; `comparedWith` the period's previousName.
    ChangeBadge(std::optional<double> ratio, QString comparedWith, QWidget* parent = nullptr);

    void setChange(std::optional<double> ratio, const QString& comparedWith);
    QString text() const;
    // None without a ratio.
    std::optional<bool> rises() const;
    QLabel* arrow() const { return m_arrow; }
    QLabel* label() const { return m_text; }

private:
    std::optional<double> m_ratio;
    QString m_comparedWith;
    QLabel* m_arrow;
    QLabel* m_text;
};

} // namespace verallo
