#pragma once

#include "app/ui/hub_page.h"
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace verallo {

class FeedbackFormFlow;
class KeyButton;
class ProviderContainer;
class SegmentedChoice;

// "Enviar comentarios" ("/mas/comentarios"): what the comment is about, the comment itself (at most 2,000
// characters, with a counter), and "Enviar". Problems show under the field and never take the text away; a
// comment sent is thanked until the user writes again.
class FeedbackScreen : public HubPage {
    Q_OBJECT
public:
    explicit FeedbackScreen(ProviderContainer& container, QWidget* parent = nullptr);

    FeedbackFormFlow* flow() const { return m_flow; }
    SegmentedChoice* kinds() const { return m_kinds; }
    QPlainTextEdit* field() const { return m_field; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* thanks() const { return m_thanks; }
    KeyButton* sendButton() const { return m_send; }

private:
    void refresh();

    FeedbackFormFlow* m_flow;
    QWidget* m_thanks;
    SegmentedChoice* m_kinds;
    QPlainTextEdit* m_field;
    QLabel* m_counter;
    QLabel* m_error;
    KeyButton* m_send;
};

} // namespace verallo
