#pragma once

#include "features/dashboard/data/first_steps.h"

#include <QList>
#include <QVariantAnimation>
#include <QWidget>

class QCheckBox;

namespace verallo {

class KeyButton;
class KeyCard;
class Surface;
class TextBlock;
class TextLine;

// The bar of the first steps: `value` (0..1) of it filled in accent2 over the track, 10 px high with round
// ends. It grows from empty over 420 ms (ease-out cubic) when first shown and from where it stands when the
// value changes; at once under reduced motion.
class StepsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrowMs = 420;

    explicit StepsBar(qreal value, QWidget* parent = nullptr);
    void setValue(qreal value);
    qreal value() const { return m_value; }
    qreal shown() const { return m_shown; }
    QSize sizeHint() const override { return {120, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void grow();

    qreal m_value;
    qreal m_shown = 0;
    bool m_started = false;
    QVariantAnimation m_animation;
};

// "Primeros pasos": the checklist of a new shop on the dashboard, over `flow`, for the facts the dashboard
// gives. It shows nothing until the flow has read the device's choices, once hidden, and once everything is
// done.
class FirstStepsCard : public QWidget {
    Q_OBJECT
public:
    FirstStepsCard(FirstStepsFlow* flow, FirstStepsFacts facts, QWidget* parent = nullptr);

    FirstStepsFlow* flow() const { return m_flow; }
    void setFacts(const FirstStepsFacts& facts);
    // Whether the card shows anything now.
    bool isShowing() const;

    QString counterText() const;
    // The rows in order: the three counted steps, "Pon el precio del dólar", "Invita a un vendedor".
    const QList<Surface*>& rows() const { return m_rows; }
    QCheckBox* inviteBox() const { return m_invite; }
    // Null while every counted step is done.
    KeyButton* nextButton() const;
    KeyButton* hideButton() const { return m_hide; }
    StepsBar* bar() const { return m_bar; }

private:
    void apply();

    FirstStepsFlow* m_flow;
    FirstStepsFacts m_facts;
    KeyCard* m_card;
    TextLine* m_counter;
    StepsBar* m_bar;
    QList<Surface*> m_rows;
    QList<TextBlock*> m_texts;
    QList<QWidget*> m_marks;
    QCheckBox* m_invite;
    KeyButton* m_next;
    KeyButton* m_hide;
};

} // namespace verallo
