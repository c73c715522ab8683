#pragma once

#include "app/theme/theme.h"

#include <QWidget>

namespace verallo {

// `text` broken into the lines it takes in `font` at `width`, each paragraph on lines of its own; with
// `maxLines` above 0 the last line allowed takes the rest, cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines = 0);

// Plain text in a text style, wrapped to the width it gets, with a line height of its own and an optional
// limit of lines (the last shown line then ends with an ellipsis). Never interprets markup.
class TextBlock : public QWidget {
    Q_OBJECT
public:
    TextBlock(QString text, TextStyle style, int maxLines = 0, Qt::Alignment alignment = Qt::AlignLeft,
              QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setStyle(const TextStyle& style);
    const TextStyle& style() const { return m_style; }
    // The lines as they are drawn at `width`.
    QStringList linesFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal lineHeight() const;

    QString m_text;
    TextStyle m_style;
    int m_maxLines;
    Qt::Alignment m_alignment;
};

} // namespace verallo
