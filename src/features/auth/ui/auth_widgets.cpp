/*
 * Builds small form controls: a check box with a wrapping, clickable text, a quiet compact button
 * and a password field that can show its contents. Each function returns a widget without a
 * parent, which the caller has to place in a layout or give an owner.
 */
#include "features/auth/ui/auth_widgets.h"

#include "app/theme/fonts.h"
#include "app/theme/theme_changes.h"
#include "app/ui/key_button.h"
#include "app/ui/plain_label.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kVisibility{0xe8f4};
constexpr VrIcon kVisibilityOff{0xe8f5};

// The text of a check box, which toggles it when clicked.
class CheckText : public QLabel {
public:
    CheckText(const QString& text, QCheckBox* box) : QLabel(text), m_box(box) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The label toggles the box itself, so it has to repeat the enabled test that the box makes
    // for its own clicks.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_box->isEnabled())
            m_box->toggle();
    }

private:
    QCheckBox* m_box;
};

} // namespace

// Gives back two things: `row` is what goes into the form, the returned box is what holds the
// ticked state. The box has no text of its own, so its accessible name carries the text for screen
// readers.
QCheckBox* checkBox(const QString& text, QWidget*& row) {
    row = new QWidget;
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

QLineEdit* passwordField(const QString& accessibleName) {
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(accessibleName);
    auto* toggle = field->addAction(glyphIcon(kVisibility, 18, AppColors::secondaryLabel()),
                                    QLineEdit::TrailingPosition);
    toggle->setToolTip(QStringLiteral("Mostrar contraseña"));
    QObject::connect(toggle, &QAction::triggered, field, [field, toggle] {
        // Read before the switch, so it tells the old state: when the text was hidden it is now
        // shown, and the icon and the tip change to the ones for hiding it.
        const bool hidden = field->echoMode() == QLineEdit::Password;
        field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(glyphIcon(hidden ? kVisibilityOff : kVisibility, 18, AppColors::secondaryLabel()));
        toggle->setToolTip(hidden ? QStringLiteral("Ocultar contraseña")
                                  : QStringLiteral("Mostrar contraseña"));
    });
    return field;
}

} // namespace verallo
