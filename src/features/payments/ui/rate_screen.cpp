/*
 * Shows the current dollar rate and its source, a form for writing it by hand, the euro card and
 * the rate history. Provider changes and m_flow's changes lead to refresh(), which updates the
 * current rate, the form and the history. updateCurrent() and updateHistory() each reduce what
 * they would show to a string key and remake their widgets only when it differs from the last one.
 * The two buttons start coroutines that await m_flow and report the outcome if the screen still
 * exists.
 */
#include "features/payments/ui/rate_screen.h"

#include "app/errors/friendly_error.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/screen_intro.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/data/rate_history.h"
#include "features/payments/data/rate_screen_flow.h"
#include "features/payments/ui/euro_rate_card.h"
#include "features/payments/ui/rate_field.h"
#include "features/payments/ui/show_outcome.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kExchange{0xE02E};

// Day first and 24-hour clock, in the time zone of the device: five past two in the afternoon
// there ends in 14:05.
QString when(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// One rate of the history: its value and time on the left, where it came from on the right.
QWidget* historyRow(const RateScreen::HistoryRow& row) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(new TextBlock(row.title, appTextTheme().bodyMedium));
    if (!row.time.isEmpty())
        words->addWidget(new TextBlock(row.time, withSecondaryColor(appTextTheme().bodySmall)));
    line->addLayout(words, 1);
    line->addWidget(new TextBlock(row.source, withSecondaryColor(appTextTheme().bodySmall)), 0,
                    Qt::AlignVCenter);
    return box;
}

} // namespace

RateScreen::RateScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Tasa de cambio")}, parent),
      m_watch(container, this, [this] { refresh(); }), m_flow(new RateScreenFlow(container, this)) {
    setObjectName(QStringLiteral("rateScreen"));
    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(16, 16, 16, 16));

    auto* intro = new ScreenIntro(
        QStringLiteral("tasa"), kExchange, QStringLiteral("Tasa de cambio"),
        QStringLiteral("Es a cuántos pesos (CUP) está 1 dólar hoy. La app la usa para cambiar tus precios y "
                       "cobros entre pesos y dólares."),
        QStringLiteral("monedas-tasa"));
    addIntro(layout, intro, QMargins(0, 0, 0, 8));

    // Filled by updateCurrent(). The holder keeps the block's place above the note each time the
    // block is replaced.
    m_currentHolder = new QVBoxLayout;
    m_currentHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_currentHolder);
    layout->addSpacing(16);

    m_note = new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall));
    m_note->setObjectName(QStringLiteral("sourceNote"));
    layout->addWidget(m_note);
    layout->addSpacing(16);

    m_manualBox = new QWidget;
    auto* manual = new QVBoxLayout(m_manualBox);
    manual->setContentsMargins(0, 0, 0, 16);
    manual->setSpacing(12);
    manual->addWidget(new TextBlock(QStringLiteral("Escribir la tasa de hoy"), appTextTheme().titleMedium));
    m_field =
        new RateField(QStringLiteral("CUP por 1 USD"), QStringLiteral("CUP"), QStringLiteral("Ej.: 410"));
    m_field->setObjectName(QStringLiteral("manualRate"));
    manual->addWidget(m_field);
    m_saveManual = new KeyButton({.label = QStringLiteral("Guardar tasa"), .expand = true});
    m_saveManual->setObjectName(QStringLiteral("saveManualRate"));
    manual->addWidget(m_saveManual);
    layout->addWidget(m_manualBox);

    m_euro = new EuroRateCard(container);
    layout->addWidget(m_euro);

    // Its handler is set once here, whereas the save button gets its own in refresh(), where it
    // depends on whether a save is running.
    m_refresh = new KeyButton(
        {.label = QStringLiteral("Actualizar"),
         .onPressed =
             [this] { fireAndForget(pressRefresh(), lcApp(), QStringLiteral("refreshing the rate")); },
         .variant = KeyVariant::Secondary,
         .expand = true});
    m_refresh->setObjectName(QStringLiteral("refreshRate"));
    layout->addWidget(m_refresh);
    layout->addSpacing(24);

    m_historyHolder = new QVBoxLayout;
    m_historyHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_historyHolder);
    layout->addStretch(1);

    connect(m_flow, &RateScreenFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    // Comes last because it writes into the holders made above and gives the save button its first
    // handler.
    refresh();
}

QString RateScreen::sourceNote() const {
    return m_note->text();
}

// Null while refresh() has the form hidden. isHidden() tells the box's own state, so the answer
// does not depend on the window being on screen.
RateField* RateScreen::manualField() const {
    return m_manualBox->isHidden() ? nullptr : m_field;
}

KeyButton* RateScreen::manualSaveButton() const {
    return manualField() ? m_saveManual : nullptr;
}

void RateScreen::refresh() {
    // Watched for its changes alone: whether manual entry is offered is asked of m_flow below, and
    // a new membership has to lead to that question again.
    m_watch.watch(membershipProvider);
    updateCurrent();
    const bool saving = m_flow->isSaving();
    m_manualBox->setVisible(m_flow->offersManualEntry());
    m_saveManual->setLabel(saving ? QStringLiteral("Guardando…") : QStringLiteral("Guardar tasa"));
    // With a save under way the handler is empty, so a second press cannot send the same rate
    // twice.
    m_saveManual->setOnPressed(saving ? std::function<void()>() : [this] {
        fireAndForget(saveManual(), lcApp(), QStringLiteral("saving the manual rate"));
    });
    updateHistory();
}

