#pragma once

#include <QString>
#include <QWidget>

namespace verallo {

class KeyButton;

// The plain page of a route whose screen is not built yet: it names the location it stands for. It offers a
// way back wherever the navigation around it does not: outside the shell, and on a page a branch opens
// below its first one.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(QString pattern, QString location, QWidget* parent = nullptr);
    const QString& pattern() const { return m_pattern; }
    // "Volver": hidden only on a shell branch's first page, which the shell's own navigation reaches.
    KeyButton* backButton() const { return m_back; }
    // Closes the page when it was opened above another, else goes home (the redirect decides where that
    // is for a user who is not signed in).
    void goBack();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_pattern;
    KeyButton* m_back = nullptr;
};

// The loading page: an empty page with a large loader in its centre.
QWidget* makeLoadingPage();

} // namespace verallo
