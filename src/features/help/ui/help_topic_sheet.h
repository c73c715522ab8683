#pragma once

#include "features/help/data/help_topics.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace verallo {

class KeyButton;
class ProviderContainer;
class SoftDialog;

// The content of a topic's sheet: the icon and title, the summary, the numbered steps, "Llévame ahí" when the
// topic has a place of its own (it closes the sheet and opens that place above the screen that opened the
// help) and the text button "Tengo un problema aquí", which opens the problem report.
class HelpTopicSheet : public QWidget {
    Q_OBJECT
public:
    HelpTopicSheet(SoftDialog& dialog, ProviderContainer& container, const HelpTopic& topic,
                   QWidget* parent = nullptr);

    const QString& topicId() const { return m_topicId; }
    // Null for a topic without a place.
    KeyButton* goButton() const { return m_go; }
    QPushButton* problemButton() const { return m_problem; }

private:
    QString m_topicId;
    KeyButton* m_go = nullptr;
    QPushButton* m_problem = nullptr;
};

// Opens the sheet of the topic `id` (whatever the user's role) along the bottom of the window of `context`,
// at most 85 % of its height, and gives it at once; nothing for an id that no topic has. The other features
// reach it through the app layer's showHelpTopic (app/state/intro_store), which the help feature answers.
SoftDialog* openHelpTopicSheet(QWidget* context, ProviderContainer& container, const QString& id);

} // namespace verallo
