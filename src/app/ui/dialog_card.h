#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace verallo {

// The one surface every dialog and sheet of the application sits on: the theme's card colour, corners
// rounded 18 and a hairline edge in the separator colour, so that the card reads over a dimmed screen in
// both themes.
class DialogCard : public QWidget {
public:
    static constexpr qreal kRadius = 18;

    explicit DialogCard(QWidget* parent = nullptr);

    // A card that holds `child` inside `margins`.
    static DialogCard* around(QWidget* child, const QMargins& margins = {});
    // A card `width` wide (narrower where the window has less room) whose content stacks in the returned
    // column, inset the way dialogs are.
    static DialogCard* withColumn(int width, QVBoxLayout*& column);
    // Ends the column of a card made `width` wide by withColumn with its two actions: side by side at the
    // end when both labels fit on one row, else stacked at the end, the prominent `accept` first.
    static void addActions(QVBoxLayout* column, int width, QPushButton* decline, QPushButton* accept);

    // The width it asks for when one was given, at the height its content needs at that width.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_width = 0;
};

} // namespace verallo
