/*
 * Lists the products whose replacement has become dearer and lets the user tick them, edit the
 * proposed prices and apply them. Rows travel from priceRiskProvider through refresh() into
 * m_flow, which holds the ticks, edits and applying state; the widgets only mirror it. User
 * actions go to the flow, whose changed signal brings updateRows() back to redraw. Cards are
 * rebuilt only when m_flow->show() returns true, and m_rows must keep the order of the flow's list
 * because both are read by the same index. edit() and apply() are coroutines that check the screen
 * still exists after waiting.
 */
#include "features/advice/ui/price_protection_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/feedback/sound_channel.h"
#include "core/logging/log.h"
#include "core/money/money.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
constexpr VrIcon kShield{0xE090};
constexpr VrIcon kOffline{0xE02A};
constexpr VrIcon kCalm{0xE022};

// The scrolling column has no side margins, so each block brings its own through this helper.
QWidget* inset(QWidget* child, int bottom = 12) {
    return padded(child, QMargins(kSide, 0, kSide, bottom));
}

// The dialog's result is the field's text when it is accepted with "Listo" or Enter; edit() waits
// for it. Name and cost are turned into strings first, so the builder holds copies and no
// reference to the row.
SoftDialog* openPriceDialog(QWidget* context, const PriceRiskRow& row, const QString& prefill) {
    const QString name = row.name;
    const QString cost = Money::cup(row.replCostCup);
    return openSoftDialog(context, [name, cost, prefill](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(360, column);
        card->setObjectName(QStringLiteral("priceDialog"));
        column->addWidget(new TextBlock(name, appTextTheme().titleLarge));
        auto* field = new QLineEdit(prefill);
        field->setObjectName(QStringLiteral("price"));
        field->setAccessibleName(QStringLiteral("Precio nuevo (CUP)"));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(new LabeledField(QStringLiteral("Precio nuevo (CUP)"), field));
        column->addWidget(new TextBlock(QStringLiteral("Te costaría reponerlo ") + cost,
                                        withSecondaryColor(appTextTheme().bodySmall)));
        column->addSpacing(6);
        QPushButton* done = addDialogButtons(column, dialog, QStringLiteral("Cancelar"),
                                             QStringLiteral("Listo"), QStringLiteral("done"));
        // Pressing the button again while the dialog is closing must not pop it a second time, and
        // the guarded pointer covers a dialog that is already gone.
        QPointer<SoftDialog> guarded(&dialog);
        QObject::connect(done, &QPushButton::clicked, &dialog, [guarded, field] {
            if (guarded && !guarded->isClosing())
                guarded->pop(field->text());
        });
        // Enter goes through the button's click, so both ways of accepting pass the same guard.
        QObject::connect(field, &QLineEdit::returnPressed, done, &QPushButton::click);
        field->setFocus();
        return card;
    });
}

} // namespace

QString PriceProtectionScreen::summaryText(int count) {
    return QStringLiteral("Desde que fijaste los costos, el dólar subió. Reponer estos ") +
           QString::number(count) +
           (count == 1 ? QStringLiteral(" producto cuesta") : QStringLiteral(" productos cuesta")) +
           QStringLiteral(
               " más y tu margen se achica. Te propongo el precio que mantiene tu ganancia de antes.");
}

QString PriceProtectionScreen::rateText(const Decimal& rateChange) {
    return QStringLiteral("Variación del dólar: ") + percentText(rateChange, 1) + QStringLiteral(" %");
}

// Depends on the row alone and not on ticks or edits, so rebuildRows() writes it once per card and
// updateRows() leaves it alone.
QString PriceProtectionScreen::pricesText(const PriceRiskRow& row) {
    return QStringLiteral("Hoy ") + Money::cup(row.priceCup) + QStringLiteral(" · repones a ") +
           Money::cup(row.replCostCup);
}

// The current margin comes first and the earlier one in brackets. Like the prices line, it is
// written when the card is built.
QString PriceProtectionScreen::marginsText(const PriceRiskRow& row) {
    return QStringLiteral("Ganas ") + percentText(row.marginNow, 0) + QStringLiteral(" % (antes ") +
           percentText(row.marginBefore, 0) + QStringLiteral(" %)");
}

