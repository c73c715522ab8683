/*
 * Builds a check box row whose wrapping text also toggles the box, and a compact quiet button.
 */
#include "app/ui/form_controls.h"

#include "app/ui/key_button.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace verallo {

namespace {

// The text of a check box, which toggles it when clicked.
class CheckText : public QLabel {
public:
    CheckText(const QString& text, QCheckBox* box) : QLabel(text), m_box(box) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The label gets clicks even while the box is off, so the box's state is checked here.
        if (event->button() == Qt::LeftButton && m_box->isEnabled())
            m_box->toggle();
    }

private:
    QCheckBox* m_box;
};

} // namespace

QCheckBox* checkBox(const QString& text, QWidget*& row) {
    row = new QWidget;
    // The layout makes the row the parent of both box and text, so they go together; the row
    // itself has no parent until the caller places it.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* box = new QCheckBox;
    box->setAccessibleName(text);
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addWidget(new CheckText(text, box), 1);
    return box;
}

KeyButton* textButton(const QString& label) {
    return new KeyButton({.label = label, .variant = KeyVariant::Quiet, .compact = true});
}

} // namespace verallo
