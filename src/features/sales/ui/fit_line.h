#pragma once

#include "app/theme/theme.h"

#include <QWidget>

namespace verallo {

// One line of large type that shrinks to fit its width rather than being cut.
class FitLine : public QWidget {
    Q_OBJECT
public:
    explicit FitLine(TextStyle style, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle m_style;
    QString m_text;
};

} // namespace verallo
