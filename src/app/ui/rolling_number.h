#pragma once

#include "app/theme/theme.h"
#include "app/ui/accessible_node.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace verallo {

// A figure whose changed characters roll up or down like an odometer when it changes.
class RollingNumber : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kRollMs = 420;

    struct Cell {
        QString from;
        QString to;
        bool operator==(const Cell&) const = default;
        bool rolls() const { return from != to; }
    };

    RollingNumber(QString text, TextStyle style, std::optional<QString> startText = std::nullopt,
                  QWidget* parent = nullptr);

    // Rebuilds with a new figure; rolls from the one shown when they differ.
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setAlignment(Qt::Alignment alignment);

    bool isRolling() const { return m_rolling; }
    // Up (1) or down (-1) for the roll in progress or last run.
    int direction() const { return m_direction; }
    const QList<Cell>& cells() const { return m_cells; }
    qreal progress() const { return m_progress; }
    QVariantAnimation* animation() { return &m_animation; }

    // The user-perceived characters of `text`.
    static QStringList graphemes(const QString& text);
    // The number formed by the digits of `text` alone compared with that of `other`: -1, 0 or 1.
    static int compareDigits(const QString& text, const QString& other);
    // The cells of a roll: both texts aligned at their right ends, the shorter padded with empty characters.
    static QList<Cell> cellsFor(const QString& from, const QString& to);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::StaticText; }
    QString accessibleNodeLabel() const override { return m_text; }
    bool accessibleNodeExcludesChildren() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void roll(const QString& from);
    qreal cellWidth(const Cell& cell) const;

    QString m_text;
    TextStyle m_style;
    std::optional<QString> m_startText;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QList<Cell> m_cells;
    QVariantAnimation m_animation;
    qreal m_progress = 1;
    int m_direction = 1;
    bool m_rolling = false;
    bool m_shown = false;
};

} // namespace verallo
