/*
 * Shows the payment settings as one of three stacked pages: loader, error or content. Provider
 * changes and edits held in m_flow both lead to refresh(), which picks the page and, with a
 * configuration at hand, runs showConfig() to push the state into the widgets. User input goes the
 * other way: rows and choices write into m_flow, while save() and writeRate() await it and report
 * the outcome. Parts that come and go are made inside fixed holder layouts, and arrange() moves
 * the same four blocks between one and two columns.
 */
#include "features/payments/ui/payments_screen.h"

#include "app/errors/friendly_error.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "features/payments/data/payments_flow.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/ui/business_rate_card.h"
#include "features/payments/ui/payment_method_row.h"
#include "features/payments/ui/rate_dialog.h"
#include "features/payments/ui/show_outcome.h"
#include "features/payments/ui/warning_box.h"

#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kMaxWidth = 1040;
constexpr VrIcon kExchange{0xE02E};

const QString kAuto = QStringLiteral("auto");
const QString kManual = QStringLiteral("manual");

// Any mode other than "auto" reads as manual, the same split updateUsdMode() uses for the selected
// segment.
QString usdModeFooter(const QString& mode) {
    return mode == kAuto
               ? QStringLiteral("Automática: se usa la tasa de elTOQUE (referencial, no oficial) "
                                "cuando está disponible.")
               : QStringLiteral("Manual: tú escribes la tasa y nunca se sustituye por la de elTOQUE "
                                "sin que lo decidas.");
}

// Deletes the layout items only. A QLayoutItem does not own its widget, so the blocks stay alive
// as children of the page and arrange() can add them again.
void clear(QBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
}

} // namespace

