/*
 * Shows the discount editor as a header that folds out a body, and serves as the host through
 * which its flow speaks to the user. Input goes one way round: a widget's signal calls a setter of
 * the flow, the flow emits changed(), and refresh() writes the whole state back into the widgets.
 * The widgets hold no state of their own that matters, so the body can be thrown away on closing
 * and rebuilt on opening. Saving, removing and picking a date run as coroutines started from
 * button clicks.
 */
#include "features/products/ui/product_discount_section.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/date_picker.h"
#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/money/money.h"
#include "features/products/data/products_log.h"
#include "features/products/ui/form_field_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kDiscountIcon{0xe54e};
constexpr VrIcon kClearDate{0xe14c};

// The flow told the user already; the outcome is for tests and callers that branch on it.
QCoro::Task<> discard(QCoro::Task<DiscountOutcome> task) {
    // The task is taken by value, so it lives in this coroutine's frame until it has finished.
    co_await std::move(task);
}

} // namespace

// The section is passed to the flow twice, as its host and as its parent. The flow's constructor
// just stores the host, so handing it over before the section is fully built does no harm.
ProductDiscountSection::ProductDiscountSection(ProviderContainer& container, QString productId,
                                               Decimal normalPrice, QWidget* parent)
    : QWidget(parent),
      m_flow(new ProductDiscountFlow(container, std::move(productId), std::move(normalPrice), this, this)) {
    setObjectName(QStringLiteral("discountSection"));
    const AppTextTheme text = appTextTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new FoldHeader(0, [this] { toggle(); });
    m_header->setObjectName(QStringLiteral("discountHeader"));
    m_header->setAccessibleLabel(QStringLiteral("Descuento en el catálogo"));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kDiscountIcon.text());
    setTextStyle(icon, VrIcons::font(24), AppColors::accent());
    row->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextBlock(QStringLiteral("Descuento en el catálogo"), text.titleMedium));
    m_subtitle = new TextBlock(m_flow->subtitle(), withSecondaryColor(text.bodySmall));
    m_subtitle->setObjectName(QStringLiteral("discountSubtitle"));
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    m_chevron = new Chevron(20);
    row->addWidget(m_chevron);
    outer->addWidget(m_header);

    // Connected before load() starts, so its signal cannot be missed, and after the header's parts
    // exist, since refresh() uses them without a null check.
    connect(m_flow, &ProductDiscountFlow::changed, this, [this] { refresh(); });
    fireAndForget(m_flow->load(), lcProducts(), QStringLiteral("reading the catalogue discount"));
    // Shows the closed, empty state without waiting for the read; when a discount arrives,
    // changed() brings it in.
    refresh();
}

// Flips the flag and nothing else: the flow's signal leads to refresh(), which builds or drops the
// body.
void ProductDiscountSection::toggle() {
    m_flow->setOpen(!m_flow->isOpen());
}

void ProductDiscountSection::dropBody() {
    if (!m_body)
        return;
    // Hidden at once, but deleted from the event loop, so a widget inside it that is still
    // emitting a signal is not destroyed under its own call.
    m_body->hide();
    m_body->deleteLater();
    // Cleared by hand because the old body lives on until the event loop deletes it; otherwise
    // reopening before then would find it and build nothing. The plain pointers below would dangle
    // after that deletion.
    m_body = nullptr;
    m_kind = nullptr;
    m_value = nullptr;
    m_lastDay = nullptr;
    m_dateButton = nullptr;
    m_clearDate = nullptr;
    m_finalLine = nullptr;
    m_finalPrice = nullptr;
    m_normalPrice = nullptr;
    m_expiry = nullptr;
    m_save = nullptr;
    m_remove = nullptr;
}

