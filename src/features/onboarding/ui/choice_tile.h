#pragma once

#include "app/theme/fonts.h"
#include "app/ui/press_surface.h"

#include <QColor>
#include <functional>

namespace verallo {

class TextBlock;

// One answer of a question page: its icon in its own colour, a label and an optional smaller description.
// Selected, it shows a check mark, a background tinted with its colour and a 1.5 px border in that colour.
// Without a tap action (while a save runs) a tap does nothing.
class ChoiceTile : public Surface {
    Q_OBJECT
public:
    ChoiceTile(VrIcon icon, QColor color, QString label, QString description = {}, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setLabel(const QString& label);
    QString label() const;
    void setOnTap(std::function<void()> onTap);
    // A forward chevron at the end, for a tile that leads on rather than marks a choice.
    void setChevron(bool chevron);

protected:
    void paintContent(QPainter& painter) override;

private:
    void restyle();

    VrIcon m_icon;
    QColor m_color;
    bool m_selected = false;
    bool m_chevron = false;
    std::function<void()> m_onTap;
    TextBlock* m_label = nullptr;
    TextBlock* m_description = nullptr;
};

} // namespace verallo
