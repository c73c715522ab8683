#pragma once

#include "app/ui/settings_row.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QPushButton;

namespace verallo {

class ProviderContainer;
class TextBlock;

// "Probar sonido y vibración": plays every cue once and shows, under the row, what the device offers. While
// it runs a loader shows at the row's end and taps do nothing; the report stays until the next run.
class FeedbackTestTile : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackTestTile(QWidget* parent = nullptr);

    SettingsRow* row() const { return m_row; }
    bool isRunning() const { return m_row->isBusy(); }
    // The last report; empty before the first run.
    QString report() const;

    QCoro::Task<> run();

private:
    SettingsRow* m_row;
    TextBlock* m_report;
};

// "¿Qué tal te va con Verallo?" with its three answers: "Contar mi opinión" (asked for good, and the
// feedback form opens), "Más tarde" (asked again in 7 days) and "Ahora no" (asked for good). The answer is
// stored first; `onDone` runs once it is, and the prompt stays when storing failed.
class FeedbackPrompt : public QWidget {
    Q_OBJECT
public:
    FeedbackPrompt(ProviderContainer& container, std::function<void()> onDone, QWidget* parent = nullptr);

    QPushButton* tellButton() const { return m_tell; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* notNowButton() const { return m_notNow; }

    QCoro::Task<> answer(bool later, bool open);

private:
    ProviderContainer& m_container;
    std::function<void()> m_onDone;
    QPushButton* m_tell;
    QPushButton* m_later;
    QPushButton* m_notNow;
};

// "Compartir estadísticas anónimas": the switch of the anonymous usage counters (on while unknown).
class AnalyticsSwitch : public SwitchRow {
    Q_OBJECT
public:
    explicit AnalyticsSwitch(QWidget* parent = nullptr);
};

} // namespace verallo
