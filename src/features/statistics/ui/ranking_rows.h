#pragma once

#include "app/theme/app_colors.h"

#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace verallo {

// One row of a ranking: what it names, the value its bar measures and the value as shown.
struct RankingEntry {
    QString label;
    double value = 0;
    QString amount;
};

// A bar 6 high (or `height`) over the track colour, filled to `fraction` (0..1); it grows from empty over
// 420 ms as it first shows, at once under reduced motion.
class RankingBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrowMs = 420;

    RankingBar(qreal fraction, ThemeColor color, QWidget* parent = nullptr, int height = 6);
    qreal fraction() const { return m_fraction; }
    // The share drawn now.
    qreal shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    qreal m_fraction;
    ThemeColor m_color;
    qreal m_shown = 0;
    bool m_played = false;
    QVariantAnimation m_grow;
};

// The share of the largest of the first five values that `value` is: clamped to 0..1, 0 when that largest
// value is not above 0.
qreal rankingFraction(double value, const QList<RankingEntry>& entries);

// The first five rows of a ranking, each its label (two lines at most), its amount and under them a bar in
// `color` (the accent when none) scaled to the largest of the five.
class RankingRows : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 5;

    RankingRows(QList<RankingEntry> entries, std::optional<ThemeColor> color = std::nullopt,
                QWidget* parent = nullptr);

    const QList<RankingEntry>& entries() const { return m_entries; }
    QList<RankingBar*> bars() const { return m_bars; }

private:
    QList<RankingEntry> m_entries;
    QList<RankingBar*> m_bars;
};

} // namespace verallo
