#pragma once

#include "app/ui/key_card.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace verallo {

class AnimatedValueText;
class GoalRing;
class RollingNumber;
class TextBlock;
class TextLine;

// What the today card shows, worded already by the dashboard.
struct HeroValues {
    // Today's total, or "—" / "…".
    QString totalText;
    std::optional<QString> usdText;
    // None while there is no summary.
    std::optional<int> count;
    std::optional<QString> averageText;
    std::optional<int> goalPercent;
    // Given only from 2 on.
    std::optional<int> streak;
    // The goal waits for two weeks of figures (an administrator's card).
    bool goalPending = false;
    // The weekday the goal speaks of ("martes").
    QString weekday;

    bool operator==(const HeroValues& other) const = default;
};

// The big card at the top of the narrow dashboard: "Ventas de hoy" with the count (rolling up) or the total,
// the day goal's ring, a sentence about the day with the average and the dollars, the goal line and the
// selling streak. A tap runs `onTap`; the ring opens the goal's explanation.
class HeroCard : public KeyCard {
    Q_OBJECT
public:
    explicit HeroCard(HeroValues values, std::function<void()> onTap, QWidget* parent = nullptr);

    const HeroValues& values() const { return m_values; }
    // Brings the card up to date in place.
    void setValues(const HeroValues& values);

    // What is shown now (null or hidden parts are absent).
    RollingNumber* countNumber() const { return m_count; }
    QString countWord() const;
    QString figureText() const;
    QString sentence() const;
    QString secondaryLine() const;
    QString goalLine() const;
    QString streakText() const;
    GoalRing* ring() const { return m_ring; }

private:
    void apply();

    HeroValues m_values;
    AnimatedValueText* m_figure;
    QWidget* m_countRow;
    RollingNumber* m_count;
    TextLine* m_countWord;
    GoalRing* m_ring = nullptr;
    QWidget* m_ringBox;
    TextBlock* m_quiet;
    QWidget* m_soldRow;
    TextLine* m_soldLead;
    TextLine* m_soldTotal;
    TextBlock* m_secondary;
    QWidget* m_goalRow;
    QLabel* m_goalIcon;
    TextBlock* m_goal;
    QWidget* m_streak;
    TextLine* m_streakText;
};

} // namespace verallo
