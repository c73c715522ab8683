/*
 * Asks for the province and municipality of the business and holds the user here until they are
 * saved. The picker reports each change to locationChanged(), which stores the pair, and refresh()
 * gives the save button a handler only when both are present and no save is running. save() sends
 * them, then either shows the error and leaves the form ready for another try, or emits saved()
 * and closes the page. The event handlers at the end swallow back requests.
 */
#include "features/onboarding/ui/location_required_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/theme/theme.h"
#include "app/ui/form_page.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/providers.h"
#include "features/catalog/ui/location_picker.h"
#include "features/onboarding/data/business_setup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

LocationRequiredScreen::LocationRequiredScreen(ProviderContainer& container, Router* router, QWidget* parent)
    : QWidget(parent), m_router(router), m_watch(container, this, [this] { refresh(); }) {
    const AppTextTheme text = appTextTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new FormTitleBar(QStringLiteral("Un dato obligatorio"), nullptr, nullptr));

    auto* form = new FormColumn;
    QVBoxLayout* column = form->column();
    column->addSpacing(8);
    column->addWidget(
        new TextBlock(QStringLiteral("¿Dónde está tu negocio?"), soraStyle(text.headlineSmall, 24, -0.4)));
    column->addSpacing(6);
    column->addWidget(
        new TextBlock(QStringLiteral("Tus clientes lo verán en tu catálogo y así te encuentran en "
                                     "Google. Hace falta para seguir usando la app."),
                      withSecondaryColor(text.bodyMedium)));
    column->addSpacing(20);
    m_picker =
        new LocationPicker(container, m_province, m_municipality,
                           [this](std::optional<QString> province, std::optional<QString> municipality) {
                               locationChanged(std::move(province), std::move(municipality));
                           });
    column->addWidget(m_picker);
    column->addStretch(1);
    layout->addWidget(form, 1);

    auto* bottom = new QWidget;
    m_bottom = new QVBoxLayout(bottom);
    m_save = new KeyButton({.label = QStringLiteral("Guardar y continuar"), .expand = true});
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setFixedHeight(52);
    m_bottom->addWidget(m_save);
    // Placed outside the form column, which takes all the stretch, so the button keeps its place
    // at the bottom.
    layout->addWidget(bottom);
    placeButton();
    refresh();
}

void LocationRequiredScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

void LocationRequiredScreen::placeButton() {
    // The button spans the form column above it.
    const QMargins pad = formPaddingFor(width());
    m_bottom->setContentsMargins(pad.left(), 12, pad.right(), 24);
}

// This object holds the values and the picker displays them, so they are handed back to it after
// being stored.
void LocationRequiredScreen::locationChanged(std::optional<QString> province,
                                             std::optional<QString> municipality) {
    m_province = std::move(province);
    m_municipality = std::move(municipality);
    m_picker->setValues(m_province, m_municipality);
    refresh();
}

void LocationRequiredScreen::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

void LocationRequiredScreen::refresh() {
    m_save->setLabel(m_busy ? QStringLiteral("Guardando…") : QStringLiteral("Guardar y continuar"));
    const bool ready = m_province && m_municipality && !m_busy;
    m_save->setOnPressed(ready ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

// Checks everything again, since it can be called without the button: it ends at once, with no
// message, if the membership is not loaded or is empty, a value is missing or a save is already
// running.
QCoro::Task<void> LocationRequiredScreen::save() {
    const AsyncValue<std::optional<Membership>> membership = m_watch.read(membershipProvider);
    const auto& value = membership.valueOrNull();
    if (!value || !*value || !m_province || !m_municipality || m_busy)
        co_return;
    const QString businessId = (*value)->businessId();
    // Set before the first wait, so that a second call made meanwhile is turned away by the check
    // above.
    setBusy(true);

    QPointer<LocationRequiredScreen> self(this);
    std::exception_ptr failure;
    try {
        co_await setBusinessLocation(m_watch.read(backendProvider), businessId, *m_province, *m_municipality);
    } catch (...) {
        // Kept for later, because the guard has to be tested before the message can use this
        // screen.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Comes before either result is shown, so that after a failure the button works again with the
    // same values.
    setBusy(false);
    if (failure) {
        showMessage(this, friendlyError(failure), true);
        co_return;
    }
    emit saved();
    // A slot connected to saved() may have deleted the screen, so the guard is tested again.
    if (!self)
        co_return;
    Router* router = routerOf(this, m_router);
    // If a slot has already moved to another page, pop() would close that one instead of this.
    if (router && router->currentScreen() == this)
        router->pop();
}

// An accepted ShortcutOverride makes Qt deliver the key as an ordinary press, which
// keyPressEvent() then swallows; the two work as a pair.
bool LocationRequiredScreen::event(QEvent* event) {
    // Taken here so that no shortcut of the window sees a back key while this screen has the focus.
    if (event->type() == QEvent::ShortcutOverride && isBackRequest(event)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Accepting the event stops it here; an ignored key press would go on to the parent widget.
void LocationRequiredScreen::keyPressEvent(QKeyEvent* event) {
    if (isBackRequest(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LocationRequiredScreen::mousePressEvent(QMouseEvent* event) {
    if (isBackRequest(event)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The release is taken as well as the press, so that neither half of a back click reaches the
// parent.
void LocationRequiredScreen::mouseReleaseEvent(QMouseEvent* event) {
    if (isBackRequest(event)) {
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace verallo
