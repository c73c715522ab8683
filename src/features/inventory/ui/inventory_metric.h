#pragma once

#include <QWidget>

class QVBoxLayout;

namespace verallo {

class AnimatedValueText;
class KeyCard;
class TextBlock;

// A figure of the inventory's wide form: a small semi-bold caption in the secondary colour over a large
// figure, drawn smaller when it is wider than its card.
class InventoryMetric : public QWidget {
    Q_OBJECT
public:
    explicit InventoryMetric(const QString& caption, QWidget* parent = nullptr);

    // `metric` on the card it is shown on.
    static KeyCard* onCard(InventoryMetric* metric);

    // Shows `value`, in the warning colour when `warning`.
    void set(const QString& value, bool warning);
    TextBlock* captionText() const { return m_caption; }
    AnimatedValueText* valueText() const { return m_value; }

private:
    // A figure of the given colour, in place of the one shown.
    void makeValue(bool warning);

    QVBoxLayout* m_column;
    TextBlock* m_caption;
    AnimatedValueText* m_value = nullptr;
    bool m_warning = false;
};

} // namespace verallo
