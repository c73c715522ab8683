#pragma once

#include "app/state/provider_watcher.h"

#include <QWidget>

#include <map>

class QLineEdit;
class QVBoxLayout;

namespace verallo {

class KeyButton;
class StartCardFlow;

// "Iniciar turno": one field per cash code the shop offers (a field, once made, keeps what was typed for as
// long as the card lives, also when the payment set-up arrives and adds another), and the button that opens
// the shift with them. A field that does not read is named in a message; a refused start shows its error.
class StartCard : public QWidget {
    Q_OBJECT
public:
    explicit StartCard(ProviderContainer& container, QWidget* parent = nullptr);

    StartCardFlow* flow() const { return m_flow; }
    // The field of `code`; null while the card has none.
    QLineEdit* field(const QString& code) const;
    KeyButton* startButton() const { return m_start; }

    void start();

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void orderTabs();

    ProviderWatcher m_watch;
    StartCardFlow* m_flow;
    QVBoxLayout* m_fieldsColumn;
    std::map<QString, QWidget*> m_fieldBoxes;
    std::map<QString, QLineEdit*> m_fields;
    KeyButton* m_start;
};

} // namespace verallo
