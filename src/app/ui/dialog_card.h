#pragma once

#include <QWidget>

class QVBoxLayout;

namespace verallo {

// How a dialog card is drawn. Sheets that float over busy screens add a hairline outline and a slightly
// tighter corner so their edge still reads.
struct DialogCardLook {
    qreal radius = 24;
    bool outlined = false;
};

// The rounded surface a dialog or sheet sits on, in the theme's card colour.
class DialogCard : public QWidget {
public:
    using Look = DialogCardLook;

    explicit DialogCard(QWidget* parent = nullptr);
    explicit DialogCard(Look look, QWidget* parent = nullptr);

    // A card that holds `child` edge to edge.
    static DialogCard* around(QWidget* child, Look look = {});
    // A card `width` wide whose content stacks in the returned column, inset the way dialogs are.
    static DialogCard* withColumn(int width, QVBoxLayout*& column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace verallo
