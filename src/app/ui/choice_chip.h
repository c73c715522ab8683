#pragma once

#include "app/theme/fonts.h"

#include <QPushButton>

#include <functional>

namespace verallo {

// A choice chip of a filter panel: the chosen one is filled and shows a check before its label. Pressing it
// runs `choose` and then shows whether it is chosen now (choosing the chip that is already chosen keeps it
// chosen). `icon`, when given, stands before the label while the chip is not chosen. Its object name is
// "chip:" and the label it was made with.
class ChoiceChip : public QPushButton {
    Q_OBJECT
public:
    ChoiceChip(const QString& label, std::function<bool()> chosen, std::function<void()> choose,
               VrIcon icon = {}, QWidget* parent = nullptr);

    // Takes the chosen state (and the glyph's colour of the theme of the moment) again.
    void sync();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::function<bool()> m_chosen;
    VrIcon m_icon;
};

} // namespace verallo
