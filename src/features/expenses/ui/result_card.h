#pragma once

#include "features/expenses/data/expenses_flow.h"

#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

class AnimatedValueText;
class GroupedSection;
class TextBlock;

// The estimated net profit on a card whose diagonal gradient is green for a gain (0 included) and red for a
// loss; a change between the two fades the colours over 280 ms (at once under reduced motion), and a change
// of the figure cross-fades.
class ResultCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColourMs = 280;

    explicit ResultCard(const ProfitResult& result, QWidget* parent = nullptr);

    void setResult(const ProfitResult& result);
    bool isPositive() const { return m_positive; }
    // 0 shows the loss colours, 1 the gain colours.
    qreal gainShare() const { return m_gain; }
    AnimatedValueText* figure() const { return m_figure; }
    TextBlock* caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_positive = true;
    qreal m_gain = 1;
    QVariantAnimation m_colours;
    AnimatedValueText* m_figure;
    TextBlock* m_caption;
};

// "Cómo se calcula": one row per figure, from sales to the net profit, with what is subtracted marked.
GroupedSection* makeProfitSection(const ProfitResult& result);

} // namespace verallo
