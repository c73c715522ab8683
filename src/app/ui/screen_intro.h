#pragma once

#include "app/theme/fonts.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QToolButton;

namespace verallo {

class AnimatedSize;
class AppDatabase;
class TextBlock;

// The card at the top of a screen that says what the screen is for. "Entendido" hides it on this device
// for good (until the settings bring every intro back); while hidden, a small help button brings it back.
// The choice is kept in the key-value store under "intro_hidden:" and the intro's id.
class ScreenIntro : public QWidget {
    Q_OBJECT
public:
    // Every change of size takes this long, reduced motion or not: the card must not jump under the user.
    static constexpr int kResizeMs = 280;

    enum class State { Unknown, Hidden, Shown };

    ScreenIntro(AppDatabase* database, QString id, VrIcon icon, QString title, QString text,
                std::optional<QString> helpTopic = std::nullopt, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QString id() const { return m_id; }
    // Hides or shows the intro at once, then stores the choice; a failed write is ignored.
    void setHidden(bool hidden);

    QPushButton* dismissButton() const { return m_dismiss; }
    // "Ver paso a paso"; null without a help topic.
    QPushButton* stepsButton() const { return m_steps; }
    QToolButton* showAgainButton() const { return m_showAgain; }
    AnimatedSize* sizeBox() const { return m_box; }

signals:
    // The user asked for the step-by-step help of this screen.
    void helpTopicRequested(const QString& topic);

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> load();
    void setState(State state);
    void restyle();

    QPointer<AppDatabase> m_database;
    QString m_id;
    std::optional<QString> m_helpTopic;
    State m_state = State::Unknown;
    AnimatedSize* m_box;
    QWidget* m_card;
    QWidget* m_hiddenRow;
    TextBlock* m_title;
    TextBlock* m_lead;
    TextBlock* m_text;
    QPushButton* m_dismiss;
    QPushButton* m_steps = nullptr;
    QToolButton* m_showAgain;
};

} // namespace verallo