// The base class receives handlers that reach m_watch, a member constructed after the base, so
// they must not run before the members exist. refresh() comes last because it touches every widget
// made here.
PriceProtectionScreen::PriceProtectionScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Protección de precios"),
               .buttons = {refreshBarButton([this] { reload(); }, 44)},
               .onRefresh = [this] { reload(); }},
              parent),
      m_watch(container, this, [this] { refresh(); }), m_flow(new PriceProtectionFlow(container, this)),
      m_haptics(HapticEngine::create()) {
    setObjectName(QStringLiteral("priceProtectionScreen"));
    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(0, kSide, 0, 24));
    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_error = new EmptyState(kOffline, QStringLiteral("Esta pantalla necesita internet.\nConéctate y desliza "
                                                      "hacia abajo para reintentar."));
    m_error->setObjectName(QStringLiteral("priceError"));
    m_error->setFixedHeight(300);
    column->addWidget(m_error);

    m_data = new QWidget;
    auto* data = new QVBoxLayout(m_data);
    data->setContentsMargins(0, 0, 0, 0);
    data->setSpacing(0);
    m_intro = new ScreenIntro(
        QStringLiteral("proteccion-precios"), kShield, QStringLiteral("Protección de precios"),
        QStringLiteral("Cuando el dólar sube, reponer tu mercancía te cuesta más. Aquí la "
                       "app te dice qué precios subir para no perder ganancia."),
        QStringLiteral("proteccion-precios"));
    addIntro(data, m_intro, QMargins(kSide, 0, kSide, 12));
    // The notice and m_list both sit in m_data under the introduction, and refresh() shows one or
    // the other depending on whether there are rows.
    m_empty =
        new EmptyState(kCalm, QStringLiteral("Tus precios siguen cubriendo lo que cuesta reponer.\nSi el "
                                             "dólar sube, aquí te avisaré qué precios ajustar."));
    m_empty->setObjectName(QStringLiteral("priceEmpty"));
    m_empty->setFixedHeight(300);
    data->addWidget(m_empty);

    m_list = new QWidget;
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    m_summary = new TextBlock(QString(), appTextTheme().bodyMedium);
    m_summary->setObjectName(QStringLiteral("summary"));
    auto* warning = new ToneCard(m_summary, CardTone::Warning);
    list->addWidget(inset(warning, 8));
    m_rate = new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall));
    m_rate->setObjectName(QStringLiteral("rate"));
    list->addWidget(inset(m_rate));
    // The cards get their own layout so that they can be replaced without disturbing the summary
    // and the rate above them.
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(kSide, 0, kSide, 0);
    m_rowsLayout->setSpacing(10);
    list->addWidget(rows);
    data->addWidget(m_list);
    column->addWidget(m_data);
    column->addStretch(1);

    // Added to the page and not to the scrolling column, so the apply button stays in view however
    // long the list is.
    m_footer = new QWidget;
    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(kSide, 8, kSide, 16);
    // The label is empty until updateRows() asks the flow for it. The handler cannot wait for the
    // coroutine, so the task is handed to fireAndForget() with a description.
    m_apply = new KeyButton(
        {.label = QString(),
         .onPressed = [this] { fireAndForget(apply(), lcApp(), QStringLiteral("applying new prices")); },
         .expand = true});
    m_apply->setObjectName(QStringLiteral("apply"));
    m_apply->setMinimumHeight(52);
    footer->addWidget(m_apply);
    addBody(m_footer, 0);

    // Connected once the widgets exist, because updateRows() writes to the summary, the rate and
    // the apply button.
    connect(m_flow, &PriceProtectionFlow::changed, this, [this] { updateRows(); });
    refresh();
}

PriceProtectionScreen::~PriceProtectionScreen() = default;

void PriceProtectionScreen::reload() {
    // The pull ends at once: the list on screen stays until the new one arrives.
    m_watch.container().invalidate(priceRiskProvider);
}

// Null when no price dialog is open; edit() clears it once the dialog has given its result.
SoftDialog* PriceProtectionScreen::editDialog() const {
    return m_dialog;
}