PaymentsScreen::PaymentsScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Monedas y pagos")}, parent),
      m_watch(container, this, [this] { refresh(); }), m_flow(new PaymentsFlow(container, this)) {
    setObjectName(QStringLiteral("paymentsScreen"));
    auto* pages = new QWidget;
    m_pages = new QStackedLayout(pages);
    addBody(pages);

    m_loaderPage = new QWidget;
    auto* loaderLayout = new QVBoxLayout(m_loaderPage);
    loaderLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
    m_pages->addWidget(m_loaderPage);

    m_errorPage = new QWidget;
    m_errorHolder = new QVBoxLayout(m_errorPage);
    m_errorHolder->setContentsMargins(16, 16, 16, 16);
    m_pages->addWidget(m_errorPage);

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 8, 0, 24);
    layout->setSpacing(0);

    auto* intro = new ScreenIntro(
        QStringLiteral("monedas-pagos"), kExchange, QStringLiteral("Monedas y pagos"),
        QStringLiteral("Elige con qué formas de pago cobras (efectivo, dólares, transferencia…) y escribe a "
                       "cuánto está el dólar para que los precios cuadren."),
        QStringLiteral("metodos-pago"));
    addIntro(layout, intro, QMargins(16, 0, 16, 8));

    m_readOnly =
        new TextBlock(QStringLiteral("Solo el dueño o un administrador puede cambiar las monedas y los "
                                     "pagos. Aquí ves cómo están."),
                      withSecondaryColor(appTextTheme().bodyMedium));
    m_readOnly->setObjectName(QStringLiteral("readOnlyNote"));
    m_readOnlyBox = padded(m_readOnly, QMargins(32, 0, 32, 16));
    m_readOnlyBox->hide();
    layout->addWidget(m_readOnlyBox);

    // This list keeps the catalogue's order for the section, while m_methodRows is sorted by code
    // and serves lookup and state updates.
    QList<QWidget*> rows;
    for (const PayMethod& method : payMethods()) {
        const QString code = method.code();
        auto* row = new PaymentMethodRow(method, [this, code](bool on) { m_flow->setMethod(code, on); });
        m_methodRows[code] = row;
        rows << row;
    }
    m_methodsBlock = new FadeSlideIn(
        new GroupedSection(
            rows, true, QStringLiteral("Formas de pago que aceptas"),
            QStringLiteral("Activa solo las que uses. El dólar en efectivo y el dólar por Zelle "
                           "usan el mismo precio del dólar.")),
        0);

    // The holders are empty for now. Their order here fixes that warnings come above the main
    // currency and that above the dollar mode, whichever is filled first.
    m_settingsBlock = new QWidget;
    auto* settings = new QVBoxLayout(m_settingsBlock);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(0);
    m_warningHolder = new QVBoxLayout;
    m_warningHolder->setContentsMargins(16, 0, 16, 0);
    m_warningHolder->setSpacing(0);
    settings->addLayout(m_warningHolder);
    m_mainCurrencyHolder = new QVBoxLayout;
    m_mainCurrencyHolder->setContentsMargins(0, 0, 0, 0);
    settings->addLayout(m_mainCurrencyHolder);
    m_usdHolder = new QVBoxLayout;
    m_usdHolder->setContentsMargins(0, 0, 0, 0);
    settings->addLayout(m_usdHolder);

    m_save = new KeyButton({.label = QStringLiteral("Guardar configuración"), .expand = true});
    m_save->setObjectName(QStringLiteral("saveSettings"));
    m_saveBlock = padded(m_save, QMargins(16, 0, 16, 24));

    m_ratesBlock = new QWidget;
    auto* rates = new QVBoxLayout(m_ratesBlock);
    rates->setContentsMargins(16, 0, 16, 16);
    rates->setSpacing(0);
    TextStyle heading = appTextTheme().labelMedium;
    heading.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    rates->addWidget(
        padded(new TextBlock(QStringLiteral("TASAS DE CAMBIO"), heading), QMargins(16, 0, 16, 8)));
    m_ratesHolder = new QVBoxLayout;
    m_ratesHolder->setContentsMargins(0, 0, 0, 0);
    rates->addLayout(m_ratesHolder);

    m_columns = new QHBoxLayout;
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(4);
    m_left = new QVBoxLayout;
    m_left->setSpacing(0);
    m_right = new QVBoxLayout;
    m_right->setSpacing(0);
    m_columns->addLayout(m_left, 1);
    m_columns->addLayout(m_right, 1);
    layout->addLayout(m_columns);
    layout->addStretch(1);

    m_contentPage = scrollingColumnOf(body, kMaxWidth);
    m_pages->addWidget(m_contentPage);

    // The blocks need a place before the first resize tells the real width, so the screen starts
    // with one column.
    arrange(false);
    // A change in the flow takes the same route as a provider change, which leaves refresh() as
    // the one place that puts state on the screen.
    connect(m_flow, &PaymentsFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    refresh();
}

bool PaymentsScreen::showsLoader() const {
    return m_pages->currentWidget() == m_loaderPage;
}

// m_errorText keeps the last message after the error page is left, so the current page decides
// whether it counts.
QString PaymentsScreen::errorText() const {
    return m_pages->currentWidget() == m_errorPage ? m_errorText : QString();
}

// isHidden() tells what setVisible() asked for in showConfig(); isVisible() would also be false
// while the window itself is not shown.
TextBlock* PaymentsScreen::readOnlyNote() const {
    return m_readOnlyBox->isHidden() ? nullptr : m_readOnly;
}

PaymentMethodRow* PaymentsScreen::methodRow(const QString& code) const {
    const auto it = m_methodRows.find(code);
    return it == m_methodRows.end() ? nullptr : it->second;
}

QStringList PaymentsScreen::warnings() const {
    QStringList texts;
    for (const WarningBox* box : m_warnings)
        texts << box->text();
    return texts;
}

QStringList PaymentsScreen::mainCurrencySegments() const {
    return m_mainCurrency ? m_mainSegments : QStringList();
}

KeyButton* PaymentsScreen::saveButton() const {
    return m_saveBlock->isHidden() ? nullptr : m_save;
}

