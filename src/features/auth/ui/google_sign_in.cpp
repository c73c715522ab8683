/*
 * Paints the Google G and asks a new Google user to confirm age and terms. GoogleGMark hands its
 * fixed area to GoogleGPainter on each paint, and the painter keeps no state between calls.
 * askGoogleTerms() suspends while a soft dialog is open; the dialog's buttons pop true or false,
 * which becomes the coroutine's result.
 */
#include "features/auth/ui/google_sign_in.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/form_controls.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QColor kGoogleBlue(0x42, 0x85, 0xF4);
const QColor kGoogleGreen(0x34, 0xA8, 0x53);
const QColor kGoogleYellow(0xFB, 0xBC, 0x05);
const QColor kGoogleRed(0xEA, 0x43, 0x35);

} // namespace

// The shorter side sets the radius, so the ring stays round in an oblong box. At 22 × 22 it is 11
// − 2.2 = 8.8; half the 4.2 stroke lies outside it, so the outer edge is at 10.9, just within the
// box.
void GoogleGPainter::paint(QPainter& painter, const QSizeF& box) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = std::min(box.width(), box.height()) / 2 - 2.2;
    const QPointF centre(box.width() / 2, box.height() / 2);
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt angles run counter-clockwise from three o'clock, in sixteenths of a degree.
    const struct {
        QColor color;
        int start;
        int span;
    } arcs[] = {
        {kGoogleBlue, -45, 45}, {kGoogleGreen, -135, 90}, {kGoogleYellow, 160, 65}, {kGoogleRed, 45, 115}};
    // The spans meet end to end: blue −45 to 0, green −135 to −45, yellow 160 to 225 (the same as
    // −135), red 45 to 160. What is left, 0 to 45, is the G's opening.
    for (const auto& arc : arcs) {
        painter.setPen(QPen(arc.color, kStroke, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, arc.start * 16, arc.span * 16);
    }
    painter.setPen(QPen(kGoogleBlue, kStroke, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(centre, QPointF(centre.x() + radius + kStroke / 2, centre.y()));
    painter.restore();
}

GoogleGMark::GoogleGMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(22, 22);
    // A press on the G passes through to the button that carries it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GoogleGMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    GoogleGPainter().paint(painter, size());
}

QCoro::Task<bool> askGoogleTerms(QWidget* context) {
    const QVariant value = co_await showSoftDialog(context, [](SoftDialog& dialog) -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("googleTermsDialog"));
        box->setMinimumWidth(300);
        box->setMaximumWidth(440);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        auto* title = new QLabel(QStringLiteral("Para crear tu cuenta acepta los términos"));
        title->setWordWrap(true);
        title->setFont(appTextTheme().titleLarge.font);
        column->addWidget(title);
        QWidget* row = nullptr;
        auto* adult = checkBox(QStringLiteral("Tengo 18 años o más"), row);
        column->addWidget(row);
        auto* terms = checkBox(QStringLiteral("Acepto los Términos y la Política de privacidad"), row);
        column->addWidget(row);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        QPointer<SoftDialog> guard(&dialog);
        buttons->addWidget(new KeyButton({.label = QStringLiteral("Cancelar"),
                                          .onPressed =
                                              [guard] {
                                                  if (guard)
                                                      guard->pop(false);
                                              },
                                          .variant = KeyVariant::Quiet,
                                          .compact = true}));
        auto* create = new KeyButton({.label = QStringLiteral("Crear cuenta"), .compact = true});
        buttons->addWidget(create);
        // Runs on each toggle. The handler is filled in only while both boxes are ticked and
        // emptied again when one is cleared, so `true` cannot be popped without both.
        const auto refresh = [guard, adult, terms, create] {
            const bool both = adult->isChecked() && terms->isChecked();
            create->setOnPressed(both ? std::function<void()>([guard] {
                if (guard)
                    guard->pop(true);
            })
                                      : std::function<void()>());
        };
        QObject::connect(adult, &QCheckBox::toggled, box, refresh);
        QObject::connect(terms, &QCheckBox::toggled, box, refresh);
        column->addLayout(buttons);
        return DialogCard::around(box);
    });
    // An invalid value means the dialog closed without an answer; it counts as a refusal.
    co_return value.isValid() && value.toBool();
}

} // namespace verallo