// Tells four states apart: an error, loading, no rate recorded, and a rate. The outer value is
// empty while nothing has been read, and the optional inside it is empty when the read found no
// rate, hence the separate checks on rate and *rate.
void RateScreen::updateCurrent() {
    const AsyncValue<std::optional<ExchangeRate>> state = m_watch.watch(currentRateProvider);
    const auto& rate = state.valueOrNull();
    // Both levels are tested before isManual() is called; while there is no rate, the note names
    // elTOQUE.
    const bool manual = rate && *rate && (*rate)->isManual();
    m_note->setText(
        manual ? QStringLiteral("Fuente: escrita a mano por el administrador.\nValor referencial, no "
                                "oficial. Cuando esté activa la conexión con elTOQUE se "
                                "actualizará sola.")
               : QStringLiteral("Fuente: elTOQUE.\nTasa representativa del mercado informal.\nValor "
                                "referencial, no oficial."));

    // The block is made again only when what it says changes.
    QString key;
    QString value;
    QString caption;
    // An error counts only without a value; if the state still holds a rate, the rate stays on
    // screen.
    if (state.hasError() && !rate) {
        value = friendlyError(state.error());
        key = QStringLiteral("error:") + value;
    } else if (!rate) {
        key = QStringLiteral("loading");
    } else if (!*rate) {
        value = QStringLiteral("Todavía no hay tasa registrada.");
        key = QStringLiteral("none");
    } else {
        const ExchangeRate& current = **rate;
        value = Money::cup(current.cupPerUsd());
        if (current.isManual()) {
            caption = QStringLiteral("Tasa manual · guardada ") + when(current.fetchedAt());
        } else {
            caption = QStringLiteral("Consultada ") + when(current.fetchedAt());
            if (current.sourceTimestamp())
                caption += QStringLiteral(" · publicada ") + when(*current.sourceTimestamp());
            // Staleness is judged against the clock at this run and is part of the caption, so a
            // rate found stale on a later run changes the key and gets a new card.
            caption += current.isStale(appClock().now()) ? QStringLiteral("\nDesactualizada")
                                                         : QStringLiteral("\nActualizada");
        }
        // The caption belongs to the key because the same 410 fetched later has another time to
        // show. The prefixes keep texts apart from the bare words: an error reading "none" becomes
        // "error:none".
        key = QStringLiteral("rate:") + value + u'|' + caption;
    }
    if (m_shownCurrent == key)
        return;
    m_shownCurrent = key;
    m_shownValue = value;
    m_shownCaption = caption;
    if (m_current) {
        // The old block leaves the layout at once, so the layout gives it no room beside the new
        // one while it waits to be deleted.
        m_currentHolder->removeWidget(m_current);
        m_current->deleteLater();
    }
    if (key == QLatin1String("loading")) {
        auto* box = new QWidget;
        auto* line = new QVBoxLayout(box);
        line->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
        m_current = box;
    } else if (key.startsWith(QLatin1String("error:"))) {
        m_current = new TextBlock(value, appTextTheme().bodyMedium);
    } else if (key == QLatin1String("none")) {
        m_current = new EmptyState(kExchange, value);
    } else {
        m_current = new StatCard(QStringLiteral("1 USD"), value, caption);
    }
    m_current->setObjectName(QStringLiteral("currentRate"));
    m_currentHolder->addWidget(m_current);
}

// Loading, an error without a value and an empty history all give no rows, and then no section is
// shown.
void RateScreen::updateHistory() {
    const AsyncValue<QList<RateHistoryRow>> state = m_watch.watch(rateHistoryProvider);
    QList<HistoryRow> rows;
    if (const auto& history = state.valueOrNull())
        for (const RateHistoryRow& row : *history)
            rows.append({QStringLiteral("1 USD = ") + Money::amount(row.cupPerUnit) + QStringLiteral(" ") +
                             Money::baseCurrencyLabel(),
                         row.fetchedAt ? when(*row.fetchedAt) : QString(),
                         row.manual ? QStringLiteral("Manual") : QStringLiteral("elTOQUE")});
    // One line per row with its three texts, so a new, removed, reordered or changed row gives
    // another key.
    QString key;
    for (const HistoryRow& row : rows)
        key += row.title + u'|' + row.time + u'|' + row.source + u'\n';
    if (m_shownHistory == key)
        return;
    m_shownHistory = key;
    m_historyRows = rows;
    if (m_history) {
        m_historyHolder->removeWidget(m_history);
        m_history->deleteLater();
        // Cleared because the return below can leave without a new section, and the next change
        // would otherwise reach for a deleted one.
        m_history = nullptr;
    }
    if (rows.isEmpty())
        return;
    QList<QWidget*> widgets;
    for (const HistoryRow& row : rows)
        widgets << historyRow(row);
    m_history = new GroupedSection(widgets, false, QStringLiteral("Historial de tasas"));
    m_history->setObjectName(QStringLiteral("rateHistory"));
    m_historyHolder->addWidget(m_history);
}

// The QPointer turns null if the screen is destroyed during the wait, and the outcome is then
// dropped.
QCoro::Task<> RateScreen::pressRefresh() {
    QPointer<RateScreen> self(this);
    const WriteOutcome outcome = co_await m_flow->refresh();
    if (self)
        showOutcome(self, outcome);
}

QCoro::Task<> RateScreen::saveManual() {
    QPointer<RateScreen> self(this);
    const WriteOutcome outcome = co_await m_flow->saveManual(m_field->text());
    if (!self)
        co_return;
    // The field is emptied only after a completed save; with another outcome the typed text stays,
    // so it can be corrected and sent again.
    if (outcome.kind == WriteOutcome::Kind::Done)
        m_field->setText(QString());
    showOutcome(self, outcome);
}

QWidget* buildRateScreen(ProviderContainer& container) {
    return new RateScreen(container);
}

} // namespace verallo