QStringList PaymentsScreen::rateNotes() const {
    QStringList texts;
    for (const TextBlock* note : m_rateNotes)
        texts << note->text();
    return texts;
}

void PaymentsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width() >= kTwoColumnsFrom);
}

// Moves the blocks without making them again, so their contents and connections survive. A call
// for the layout already in place returns at once: growing from 800 to 900 pixels does nothing,
// while shrinking from 760 to 759 goes back to one column.
void PaymentsScreen::arrange(bool twoColumns) {
    // m_twoColumns already starts as false, so without m_arranged the constructor's arrange(false)
    // would return before placing anything.
    if (m_arranged && twoColumns == m_twoColumns)
        return;
    m_arranged = true;
    m_twoColumns = twoColumns;
    clear(m_left);
    clear(m_right);
    if (twoColumns) {
        m_left->addWidget(m_methodsBlock);
        m_left->addWidget(m_saveBlock);
        m_left->addStretch(1);
        m_right->addWidget(m_settingsBlock);
        m_right->addWidget(m_ratesBlock);
        m_right->addStretch(1);
    } else {
        for (QWidget* block : {m_methodsBlock, m_settingsBlock, m_saveBlock, m_ratesBlock})
            m_left->addWidget(block);
        m_left->addStretch(1);
    }
    // The right column is empty in the one-column layout; stretch 0 leaves the width to the left
    // one, and 1 against 1 splits it evenly.
    m_columns->setStretch(1, twoColumns ? 1 : 0);
}

// Picks the page to show. A value wins over an error, so a state that carries both keeps the
// configuration on screen; with neither, the loader shows.
void PaymentsScreen::refresh() {
    const AsyncValue<PaymentConfig> state = m_watch.watch(paymentConfigProvider);
    // The value is not used here. It is watched so that a change of membership leads back to
    // showConfig(), which asks m_flow again for the administrator right.
    m_watch.watch(membershipProvider);
    if (const auto& config = state.valueOrNull()) {
        m_pages->setCurrentWidget(m_contentPage);
        showConfig(*config);
        return;
    }
    if (state.hasError()) {
        const QString text = friendlyError(state.error());
        // The same message keeps its widget. The null check builds the first one even if its text
        // is empty and so equal to the initial m_errorText.
        if (text != m_errorText || !m_errorState) {
            if (m_errorState)
                m_errorState->deleteLater();
            m_errorText = text;
            m_errorState = new EmptyState(kExchange, text);
            m_errorHolder->addWidget(m_errorState);
        }
        m_pages->setCurrentWidget(m_errorPage);
        return;
    }
    m_pages->setCurrentWidget(m_loaderPage);
}

void PaymentsScreen::showConfig(const PaymentConfig& config) {
    // Comes first because the accepted methods and the choices below are read back from the flow,
    // not taken from config directly.
    m_flow->load(config);
    const bool admin = m_flow->isAdmin();
    m_readOnlyBox->setVisible(!admin);
    for (const auto& [code, row] : m_methodRows) {
        // setAccepted() blocks the row's signal; otherwise filling the rows would call
        // m_flow->setMethod() as if the user had tapped them.
        row->setAccepted(m_flow->methods().contains(code));
        row->setEditable(admin);
    }
    updateWarnings(config);
    updateMainCurrency();
    updateUsdMode();

    m_saveBlock->setVisible(admin);
    const bool saving = m_flow->isSaving();
    m_save->setLoading(saving);
    // While a save runs the button gets an empty handler, so another press cannot start a second
    // save() beside it. A later refresh that finds isSaving() false puts the handler back.
    m_save->setOnPressed(saving ? std::function<void()>() : [this] {
        fireAndForget(save(), lcApp(), QStringLiteral("saving the payment settings"));
    });
    updateRates(config);
}