// Creates and wires the widgets, leaving many texts empty. It must be followed by the rest of
// refresh(), which fills them and decides which are visible.
void ProductDiscountSection::buildBody() {
    const AppTextTheme text = appTextTheme();
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("discountBody"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    column->addWidget(new TextBlock(
        QStringLiteral(
            "Solo cambia el precio que ven tus clientes en el catálogo y en sus pedidos. En el punto "
            "de venta el precio sigue igual."),
        withSecondaryColor(text.bodySmall)));

    m_kind = new SegmentedChoice({QStringLiteral("Porcentaje"), QStringLiteral("Precio promo")});
    m_kind->setObjectName(QStringLiteral("discountKind"));
    // Index 0 is the percentage and 1 the promotional price, in the order of the labels above;
    // refresh() maps the kind back the same way.
    connect(m_kind, &SegmentedChoice::chosen, this,
            [this](int index) { m_flow->setKind(index == 1 ? DiscountKind::Price : DiscountKind::Percent); });
    column->addWidget(m_kind);

    m_value = new FormFieldBox(m_flow->valueLabel(), m_flow->valueHint());
    m_value->setObjectName(QStringLiteral("discountValue"));
    m_value->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_value->setText(m_flow->valueText());
    // textEdited fires for the user's typing and not for text set by code, so what refresh()
    // writes does not come back as an edit.
    connect(m_value->edit(), &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_flow->setValueText(typed); });
    column->addWidget(m_value);

    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(8);
    m_lastDay = new TextBlock(QString(), withSecondaryColor(text.bodySmall));
    m_lastDay->setObjectName(QStringLiteral("discountLastDay"));
    dayRow->addWidget(m_lastDay, 1, Qt::AlignVCenter);
    m_dateButton = new QPushButton;
    m_dateButton->setObjectName(QStringLiteral("discountDate"));
    m_dateButton->setProperty("variant", QStringLiteral("text"));
    m_dateButton->setCursor(Qt::PointingHandCursor);
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        fireAndForget(pickDate(), lcProducts(), QStringLiteral("choosing the discount's last day"));
    });
    dayRow->addWidget(m_dateButton);
    m_clearDate = new IconButton(kClearDate, 20, QStringLiteral("Quitar fecha"));
    m_clearDate->setObjectName(QStringLiteral("discountClearDate"));
    // Clearing the day makes the discount open-ended, and the refresh that follows hides this
    // button.
    connect(m_clearDate, &QToolButton::clicked, this, [this] { m_flow->setLastDay(std::nullopt); });
    dayRow->addWidget(m_clearDate);
    column->addLayout(dayRow);

    // A widget rather than a bare layout, so that refresh() can show or hide the whole line with
    // one call.
    m_finalLine = new QWidget;
    auto* finalRow = new QHBoxLayout(m_finalLine);
    finalRow->setContentsMargins(0, 0, 0, 0);
    finalRow->setSpacing(0);
    finalRow->addWidget(new TextBlock(QStringLiteral("Precio final en el catálogo: "), text.bodyMedium));
    m_finalPrice = new TextBlock(QString(), withWeight(text.bodyMedium, 700));
    m_finalPrice->setObjectName(QStringLiteral("discountFinalPrice"));
    finalRow->addWidget(m_finalPrice);
    TextStyle struck = withSecondaryColor(text.bodyMedium);
    struck.font.setStrikeOut(true);
    m_normalPrice = new TextBlock(QString(), struck);
    // The text block drops the blanks that lead its text: the gap before the former price is kept here.
    finalRow->addSpacing(8);
    finalRow->addWidget(m_normalPrice);
    finalRow->addStretch();
    column->addWidget(m_finalLine);

    TextStyle warning = text.bodySmall;
    warning.color = AppColors::warning();
    m_expiry = new TextBlock(QString(), warning);
    m_expiry->setObjectName(QStringLiteral("discountExpiry"));
    column->addWidget(m_expiry);

    // Gets no click handler here: refresh() gives or takes it away according to canSave().
    m_save = new KeyButton({.label = QStringLiteral("Guardar descuento"),
                            .icon = VrIcons::check,
                            .variant = KeyVariant::Primary,
                            .expand = true});
    m_save->setObjectName(QStringLiteral("discountSave"));
    column->addWidget(m_save);
    m_remove = new QPushButton(QStringLiteral("Quitar descuento"));
    m_remove->setObjectName(QStringLiteral("discountRemove"));
    m_remove->setProperty("variant", QStringLiteral("text"));
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        fireAndForget(discard(m_flow->remove()), lcProducts(), QStringLiteral("removing the discount"));
    });
    column->addWidget(m_remove, 0, Qt::AlignLeft);
    // The section's own layout holds the header already, so the body lands beneath it.
    layout()->addWidget(m_body);
}

