#pragma once

#include <QWidget>

class QLineEdit;

namespace verallo {

class TextBlock;

// A labelled one-line field for a rate: the number is typed in it and the currency it is counted in shows
// after it.
class RateField : public QWidget {
    Q_OBJECT
public:
    RateField(QString label, QString suffix, QString hint = {}, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    QString label() const;
    // Both change with the shop's base currency.
    void setLabel(const QString& label);
    void setSuffix(const QString& suffix);

private:
    TextBlock* m_label;
    QLineEdit* m_edit;
};

} // namespace verallo
