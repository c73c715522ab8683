#pragma once

#include "app/theme/fonts.h"
#include "app/ui/key_card.h"

#include "app/theme/app_colors.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>

namespace verallo {

class AnimatedValueText;
class TextBlock;

// A figure with its label and an optional caption on a list card; the figure slides when it changes and
// shrinks to fit a narrow card.
class StatCard : public KeyCard {
    Q_OBJECT
public:
    StatCard(QString label, QString value, std::optional<QString> caption = std::nullopt,
             std::optional<ThemeColor> color = std::nullopt, std::optional<VrIcon> icon = std::nullopt,
             std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setValue(const QString& value);
    // A new caption, or none to leave it out; the value's colour of the theme, or the label's for none.
    void setCaption(const std::optional<QString>& caption);
    void setValueColor(const std::optional<ThemeColor>& color);
    AnimatedValueText* valueText() const { return m_value; }
    // Null while the card shows no caption.
    TextBlock* captionText() const;

private:
    void label();

    QString m_label;
    AnimatedValueText* m_value;
    TextBlock* m_caption = nullptr;
};

// Figure cards side by side, each as tall as the tallest; the caller puts any gaps between them.
class StatRow : public QWidget {
    Q_OBJECT
public:
    explicit StatRow(QList<QWidget*> children, QWidget* parent = nullptr);
};

} // namespace verallo
