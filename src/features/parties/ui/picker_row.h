#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/fold_header.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace verallo {

class TextBlock;

// A row of a picker: an optional glyph, the title, a small line under it and a check at the end. A click,
// Enter or Space runs its action.
class PickerRow : public FoldHeader {
    Q_OBJECT
public:
    explicit PickerRow(std::function<void()> onTap, QWidget* parent = nullptr);

    void set(VrIcon icon, const QString& title, const QString& subtitle, bool checked);
    QString title() const;
    QString subtitle() const;
    bool isChecked() const { return m_checked; }

    // A row chooses; it does not fold.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

private:
    QLabel* m_icon;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QLabel* m_check;
    bool m_checked = false;
};

} // namespace verallo