// Remakes the warnings only when the list of currencies differs from the last one shown. With USD
// as the one missing rate, the holder gets a single box named missingRate-USD.
void PaymentsScreen::updateWarnings(const PaymentConfig& config) {
    const QStringList missing = m_flow->missingRates(config);
    if (m_shownWarnings == missing)
        return;
    m_shownWarnings = missing;
    // takeAt() hands over the layout item but does not delete the widget in it, so both have to be
    // let go here.
    while (QLayoutItem* item = m_warningHolder->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_warnings.clear();
    for (const QString& currency : missing) {
        auto* box = new WarningBox(QStringLiteral("Falta la tasa de ") + currency +
                                   QStringLiteral(": sin ella no aparecerá en tu catálogo"));
        box->setObjectName(QStringLiteral("missingRate-") + currency);
        m_warnings << box;
        m_warningHolder->addWidget(padded(box, QMargins(0, 0, 0, 12)));
    }
}

void PaymentsScreen::updateMainCurrency() {
    const bool admin = m_flow->isAdmin();
    if (!m_flow->offersMainCurrency()) {
        if (m_mainSection) {
            // deleteLater() keeps the widget in existence until control is back in the event loop.
            // Both pointers are cleared now because mainCurrencyChoice() has to return null while
            // the choice is not offered.
            m_mainCurrencyHolder->removeWidget(m_mainSection);
            m_mainSection->deleteLater();
            m_mainSection = nullptr;
            m_mainCurrency = nullptr;
        }
        return;
    }
    const QStringList currencies = m_flow->currencies();
    // The segments are handed to SegmentedChoice when it is made, so a different list, for
    // instance one with one more currency, gets a new section.
    if (!m_mainSection || currencies != m_mainSegments) {
        if (m_mainSection) {
            m_mainCurrencyHolder->removeWidget(m_mainSection);
            m_mainSection->deleteLater();
        }
        m_mainSegments = currencies;
        m_mainCurrency = new SegmentedChoice(currencies);
        m_mainCurrency->setObjectName(QStringLiteral("mainCurrency"));
        // The index is looked up in m_mainSegments, which is set together with the choice. The
        // range check drops an index that has no segment, such as -1.
        connect(m_mainCurrency, &SegmentedChoice::chosen, this, [this](int index) {
            if (index >= 0 && index < m_mainSegments.size())
                m_flow->chooseBase(m_mainSegments[index]);
        });
        m_mainSection = new GroupedSection(
            {padded(m_mainCurrency, QMargins(12, 8, 12, 8))}, true, QStringLiteral("Moneda principal"),
            QStringLiteral(
                "Tus precios y totales se guardan en esta moneda. No se puede cambiar cuando ya hay "
                "productos o ventas."));
        m_mainCurrencyHolder->addWidget(m_mainSection);
    }
    m_mainCurrency->setSelected(int(m_mainSegments.indexOf(m_flow->derivedBase())));
    m_mainCurrency->setEnabled(admin);
}

void PaymentsScreen::updateUsdMode() {
    if (!m_flow->offersUsdMode()) {
        if (m_usdSection) {
            m_usdHolder->removeWidget(m_usdSection);
            m_usdSection->deleteLater();
            m_usdSection = nullptr;
            m_usdMode = nullptr;
        }
        return;
    }
    if (!m_usdSection) {
        m_usdMode = new SegmentedChoice({QStringLiteral("Automática"), QStringLiteral("Manual")});
        m_usdMode->setObjectName(QStringLiteral("usdMode"));
        connect(m_usdMode, &SegmentedChoice::chosen, this,
                [this](int index) { m_flow->setUsdMode(index == 0 ? kAuto : kManual); });
        m_usdSection = new GroupedSection({padded(m_usdMode, QMargins(12, 8, 12, 8))}, true,
                                          QStringLiteral("Tasa del dólar"), usdModeFooter(m_flow->usdMode()));
        m_usdHolder->addWidget(m_usdSection);
    }
    // Runs for an existing section too, since the footer explains the mode chosen now and not the
    // one the section was made with.
    m_usdSection->setFooter(usdModeFooter(m_flow->usdMode()));
    m_usdMode->setSelected(m_flow->usdMode() == kAuto ? 0 : 1);
    m_usdMode->setEnabled(m_flow->isAdmin());
}

// Replaces the whole list when the configuration or the administrator right has changed. The right
// is compared too because it decides whether a card gets a write action.
void PaymentsScreen::updateRates(const PaymentConfig& config) {
    const bool admin = m_flow->isAdmin();
    if (m_shownRates && m_shownRates->first == config && m_shownRates->second == admin)
        return;
    m_shownRates = std::make_pair(config, admin);
    if (m_rates) {
        m_ratesHolder->removeWidget(m_rates);
        m_rates->deleteLater();
    }
    // Both lists point into the widget being replaced, so they are emptied before the new cards
    // and notes go in.
    m_rateCards.clear();
    m_rateNotes.clear();
    m_rates = new QWidget;
    auto* column = new QVBoxLayout(m_rates);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const TextStyle note = withSecondaryColor(appTextTheme().bodySmall);
    const auto addNote = [&](const QString& text) {
        auto* block = new TextBlock(text, note);
        m_rateNotes << block;
        column->addWidget(padded(block, QMargins(16, 4, 16, 4)));
    };
    if (config.rates.isEmpty())
        addNote(QStringLiteral("Tu moneda principal no necesita tasas."));
    const QString base = config.baseCurrency;
    for (const RateInfo& rate : config.rates) {
        // Stays empty for anybody but an administrator and for a rate canWriteRate() refuses.
        // Otherwise it holds copies of the rate and the base, because the press comes after this
        // call, and its reference to config, have ended.
        std::function<void()> onWrite;
        if (admin && PaymentsFlow::canWriteRate(rate, config))
            onWrite = [this, rate, base] {
                fireAndForget(writeRate(rate, base), lcApp(), QStringLiteral("writing a business rate"));
            };
        auto* card = new BusinessRateCard(rate, base, std::move(onWrite));
        m_rateCards << card;
        column->addWidget(card);
    }
    // Looks at the mode in the configuration, not at the one chosen in the flow, so choosing
    // manual does not remove the note until the configuration itself says so.
    if (config.baseCurrency == QLatin1String("CUP") && config.usdRateMode == kAuto)
        addNote(
            QStringLiteral("La tasa del USD es automática. Para escribirla tú, cambia a «Manual» y guarda."));
    addNote(
        QStringLiteral("Cada venta guarda las tasas del momento: cambiarlas aquí no modifica comprobantes "
                       "ni reportes anteriores."));
    m_ratesHolder->addWidget(m_rates);
}

// The screen can be destroyed while the write is awaited; the QPointer turns null then and the
// outcome is not shown on a deleted widget.
QCoro::Task<> PaymentsScreen::save() {
    QPointer<PaymentsScreen> self(this);
    const WriteOutcome outcome = co_await m_flow->save();
    if (self)
        showOutcome(self, outcome);
}

// Takes its arguments by value because the coroutine outlives the call, and with it any reference
// to the card's data.
QCoro::Task<> PaymentsScreen::writeRate(RateInfo rate, QString base) {
    QPointer<PaymentsScreen> self(this);
    const std::optional<Decimal> value =
        co_await askRateValue(this, rate.currency, base, m_flow->rateToEdit(rate));
    // No value means the dialog ended without one, and nothing is written. The check on self has
    // to come before m_flow is touched again, as the screen may have gone during the wait.
    if (!self || !value)
        co_return;
    const WriteOutcome outcome = co_await m_flow->setRate(rate.currency, *value, base);
    if (self)
        showOutcome(self, outcome);
}

QWidget* buildPaymentsScreen(ProviderContainer& container) {
    return new PaymentsScreen(container);
}

} // namespace verallo
