#pragma once

#include "app/ui/accessible_node.h"
#include "app/ui/dialog_card.h"
#include "core/async/alive_token.h"
#include "features/tour/data/tour_steps.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;

namespace verallo {

class KeyButton;
class TextBlock;

// The card of one tour step: "N de M", the title, the explanation and the buttons "Saltar", "Atrás" (not on
// the first step) and "Siguiente" ("Listo" on the last), on the dialogs' surface. Screen readers hear it as
// one group, announced at each step.
class TourCard : public DialogCard, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    explicit TourCard(QWidget* parent = nullptr);

    // Shows step `step`, the `position`-th (from 1) of `total`.
    void setStep(const TourStep& step, int position, int total, bool first, bool last);

    QPushButton* skipButton() const { return m_skip; }
    QPushButton* backButton() const { return m_back; }
    KeyButton* nextButton() const { return m_next; }
    QString counterText() const;
    QString titleText() const;
    QString bodyText() const;
    // The height the card needs at `width` to show everything without scrolling.
    int heightFor(int width) const;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Grouping; }
    QString accessibleNodeLabel() const override { return m_label; }

private:
    QWidget* m_body;
    QScrollArea* m_scroll;
    TextBlock* m_counter;
    TextBlock* m_title;
    TextBlock* m_text;
    QWidget* m_buttons;
    QPushButton* m_skip;
    QPushButton* m_back;
    KeyButton* m_next;
    QString m_label;
};

// The guided tour over the whole window: a dim layer with a rounded hole around the control of the step
// shown and the step's card above or below it. It takes every click and key while it is up: the controls in
// the hole are only shown. Esc ends the tour, as "Saltar" does; Tab goes round the card's buttons.
//
// `resolve` opens a step's place and gives the control's rectangle in window coordinates, or nothing when
// the control is not there (the step is then skipped in the direction of travel); `finish` ends the tour and
// takes the overlay away.
class TourOverlay : public QWidget {
    Q_OBJECT
public:
    using Resolve = std::function<QCoro::Task<std::optional<QRect>>(const TourStep& step)>;

    static constexpr int kHolePadding = 6;
    static constexpr qreal kHoleRadius = 18;
    static constexpr int kCardGap = 14;
    static constexpr int kCardInset = 20;
    static constexpr int kCardMinHeight = 180;

    TourOverlay(QWidget* window, QList<TourStep> steps, Resolve resolve, std::function<void()> finish);
    ~TourOverlay() override;

    // Looks for the first step.
    void start();

    // -1 until a step is shown.
    int currentIndex() const { return m_index; }
    const QList<TourStep>& steps() const { return m_steps; }
    // The shown step's control, and the hole around it; empty while no step is shown.
    QRect targetRect() const { return m_target; }
    QRect holeRect() const;
    // Whether a step is being looked for (the buttons do nothing meanwhile).
    bool isBusy() const { return m_busy; }
    TourCard* card() const { return m_card; }

    // What the card's buttons do.
    void next();
    void back();
    void skip();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<> go(int index, int direction);
    void showStep(int index, const QRect& target);
    void placeCard();
    void cover();
    // Puts the keys back on the card (or the overlay) when something behind took them.
    void keepTheKeys();
    // Keeps the hole on `control` (the step's) as it or anything around it moves or changes size.
    void follow(QWidget* control);
    void refollow();

    QList<TourStep> m_steps;
    Resolve m_resolve;
    std::function<void()> m_finish;
    TourCard* m_card;
    int m_index = -1;
    QRect m_target;
    QPointer<QWidget> m_followed;
    QList<QPointer<QWidget>> m_watched;
    bool m_busy = false;
    AliveToken m_alive;
};

} // namespace verallo
