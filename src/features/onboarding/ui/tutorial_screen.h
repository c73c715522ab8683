#pragma once

#include "features/onboarding/ui/tutorial_flow.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class KeyButton;
class Router;
class TabFade;
class TutorialDots;

// "/tutorial" (the news of this build with "?novedades=1"): full-screen slides with "Omitir" at the top, a
// row of dots and the main button. Leaving by any way (the back key included) records the tutorial, then
// closes the page, or opens the general tutorial in its place from the last page of the news.
class TutorialScreen : public QWidget {
    Q_OBJECT
public:
    // `router` is the one to leave through; when null, the router that shows the screen.
    TutorialScreen(ProviderContainer& container, bool newsOnly, Router* router = nullptr,
                   QWidget* parent = nullptr);

    TutorialFlow& flow() const { return *m_flow; }

    // "Omitir", the main button on the last page and the back key (`full` false); "Ver el tutorial completo"
    // (`full` true). The task ends once the screen has left.
    QCoro::Task<> leave(bool full = false);

    KeyButton* skipButton() const { return m_skip; }
    KeyButton* mainButton() const { return m_main; }
    KeyButton* fullButton() const { return m_full; }
    // The slide titles shown, in order.
    QStringList slideTitles() const;
    // "Paso N de M", what the dots say to screen readers.
    QString stepText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildSlides();
    void refresh();

    Router* m_router;
    TutorialFlow* m_flow;
    QList<TutorialSlide> m_built;
    KeyButton* m_skip = nullptr;
    QStackedWidget* m_pager = nullptr;
    TabFade* m_fade = nullptr;
    TutorialDots* m_dots = nullptr;
    KeyButton* m_main = nullptr;
    KeyButton* m_full = nullptr;
    QVBoxLayout* m_bottom = nullptr;
    bool m_leaving = false;
};

} // namespace verallo
