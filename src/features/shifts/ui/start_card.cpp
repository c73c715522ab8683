/*
 * Draws the card that opens a cash shift and hands what was typed to its StartCardFlow. The flow
 * says which cash codes are offered, the card keeps one field per code in two maps, and refresh()
 * brings fields, order, visibility and button state in line with it. A press of the button or
 * Return in a field gathers the texts and runs the flow's start as a detached coroutine, which
 * reports back with a message if the start did not go through. A change in the payment set-up or
 * in the flow's busy state leads to another refresh().
 */
#include "features/shifts/ui/start_card.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/focus_stops.h"
#include "app/ui/form_controls.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/pay_method.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"
#include "features/shifts/ui/start_card_flow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The card may be destroyed while the start is on its way, so it is held by a QPointer and tested
// after the await before anything is shown on it. Started and Busy stay silent: the first shows on
// the screen itself, and the second means an earlier press is still being handled.
QCoro::Task<> runStart(QPointer<StartCard> card, StartCardFlow* flow, std::map<QString, QString> texts) {
    const StartOutcome outcome = co_await flow->start(std::move(texts));
    if (!card)
        co_return;
    if (outcome.kind == StartOutcome::Kind::Invalid)
        showMessage(card, outcome.message);
    else if (outcome.kind == StartOutcome::Kind::Refused)
        showMessage(card, outcome.message, true);
}

} // namespace

StartCard::StartCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }),
      m_flow(new StartCardFlow(container, this)), m_fieldsColumn(new QVBoxLayout) {
    setObjectName(QStringLiteral("startCard"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const AppTextTheme text = appTextTheme();

    column->addLayout(cardHeading(shift_icons::till, AppColors::accent(), QStringLiteral("Iniciar turno")));
    column->addWidget(
        new TextBlock(QStringLiteral("Al terminar tu turno cuadras la caja: la app te dice cuánto "
                                     "efectivo debe haber según lo que vendiste."),
                      withSecondaryColor(text.bodyMedium)));
    column->addWidget(
        new TextBlock(QStringLiteral("Efectivo con el que empiezas en caja. Llena solo las monedas que "
                                     "tengas; las demás déjalas en blanco."),
                      withSecondaryColor(text.bodySmall)));
    m_fieldsColumn->setSpacing(10);
    column->addLayout(m_fieldsColumn);

    // The button has to exist before the first refresh() below, which sets its loading state and
    // may put it at the end of the tab order.
    m_start = new KeyButton({.label = QStringLiteral("Iniciar turno"),
                             .onPressed = [this] { start(); },
                             .icon = shift_icons::till,
                             .expand = true});
    m_start->setObjectName(QStringLiteral("startShift"));
    column->addSpacing(4);
    column->addWidget(m_start);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyCard(body, {}, QMargins(18, 18, 18, 18), QMargins(16, 0, 16, 12)));
    // The flow's busy state is not a provider, so its signal has to ask the watcher for the update
    // that a provider change would bring by itself.
    connect(m_flow, &StartCardFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    refresh();
}

QLineEdit* StartCard::field(const QString& code) const {
    const auto found = m_fields.find(code);
    return found == m_fields.end() ? nullptr : found->second;
}

// Can run any number of times: it adds the missing fields and rearranges the existing ones, and
// never deletes one, so typed amounts survive.
void StartCard::refresh() {
    // The result is not used here. The watch makes the card follow the set-up, because the flow's
    // codes() merely reads it and would not bring the card back when it changes.
    m_watch.watch(paymentConfigProvider);
    const QStringList codes = m_flow->codes();
    for (const QString& code : codes) {
        if (m_fields.count(code))
            continue;
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("opening_") + code);
        field->setPlaceholderText(QStringLiteral("0"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(field, &QLineEdit::returnPressed, this, [this] { start(); });
        m_fields[code] = field;
        m_fieldBoxes[code] = new LabeledField(QStringLiteral("Fondo — ") + methodLabel(code), field);
    }
    // The fields in the order of the codes; a field no longer offered is kept, hidden, with what it holds.
    for (const auto& [code, box] : m_fieldBoxes)
        m_fieldsColumn->removeWidget(box);
    // The maps are sorted by code, so the order has to come from the list: with codes B, A the map
    // yields A, B, but the boxes are added as B, A. Taking a box out of the layout above leaves it
    // a child of the card.
    for (const QString& code : codes)
        m_fieldsColumn->addWidget(m_fieldBoxes[code]);
    // Boxes outside the list are no longer in the layout, so they must be hidden or they would
    // stay painted at their old place.
    for (const auto& [code, box] : m_fieldBoxes)
        box->setVisible(codes.contains(code));
    orderTabs();
    m_start->setLoading(m_flow->isBusy());
}

void StartCard::orderTabs() {
    // The button was made before any field, and a field the payment set-up adds comes later still. A card
    // without a parent is a ring of its own, where any order reads as right: it is ordered again once placed.
    if (window() == this)
        return;
    // Follows the offered codes and not the map, so hidden fields are left out and the button
    // comes last.
    QList<QWidget*> order;
    for (const QString& code : m_flow->codes())
        if (QLineEdit* each = field(code))
            order << each;
    chainTabs(order << m_start);
}

// The base class handles the event first. A parent change is when the card gets placed in a
// window, which is the moment the order skipped by orderTabs() can be set.
bool StartCard::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        orderTabs();
    return handled;
}

// Takes the raw text of the offered codes and leaves out hidden fields, so an amount typed for a
// code since withdrawn is not sent. Reading the numbers is left to the flow.
void StartCard::start() {
    std::map<QString, QString> texts;
    for (const QString& code : m_flow->codes())
        if (QLineEdit* each = field(code))
            texts[code] = each->text();
    fireAndForget(runStart(this, m_flow, std::move(texts)), lcApp(), QStringLiteral("starting a shift"));
}

} // namespace verallo