// Shows one of loader, error and data. A failure hides the list and the footer even if earlier
// rows are still held; while a retry runs it no longer counts as failed, so those rows come back,
// or the loader if there are none.
void PriceProtectionScreen::refresh() {
    const AsyncValue<QList<PriceRiskRow>> state = m_watch.watch(priceRiskProvider);
    const bool failed = state.hasError() && !state.isLoading();
    const std::optional<QList<PriceRiskRow>>& rows = state.valueOrNull();
    const bool firstLoad = !rows && !failed;
    m_loader->setVisible(firstLoad);
    m_error->setVisible(failed);
    m_data->setVisible(!firstLoad && !failed);
    const bool listed = !failed && rows && !rows->isEmpty();
    m_footer->setVisible(listed);
    // Leaves before show(), so a failed request does not touch the list, ticks and edits the flow
    // holds.
    if (failed || !rows)
        return;
    m_empty->setVisible(rows->isEmpty());
    m_list->setVisible(!rows->isEmpty());
    // A false result keeps the existing cards, and with them the keyboard focus; the vibration
    // also comes only with a rebuilt, non-empty list.
    if (m_flow->show(*rows)) {
        if (!rows->isEmpty())
            m_haptics->request(HapticRequest::LightImpact);
        rebuildRows(*rows);
    }
    // Needed after a rebuild too, because new cards start with a blank price and mark and an unset
    // tick.
    updateRows();
}

// Replaces every card and appends the new views in the order of rows. Deleting a card takes its
// tick box and price box with it, and deleteLater() keeps it alive until any handler now running
// has finished.
void PriceProtectionScreen::rebuildRows(const QList<PriceRiskRow>& rows) {
    for (const RowView& row : m_rows)
        row.card->deleteLater();
    m_rows.clear();
    const AppTextTheme text = appTextTheme();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PriceRiskRow& risk = rows[i];
        RowView view;
        auto* body = new QWidget;
        auto* line = new QHBoxLayout(body);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        view.tick = new QCheckBox;
        view.tick->setObjectName(QStringLiteral("tick"));
        view.tick->setAccessibleName(QStringLiteral("Subir el precio de ") + risk.name);
        // The handlers keep the product's id, since the risk reference is only good during this
        // loop.
        const QString id = risk.productId;
        PriceProtectionFlow* flow = m_flow;
        // toggled fires for changes made in code as well as by the user, which is why updateRows()
        // silences the box before setting it.
        connect(view.tick, &QCheckBox::toggled, this,
                [flow, id](bool ticked) { flow->setTicked(id, ticked); });
        line->addWidget(view.tick, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        view.title = new TextBlock(risk.name, withWeight(text.bodyLarge, 600), 1);
        view.title->setObjectName(QStringLiteral("name"));
        texts->addWidget(view.title);
        view.prices = new TextBlock(pricesText(risk), withSecondaryColor(text.bodySmall));
        view.prices->setObjectName(QStringLiteral("prices"));
        texts->addWidget(view.prices);
        view.margins = new TextBlock(marginsText(risk), withSecondaryColor(text.bodySmall));
        view.margins->setObjectName(QStringLiteral("margins"));
        texts->addWidget(view.margins);
        line->addLayout(texts, 1);
        auto* priceColumn = new QWidget;
        auto* priceLines = new QVBoxLayout(priceColumn);
        priceLines->setContentsMargins(0, 0, 0, 0);
        priceLines->setSpacing(0);
        view.price = new TextBlock(
            QString(), withColor(withWeight(text.titleMedium, 800), AppColors::success()), 1, Qt::AlignRight);
        view.price->setObjectName(QStringLiteral("price"));
        priceLines->addWidget(view.price);
        view.mark = new TextBlock(QString(), withSecondaryColor(text.labelMedium), 1, Qt::AlignRight);
        view.mark->setObjectName(QStringLiteral("mark"));
        priceLines->addWidget(view.mark);
        // The price box may be pressed much later, so its handler holds a guarded pointer to the
        // screen. It passes the card's position, which edit() checks against the flow's current
        // list.
        QPointer<PriceProtectionScreen> self(this);
        const int index = int(i);
        view.priceBox = new KeyCard(
            priceColumn,
            [self, index] {
                if (self)
                    fireAndForget(self->edit(index), lcApp(), QStringLiteral("editing a price"));
            },
            QMargins(10, 6, 10, 6), QMargins(), QStringLiteral("Editar el precio de ") + risk.name);
        view.priceBox->setObjectName(QStringLiteral("priceBox"));
        // A common minimum width keeps the price boxes aligned when the amounts differ in length.
        view.priceBox->setMinimumWidth(120);
        line->addWidget(view.priceBox, 0, Qt::AlignVCenter);
        // A tap on the rest of the card goes to the flow and not to the tick box; the box follows
        // when updateRows() reads the flow again.
        view.card = new KeyCard(
            body, [flow, id] { flow->toggle(id); }, QMargins(14, 12, 14, 12), QMargins(), risk.name);
        view.card->setObjectName(QStringLiteral("priceRow"));
        m_rowsLayout->addWidget(view.card);
        m_rows.append(view);
    }
    // Tab goes down the cards as drawn: each tick box, then its price.
    QWidget* previous = nullptr;
    // With two rows the order is first tick, first price, second tick, second price, then the
    // apply button. It is set after the cards join the layout, because setTabOrder() needs both
    // widgets in the same window.
    for (const RowView& view : m_rows) {
        // The casts give the braced list a single element type; a QCheckBox pointer next to a
        // KeyCard pointer would not compile.
        for (QWidget* stop : {static_cast<QWidget*>(view.tick), static_cast<QWidget*>(view.priceBox)}) {
            if (previous)
                setTabOrder(previous, stop);
            previous = stop;
        }
    }
    // Without rows there is no last stop to link, and the apply button keeps its default place.
    if (previous)
        setTabOrder(previous, m_apply);
}

