/*
 * Shows the euro rate and lets an administrator switch its mode or write its value. The widgets
 * are built once; refresh() then fills them from EuroRateFlow, which holds the state and does the
 * writes. Provider changes and the flow's changed signal both lead back to refresh(), so the
 * display is not patched elsewhere, except that a saved value clears the field. setMode() and
 * save() wait for the flow, check that the card still exists and show the outcome.
 */
#include "features/payments/ui/euro_rate_card.h"

#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/payments/data/euro_rate_flow.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/ui/rate_field.h"
#include "features/payments/ui/show_outcome.h"

#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kAuto = QStringLiteral("auto");
const QString kManual = QStringLiteral("manual");

} // namespace

EuroRateCard::EuroRateCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }),
      m_flow(new EuroRateFlow(container, this)) {
    setObjectName(QStringLiteral("euroRateCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    TextStyle small = appTextTheme().labelMedium;
    small.color = AppColors::secondaryLabel();
    column->addWidget(new TextBlock(QStringLiteral("1 EUR"), small));
    m_value = new TextBlock(QString(), appTextTheme().headlineSmall);
    m_value->setObjectName(QStringLiteral("euroValue"));
    column->addWidget(m_value);
    TextStyle source = appTextTheme().bodySmall;
    source.color = AppColors::secondaryLabel();
    m_source = new TextBlock(QString(), source);
    m_source->setObjectName(QStringLiteral("euroSource"));
    column->addWidget(m_source);

    m_adminBox = new QWidget;
    auto* admin = new QVBoxLayout(m_adminBox);
    admin->setContentsMargins(0, 12, 0, 0);
    admin->setSpacing(12);
    m_mode = new SegmentedChoice({QStringLiteral("Automática"), QStringLiteral("Manual")});
    m_mode->setObjectName(QStringLiteral("euroMode"));
    connect(m_mode, &SegmentedChoice::chosen, this, [this](int index) {
        // Index 0 is the automatic mode, the order of the labels above; refresh() uses the same
        // mapping when it selects a segment.
        const QString mode = index == 0 ? kAuto : kManual;
        // Choosing the mode already in force sends nothing.
        if ((mode == kAuto) != m_flow->isAutomatic())
            fireAndForget(setMode(mode), lcApp(), QStringLiteral("changing the euro rate mode"));
    });
    admin->addWidget(m_mode);
    m_manualBox = new QWidget;
    auto* manual = new QVBoxLayout(m_manualBox);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->setSpacing(12);
    m_field = new RateField(QString(), QString());
    m_field->setObjectName(QStringLiteral("euroField"));
    manual->addWidget(m_field);
    m_save = new KeyButton({.label = QStringLiteral("Guardar tasa del euro"), .expand = true});
    m_save->setObjectName(QStringLiteral("saveEuro"));
    manual->addWidget(m_save);
    admin->addWidget(m_manualBox);
    column->addWidget(m_adminBox);

    m_card = new KeyCard(content, {}, QMargins(16, 14, 16, 16), QMargins(0, 0, 0, 16));
    outer->addWidget(m_card);

    // Goes through the watcher's update instead of calling refresh() directly.
    connect(m_flow, &EuroRateFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    // Has to come last: refresh() writes to every widget made above.
    refresh();
}

QString EuroRateCard::valueText() const {
    return m_value->text();
}

QString EuroRateCard::sourceText() const {
    return m_source->text();
}

SegmentedChoice* EuroRateCard::modeChoice() const {
    // isHidden() looks at the box's own flag, which refresh() sets, not at whether the card is on
    // screen, so the answer also holds before the window is shown.
    return m_adminBox->isHidden() ? nullptr : m_mode;
}

RateField* EuroRateCard::field() const {
    // Both boxes count. With a manual rate and a user who is not an administrator, the manual box
    // is not hidden itself, but the admin box around it is.
    return m_adminBox->isHidden() || m_manualBox->isHidden() ? nullptr : m_field;
}

KeyButton* EuroRateCard::saveButton() const {
    return field() ? m_save : nullptr;
}

void EuroRateCard::refresh() {
    // The results are not used: these calls register the card for updates, while the values are
    // read through the flow below.
    m_watch.watch(paymentConfigProvider);
    m_watch.watch(membershipProvider);
    setVisible(m_flow->isShown());
    m_value->setText(m_flow->valueText());
    m_source->setText(m_flow->sourceText());

    const bool admin = m_flow->isAdmin();
    const bool busy = m_flow->isBusy();
    m_adminBox->setVisible(admin);
    // Set from the flow on each pass, so the selection follows the mode in force and not the last
    // click.
    m_mode->setSelected(m_flow->isAutomatic() ? 0 : 1);
    m_mode->setEnabled(!busy);
    // Depends on the mode alone; the admin box around it keeps it from everybody else.
    m_manualBox->setVisible(!m_flow->isAutomatic());
    const QString base = m_flow->config().baseCurrency;
    m_field->setLabel(m_flow->fieldLabel());
    // Label and suffix are renewed here but the field's text is left alone, so a refresh does not
    // wipe what is being typed.
    m_field->setSuffix(base);
    m_save->setLabel(busy ? QStringLiteral("Guardando…") : QStringLiteral("Guardar tasa del euro"));
    // While a write runs the button gets an empty function, so pressing it starts no second save;
    // the refresh after the write puts the handler back.
    m_save->setOnPressed(busy ? std::function<void()>() : [this] {
        fireAndForget(save(), lcApp(), QStringLiteral("saving the euro rate"));
    });
}

QCoro::Task<> EuroRateCard::setMode(QString mode) {
    // The card can be closed during the wait; this pointer then turns null and nothing of the card
    // is touched.
    QPointer<EuroRateCard> self(this);
    const WriteOutcome outcome = co_await m_flow->setMode(mode);
    if (!self)
        co_return;
    showOutcome(self, outcome);
    // Needed when the change failed as well: the click may have moved the selection, and the
    // refresh sets it back to the mode in force.
    m_watch.scheduleUpdate();
}

QCoro::Task<> EuroRateCard::save() {
    QPointer<EuroRateCard> self(this);
    // The text is read before the wait, so typing meanwhile does not change what is saved.
    const WriteOutcome outcome = co_await m_flow->save(m_field->text());
    if (!self)
        co_return;
    // A value that was not saved stays for another try.
    if (outcome.kind == WriteOutcome::Kind::Done)
        m_field->setText(QString());
    showOutcome(self, outcome);
}

} // namespace verallo
