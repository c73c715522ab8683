#pragma once

#include <QWidget>

namespace verallo {

class TextBlock;

// A short warning on a soft warning tint with a warning edge and icon.
class WarningBox : public QWidget {
    Q_OBJECT
public:
    explicit WarningBox(QString text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlock* m_text;
};

} // namespace verallo
