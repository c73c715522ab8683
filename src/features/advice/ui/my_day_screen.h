#pragma once

#include "app/state/provider_watcher.h"
#include "app/theme/app_colors.h"
#include "features/advice/data/brief.h"

#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace verallo {

class EmptyState;
class HelpNote;
class IconButton;
class KeyButton;
class KeyCard;
class ScreenIntro;
class SoftDialog;
class TextBlock;
class VeralloLoader;

// The colour of a light: the danger, warning or success colour.
ThemeColor lightColor(Light light);
// "Hay que actuar", "Atención" or "Todo en orden".
QString lightTitle(Light light);

// The round dot of the day's light.
class LightDot : public QWidget {
    Q_OBJECT
public:
    explicit LightDot(QWidget* parent = nullptr);
    void setLight(Light light);
    Light light() const { return m_light; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Light m_light = Light::Green;
};

// "Tu día", the "Hoy" tab of the shop's figures: the day's light and headline, the estimated profit, at most
// three things to do now (each opens where it is done), the salaries due and the team's alerts, today's waste
// and a text to share. Pulling the page down, "Actualizar" or F5 asks for the brief again.
class MyDayScreen : public QWidget {
    Q_OBJECT
public:
    explicit MyDayScreen(ProviderContainer& container, QWidget* parent = nullptr);

    VeralloLoader* loader() const { return m_loader; }
    EmptyState* noneState() const { return m_none; }
    EmptyState* errorState() const { return m_error; }
    QWidget* content() const { return m_data; }
    ScreenIntro* intro() const { return m_intro; }
    LightDot* lightDot() const { return m_dot; }
    TextBlock* lightLabel() const { return m_lightTitle; }
    TextBlock* headline() const { return m_headline; }
    TextBlock* profit() const { return m_profit; }
    HelpNote* profitNote() const { return m_profitNote; }
    HelpNote* owedNote() const { return m_owedNote; }
    // The action cards shown now, in order; the "Nada urgente" card is apart.
    const QList<KeyCard*>& actionCards() const { return m_actionCards; }
    KeyCard* calmCard() const { return m_calm; }
    KeyCard* salaryCard() const { return m_salary; }
    KeyCard* alertsCard() const { return m_alerts; }
    TextBlock* wasteLine() const { return m_waste; }
    KeyButton* shareButton() const { return m_share; }

    QString shopName() const;
    SoftDialog* share();
    void reload();

private:
    void refresh();
    void showActions(const QList<BriefAction>& actions);

    ProviderWatcher m_watch;
    IconButton* m_refresh = nullptr;
    VeralloLoader* m_loader = nullptr;
    EmptyState* m_none = nullptr;
    EmptyState* m_error = nullptr;
    QWidget* m_data = nullptr;
    ScreenIntro* m_intro = nullptr;
    LightDot* m_dot = nullptr;
    TextBlock* m_lightTitle = nullptr;
    TextBlock* m_headline = nullptr;
    QWidget* m_profitBox = nullptr;
    TextBlock* m_profit = nullptr;
    HelpNote* m_profitNote = nullptr;
    HelpNote* m_owedNote = nullptr;
    QVBoxLayout* m_actionsLayout = nullptr;
    QList<KeyCard*> m_actionCards;
    std::optional<QList<BriefAction>> m_shownActions;
    KeyCard* m_calm = nullptr;
    KeyCard* m_salary = nullptr;
    KeyCard* m_alerts = nullptr;
    TextBlock* m_waste = nullptr;
    KeyButton* m_share = nullptr;
};

} // namespace verallo
