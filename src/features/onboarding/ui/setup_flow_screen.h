#pragma once

#include "app/ui/step_page.h"
#include "features/onboarding/ui/setup_flow.h"

#include <QCoroTask>
#include <QList>

#include <map>

class QCheckBox;
class QGridLayout;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class ChoiceTile;
class KeyButton;
class TabFade;

// "/configuracion-inicial": the setup flow's pages, one question each, under "Paso N de M" and a progress
// line, with "Saltar" and the main button. It shows a loader until the flow has read what it starts from,
// and leaves for "/inicio" (and the page the flow names) when the flow ends. The back key closes it unless a
// save runs.
class SetupFlowScreen : public StepPage {
    Q_OBJECT
public:
    // `router` is the one to leave through; when null, the router that shows the screen.
    SetupFlowScreen(ProviderContainer& container, Router* router = nullptr, QWidget* parent = nullptr);

    SetupFlow& flow() const { return *m_flow; }

    // The main button and "Saltar"; each task ends once the outcome is shown or the screen has left.
    QCoro::Task<> pressMain();
    QCoro::Task<> pressSkip();
    // The birthday tile: asks for a date and keeps it when one is picked.
    QCoro::Task<> chooseBirthday();

    bool showsLoader() const;
    KeyButton* mainButton() const { return m_main; }
    // The tile of an answer on the page of `step`: a method code, "si"/"no"/"luego", a cost method or a
    // category code; the birthday tile for the profile page (any key). Null when there is none.
    ChoiceTile* tile(SetupStep step, const QString& key = {}) const;
    QCheckBox* emailSwitch() const { return m_email; }
    QCheckBox* pushSwitch() const { return m_push; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildPage(SetupStep step);
    QWidget* question(const QString& title, const QString& explanation, QVBoxLayout*& column);
    void refresh();
    void showStep(SetupStep step);
    void arrangeCategories(int columns);
    // Shows what a step of the flow came to, once it has, while the screen is still up.
    QCoro::Task<> present(QCoro::Task<SetupOutcome> step);
    void apply(const SetupOutcome& outcome);

    SetupFlow* m_flow;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loader = nullptr;
    QStackedWidget* m_pages = nullptr;
    TabFade* m_fade = nullptr;
    std::map<SetupStep, QWidget*> m_pageOf;
    std::map<std::pair<SetupStep, QString>, ChoiceTile*> m_tiles;
    QGridLayout* m_categoryGrid = nullptr;
    QList<ChoiceTile*> m_categoryTiles;
    int m_categoryColumns = 0;
    QCheckBox* m_email = nullptr;
    QCheckBox* m_push = nullptr;
    QVBoxLayout* m_bottom = nullptr;
    KeyButton* m_main = nullptr;
    std::optional<SetupStep> m_shown;
};

} // namespace verallo
