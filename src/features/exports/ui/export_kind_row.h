#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/fold_header.h"

#include <QString>
#include <QVariantAnimation>

#include <functional>
#include <optional>

namespace verallo {

class TextBlock;
class TileIcon;

// The check mark at the end of the chosen row, fading in and out.
class FadingCheck : public QWidget {
    Q_OBJECT
public:
    explicit FadingCheck(QWidget* parent = nullptr);

    // Shows or hides the mark over `ms` (at once under reduced motion).
    void setShown(bool shown, int ms);
    bool isShown() const { return m_shown; }
    qreal opacity() const { return m_opacity; }

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation m_fade;
    qreal m_opacity = 0;
    bool m_shown = false;
};

// One thing to export: its picture on a tinted tile, its label and the check of the chosen one. A click,
// Enter or Space chooses it.
class ExportKindRow : public FoldHeader {
    Q_OBJECT
public:
    ExportKindRow(VrIcon icon, QString label, std::function<void()> onChoose, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setChosen(bool chosen, bool animate = true);
    bool isChosen() const { return m_check->isShown(); }
    FadingCheck* check() const { return m_check; }

    // A row chooses; it does not fold.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

private:
    QString m_label;
    FadingCheck* m_check;
};

} // namespace verallo