// Copies the flow's state into the existing cards and creates none. With no rows the summary and
// rate keep their last text, which is hidden along with m_list; first() would not be allowed on an
// empty list.
void PriceProtectionScreen::updateRows() {
    const QList<PriceRiskRow>& rows = m_flow->shown();
    if (!rows.isEmpty()) {
        m_summary->setText(summaryText(int(rows.size())));
        m_rate->setText(rateText(rows.first().rateChange));
    }
    // The flow's list and the cards can differ in length between show() and rebuildRows(). With 3
    // rows and 2 cards, only indexes 0 and 1 are written.
    for (qsizetype i = 0; i < std::min(rows.size(), m_rows.size()); ++i) {
        const PriceRiskRow& row = rows[i];
        const RowView& view = m_rows[i];
        // Without the blocker, setChecked() would emit toggled, send the tick back to the flow and
        // could bring this method in again halfway through the loop.
        const QSignalBlocker quiet(view.tick);
        view.tick->setChecked(m_flow->isTicked(row.productId));
        view.price->setText(Money::cup(m_flow->price(row)));
        view.mark->setText(m_flow->isEdited(row.productId) ? QStringLiteral("editado")
                                                           : QStringLiteral("tocar para editar"));
    }
    m_apply->setLabel(m_flow->applyLabel(rows));
    // Off while prices are being applied, so a second press cannot start another run, and off when
    // nothing is ticked.
    m_apply->setEnabled(!m_flow->isApplying() && m_flow->tickedCount(rows) > 0);
}

// Opens the price dialog for one row and passes the answer to the flow. It does nothing for an
// index outside the list or while another dialog is open.
QCoro::Task<> PriceProtectionScreen::edit(int index) {
    const QList<PriceRiskRow> rows = m_flow->shown();
    if (index < 0 || index >= rows.size() || m_dialog)
        co_return;
    // A copy, because the list may be replaced while the dialog is open and the same index could
    // then mean another product.
    const PriceRiskRow row = rows[index];
    const QString prefill = m_flow->editText(row);
    QPointer<PriceProtectionScreen> self(this);
    m_dialog = openPriceDialog(this, row, prefill);
    const QVariant typed = co_await m_dialog->result();
    // The screen may have been destroyed during the wait, so this check comes before any member is
    // touched.
    if (!self)
        co_return;
    // The closed dialog goes later; another may open now.
    m_dialog = nullptr;
    // Only a string counts as an answer; any other result leaves the price alone. An emptied field
    // still gives a string, so acceptEdit() receives it and must decide, with the prefilled text
    // at hand to compare.
    if (typed.typeId() == QMetaType::QString)
        m_flow->acceptEdit(row, typed.toString(), prefill);
}

// Sends the rows the flow shows at the moment of the press. As in edit(), the screen is checked
// after the wait, before its haptics or messages are used.
QCoro::Task<> PriceProtectionScreen::apply() {
    QPointer<PriceProtectionScreen> self(this);
    PriceProtectionFlow* flow = m_flow;
    const PriceApplyOutcome outcome = co_await flow->apply(flow->shown());
    if (!self)
        co_return;
    // Only an applied or failed outcome is announced; any other kind ends without a message.
    if (outcome.kind == PriceApplyOutcome::Kind::Applied) {
        m_haptics->request(HapticRequest::LightImpact);
        showMessage(this, outcome.message);
    } else if (outcome.kind == PriceApplyOutcome::Kind::Failed) {
        showMessage(this, outcome.message, true);
    }
}

} // namespace verallo
