#pragma once

#include "app/theme/theme.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QProgressBar;
class QVBoxLayout;

namespace verallo {

class FormColumn;
class FormTitleBar;
class KeyButton;
class Router;

// How a stepped flow is framed.
struct StepPageSpec {
    // A thin line under the bar that fills as the steps go by.
    bool progress = false;
    // While true, the back key is refused: a step is being saved.
    std::function<bool()> busy;
};

// The scaffold of the stepped flows (the setup questions, the first-run wizard, the tours): a bar that says
// "Paso N de M" with "Saltar" at its end, the flow's body under it, and the flow's own controls at the foot.
// Escape, the back key and the mouse's back button go back, unless a step is being saved. Each page the flow
// shows takes the keys on its first control, once, while the scaffold is up.
class StepPage : public QWidget {
    Q_OBJECT
public:
    // `router` is the one to leave through; when null, the router that shows the page.
    StepPage(Router* router, StepPageSpec spec, QWidget* parent = nullptr);

    QString title() const;
    KeyButton* skipButton() const { return m_skip; }
    // Null without a progress line.
    QProgressBar* progress() const { return m_progress; }
    // The router to leave through; null when none shows the page.
    Router* router();

protected:
    // "Paso `number` de `count`", and the progress line at `number` of `count`.
    void showStepOf(int number, int count);
    // `body` under the bar, taking the height left; `foot` under it, when given.
    void setBody(QWidget* body, QWidget* foot = nullptr);
    // Puts the keys on the first control of `page` when it is not the last page to have had them, and as soon
    // as the scaffold shows when it is not shown yet.
    void focusPage(QWidget* page);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Router* m_router;
    std::function<bool()> m_busy;
    QVBoxLayout* m_layout;
    FormTitleBar* m_bar;
    KeyButton* m_skip;
    QProgressBar* m_progress = nullptr;
    QPointer<QWidget> m_toFocus;
    QPointer<QWidget> m_focused;
};

// The title of a step's page, and the text under it.
TextStyle stepTitleStyle();
TextStyle stepTextStyle();

// A step's page: a scrolling column at most `width` wide, centred, headed by `title` and, when not empty,
// `explanation`; `column` gets the column's layout, where the page's answers go.
FormColumn* stepQuestionPage(const QString& title, const QString& explanation, int width,
                             QVBoxLayout*& column);

} // namespace verallo
