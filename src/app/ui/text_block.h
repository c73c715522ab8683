#pragma once

#include "app/theme/theme.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

namespace verallo {

// `text` broken into the lines it takes in `font` at `width`, each paragraph on lines of its own; with
// `maxLines` above 0 the last line allowed takes the rest, cut with an ellipsis.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines = 0);

// A text shaped once in its font and broken into lines at whatever width is asked, as wrappedLines does:
// for a text measured at many widths (a layout asks several per pass), where shaping is the cost.
class ShapedText {
public:
    ShapedText(const QString& text, const QFont& font);
    ~ShapedText();
    QStringList lines(qreal width, int maxLines = 0) const;

private:
    QFont m_font;
    QStringList m_paragraphs;
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
};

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
    // The text and style changed: what was measured goes.
    void forgetMeasures();

    QString m_text;
    TextStyle m_style;
    int m_maxLines;
    Qt::Alignment m_alignment;
    // Shaped once per text and style; the lines of the last few widths asked for (a layout pass asks for
    // the same ones again and again), and the size hint.
    mutable std::unique_ptr<ShapedText> m_shaped;
    mutable std::vector<std::pair<int, QStringList>> m_linesAt;
    mutable std::optional<QSize> m_sizeHint;
};

} // namespace verallo
