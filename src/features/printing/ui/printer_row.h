#pragma once

#include "app/theme/fonts.h"
#include "app/ui/fold_header.h"

#include <functional>

class QLabel;

namespace verallo {

class TextBlock;
class VeralloLoader;

// A row of the printer screen: a tinted icon, a title, an optional subtitle and, at its end, a check mark
// or, while busy, a loader. A click, Enter or Space runs its action unless it is busy; one button for screen
// readers, "seleccionada" when checked.
class PrinterRow : public FoldHeader {
    Q_OBJECT
public:
    PrinterRow(VrIcon icon, QString title, QString subtitle = {}, std::function<void()> onTap = {},
               QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // A choice, not a folding element.
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void describe();

    TextBlock* m_title;
    TextBlock* m_subtitle;
    QLabel* m_check;
    VeralloLoader* m_loader;
    bool m_checked = false;
    bool m_busy = false;
};

} // namespace verallo
