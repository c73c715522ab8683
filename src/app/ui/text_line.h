#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/theme_font.h"

#include <QWidget>

namespace verallo {

// One line of plain text, cut with an ellipsis when it does not fit.
class TextLine : public QWidget {
    Q_OBJECT
public:
    TextLine(QString text, ThemeFont font, ThemeColor color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Another colour of the theme (a status that turns from fine to a warning).
    void setColor(const ThemeColor& color);
    const ThemeColor& color() const { return m_color; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ThemeFont m_font;
    ThemeColor m_color;
};

} // namespace verallo