// Runs on each changed(), keystrokes included, and can be repeated freely because it derives
// everything from the flow. The header part works with the row closed; everything after the early
// return needs the body.
void ProductDiscountSection::refresh() {
    const ProductDiscountFlow& flow = *m_flow;
    m_subtitle->setText(flow.subtitle());
    m_header->setExpanded(flow.isOpen());
    m_chevron->setUp(flow.isOpen());
    if (!flow.isOpen()) {
        dropBody();
        return;
    }
    // Built just on the step from closed to open. Later refreshes keep the same widgets, so the
    // value field keeps its focus while the user types.
    if (!m_body)
        buildBody();
    m_kind->setSelected(flow.kind() == DiscountKind::Price ? 1 : 0);
    m_value->setLabel(flow.valueLabel());
    m_value->edit()->setPlaceholderText(flow.valueHint());
    // While typing, the flow already holds the typed text, so this writes back the same
    // characters; after a load or a removal it brings in the new value.
    m_value->setText(flow.valueText());
    m_value->setError(flow.valueError());
    m_lastDay->setText(flow.lastDayText());
    m_dateButton->setText(flow.lastDayAction());
    m_clearDate->setVisible(flow.lastDay().has_value());
    const std::optional<Decimal> final = flow.finalPrice();
    // Without a valid price the line is hidden, and the texts it had before stay out of sight
    // until the next price replaces them.
    m_finalLine->setVisible(final.has_value());
    if (final) {
        m_finalPrice->setText(Money::cup(*final));
        m_normalPrice->setText(QStringLiteral("  (antes ") + Money::cup(flow.normalPrice()) +
                               QLatin1Char(')'));
    }
    // Describes the saved discount: choosing a later day does not remove the warning until that
    // day has been saved.
    m_expiry->setText(flow.expiryWarning());
    m_expiry->setVisible(flow.isExpired());
    m_save->setLoading(flow.isBusy());
    // A null handler while the flow is busy or the value gives no price keeps a press from
    // starting a save.
    if (flow.canSave())
        m_save->setOnPressed([this] {
            fireAndForget(discard(m_flow->save()), lcProducts(), QStringLiteral("saving the discount"));
        });
    else
        m_save->setOnPressed(nullptr);
    // An expired discount can still be removed, so the button depends on there being a saved one,
    // not on its being active. During a request it stays visible but disabled.
    m_remove->setVisible(flow.saved().has_value());
    m_remove->setEnabled(flow.canRemove());
}

QCoro::Task<> ProductDiscountSection::pickDate() {
    QPointer<ProductDiscountSection> self(this);
    const QDate first = m_flow->firstPickableDay();
    // Opens on the day already chosen, or on today if there is none. The namespace is spelled out
    // because the member of the same name would hide the free function.
    const std::optional<QDate> picked =
        co_await verallo::pickDate(this, m_flow->lastDay().value_or(first), first, m_flow->lastPickableDay(),
                                   QStringLiteral("Último día del descuento"));
    // The section may have gone while the dialog was open, and a cancelled dialog gives no day,
    // which leaves the present one as it was.
    if (self && picked)
        m_flow->setLastDay(*picked);
}

void ProductDiscountSection::showMessage(const QString& text, bool error) {
    // Qualified for the same reason as in pickDate(): the plain name would find this member.
    verallo::showMessage(this, text, error);
}

// The flow's go() waits on this answer: true sends the discount again as confirmed, false ends in
// the failure message.
QCoro::Task<bool> ProductDiscountSection::confirmBelowCost() {
    co_return co_await verallo::confirmBelowCost(this);
}

} // namespace verallo
