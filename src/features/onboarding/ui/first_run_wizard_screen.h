#pragma once

#include "app/ui/step_page.h"
#include "features/onboarding/ui/first_run_wizard.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QCheckBox;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class ChoiceTile;
class KeyButton;
class TextBlock;

// "/asistente-inicial": the first-run wizard's three pages (kind of business, sample products, practice)
// under "Paso N de 3", with "Saltar" on the first two. The back key goes back unless products are being
// created.
class FirstRunWizardScreen : public StepPage {
    Q_OBJECT
public:
    // `router` is the one to leave through; when null, the router that shows the screen.
    FirstRunWizardScreen(ProviderContainer& container, Router* router = nullptr, QWidget* parent = nullptr);

    FirstRunWizard& wizard() const { return *m_wizard; }

    // The creation button, "Agregar mi primer producto" and "Saltar"; each task ends once the outcome is
    // shown or the screen has left.
    QCoro::Task<> pressCreate();
    QCoro::Task<> pressFirstProduct();
    QCoro::Task<> pressSkip();

    ChoiceTile* typeTile(int index) const { return m_typeTiles.value(index); }
    // The sample rows of the chosen kind, in list order.
    const QList<QCheckBox*>& sampleBoxes() const { return m_boxes; }
    TextBlock* categoriesLine() const { return m_categories; }
    KeyButton* createButton() const { return m_create; }
    KeyButton* firstProductButton() const { return m_firstProduct; }
    KeyButton* backButton() const;
    TextBlock* practiceTitle() const { return m_practiceTitle; }
    // The three practice buttons: goods received, a practice sale, home.
    KeyButton* practiceButton(int index) const { return m_practice.value(index); }

private:
    QWidget* buildTypes();
    QWidget* buildSamples();
    QWidget* buildFirstProduct();
    QWidget* buildPractice();
    void fillSamples();
    void putButtonsAfterSamples();
    void refresh();
    void leave(const QString& route);
    // Shows what a step of the wizard came to, once it has, while the screen is still up.
    QCoro::Task<> present(QCoro::Task<WizardOutcome> step);
    void apply(const WizardOutcome& outcome);

    FirstRunWizard* m_wizard;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_typesPage = nullptr;
    QWidget* m_samplesPage = nullptr;
    QWidget* m_firstProductPage = nullptr;
    QWidget* m_practicePage = nullptr;
    QList<ChoiceTile*> m_typeTiles;
    QVBoxLayout* m_sampleList = nullptr;
    QList<QCheckBox*> m_boxes;
    std::optional<int> m_filledType;
    bool m_buttonsAfterSamples = false;
    TextBlock* m_categories = nullptr;
    KeyButton* m_create = nullptr;
    KeyButton* m_samplesBack = nullptr;
    KeyButton* m_firstProduct = nullptr;
    KeyButton* m_firstProductBack = nullptr;
    TextBlock* m_practiceTitle = nullptr;
    QList<KeyButton*> m_practice;
};

} // namespace verallo
