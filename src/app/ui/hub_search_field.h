#pragma once

#include <QWidget>

class QLineEdit;

namespace verallo {

class IconButton;

// The hub's search field: a search glyph, one line of text and, while the text holds more than blanks, a
// clear button "Borrar" that empties it.
class HubSearchField : public QWidget {
    Q_OBJECT
public:
    explicit HubSearchField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    IconButton* clearButton() const { return m_clear; }
    QString text() const;
    void setHint(const QString& hint);

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    IconButton* m_clear;
};

} // namespace verallo
