/*
 * Lays out the page of one supplier and keeps it in step with its SupplierDetailFlow. The
 * constructor builds the fixed widgets once, and each changed() of the flow runs refresh(), which
 * sets their texts and shows or hides them. Only the purchases section is deleted and built again,
 * and only when the purchases differ. Buttons ask the flow or open dialogs; order() and
 * removeSupplier() wait for answers, so they watch through a QPointer whether the page still
 * exists.
 */
#include "features/suppliers/ui/supplier_detail_screen.h"

#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/way_back.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/press_surface.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/suppliers/ui/supplier_editor.h"
#include "features/suppliers/ui/supplier_icons.h"
#include "features/suppliers/ui/supplier_order_dialog.h"
#include "features/suppliers/ui/supplier_payment_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr VrIcon kBack{0xE5C4};

// The summary card: soft orange while the shop owes the supplier, soft green when it is settled.
class SummaryCard : public Surface {
public:
    explicit SummaryCard(QWidget* content) {
        setObjectName(QStringLiteral("summaryCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->addWidget(content);
        // The colours are worked out inside restyle(), so a theme change has to run it again; the
        // call below gives the first look.
        followTheme(this, [this] { restyle(); });
        restyle();
    }

    void setOwed(bool owed) {
        m_owed = owed;
        restyle();
    }

private:
    void restyle() {
        // Starts from the list card's decoration and replaces only fill and border, so the rest
        // stays as on other list cards.
        SurfaceDecoration decoration = KeyCard::decorationFor(KeyCardKind::List);
        const ThemeColor edge = m_owed ? AppColors::warning() : AppColors::success();
        decoration.fill = m_owed ? AppColors::softWarning() : AppColors::softSuccess();
        decoration.border = BorderSide{withOpacity(edge, 0.35), 1};
        setDecoration(decoration);
    }

    bool m_owed = false;
};

// One purchase: its total, the day and what was bought, and while not paid in full what was paid.
QWidget* purchaseRow(const SupplierPurchase& purchase) {
    const AppTextTheme text = appTextTheme();
    const PurchaseRowTexts texts = purchaseRowTexts(purchase);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(texts.title, withWeight(text.bodyLarge, 700), 1));
    TextStyle small = text.bodySmall;
    small.color = AppColors::secondaryLabel();
    words->addWidget(new TextBlock(texts.subtitle, small, 2));
    layout->addLayout(words, 1);
    // Without this text the row has no third part, and the words take the full width.
    if (texts.paid) {
        TextStyle paid = text.bodySmall;
        paid.color = AppColors::warning();
        auto* paidText = new TextBlock(*texts.paid, paid, 1, Qt::AlignRight);
        paidText->setObjectName(QStringLiteral("paid"));
        layout->addWidget(paidText, 0, Qt::AlignVCenter);
    }
    // Joins the row's texts into one name for screen readers, with the paid part and its comma
    // only when there is one.
    row->setAccessibleName(texts.title + QStringLiteral(", ") + texts.subtitle +
                           (texts.paid ? QStringLiteral(", ") + *texts.paid : QString()));
    return row;
}

} // namespace

// The flow is a child of the page and is deleted with it, so a coroutine that resumes after the
// page is gone must not touch m_flow either.
SupplierDetailScreen::SupplierDetailScreen(ProviderContainer& container, QString supplierId,
                                           std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_flow(new SupplierDetailFlow(container, std::move(supplierId), this)),
      m_close(std::move(close)) {
    setObjectName(QStringLiteral("supplierDetailScreen"));
    // m_close runs after a removal; the back button below calls goBackFrom directly, whatever
    // function was given.
    if (!m_close)
        m_close = [this] { goBackFrom(this); };
    const AppTextTheme text = appTextTheme();

    auto* bar = new QWidget;
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 6);
    barRow->setSpacing(4);
    auto* back = new IconButton(kBack, 24, QStringLiteral("Atrás"));
    back->setObjectName(QStringLiteral("back"));
    back->setFixedSize(48, 48);
    connect(back, &QToolButton::clicked, this, [this] { goBackFrom(this); });
    barRow->addWidget(back);
    m_title = new TextBlock(QString(), withWeight(text.titleLarge, 700), 1);
    m_title->setObjectName(QStringLiteral("supplierName"));
    barRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_refresh = new IconButton(supplier_icons::refresh, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_edit = new IconButton(supplier_icons::edit, 22, QStringLiteral("Editar"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_remove = new IconButton(supplier_icons::remove, 22, QStringLiteral("Quitar"));
    m_remove->setObjectName(QStringLiteral("remove"));
    for (IconButton* action : {m_refresh, m_edit, m_remove}) {
        action->setFixedSize(44, 44);
        barRow->addWidget(action);
    }
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_flow->refresh(); });
    connect(m_edit, &QToolButton::clicked, this, [this] { edit(); });
    // A click handler cannot wait for the task, so it is started and left to run, with a
    // description for the log.
    connect(m_remove, &QToolButton::clicked, this,
            [this] { fireAndForget(removeSupplier(), lcApp(), QStringLiteral("removing a supplier")); });

    m_pages = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
    // The loader is added first and so is page 0, the body added later is page 1; refresh() picks
    // them by these numbers.
    m_pages->addWidget(loading);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 4, kSide, 24);
    column->setSpacing(12);

    auto* summary = new QWidget;
    auto* lines = new QVBoxLayout(summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    m_owed = new TextBlock(QString(), withWeight(text.headlineMedium, 800), 1);
    m_owed->setObjectName(QStringLiteral("owed"));
    m_bought = new TextBlock(QString(), text.bodyMedium);
    TextStyle secondary = text.bodyMedium;
    secondary.color = AppColors::secondaryLabel();
    m_lastPurchase = new TextBlock(QString(), secondary);
    m_notes = new TextBlock(QString(), secondary);
    // The order here is the order on the card; summaryLines() goes through the same four lines for
    // the spoken label.
    for (TextBlock* line : {m_owed, m_bought, m_lastPurchase, m_notes})
        lines->addWidget(line);
    m_summary = new SummaryCard(summary);
    column->addWidget(m_summary);

    auto* phoneContent = new QWidget;
    auto* phoneRow = new QHBoxLayout(phoneContent);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(12);
    auto* phoneIcon = new QLabel(supplier_icons::phone.text());
    phoneIcon->setTextFormat(Qt::PlainText);
    setTextStyle(phoneIcon, VrIcons::font(22), AppColors::accent());
    phoneRow->addWidget(phoneIcon, 0, Qt::AlignVCenter);
    auto* phoneWords = new QVBoxLayout;
    phoneWords->setSpacing(2);
    m_phone = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1);
    phoneWords->addWidget(m_phone);
    phoneWords->addWidget(new TextBlock(QStringLiteral("Toca para copiar el número"), secondary));
    phoneRow->addLayout(phoneWords, 1);
    auto* copyIcon = new QLabel(supplier_icons::copy.text());
    copyIcon->setTextFormat(Qt::PlainText);
    setTextStyle(copyIcon, VrIcons::font(20), AppColors::secondaryLabel());
    phoneRow->addWidget(copyIcon, 0, Qt::AlignVCenter);
    // Icons and texts let the mouse through, so a tap on them lands on the card and copies the
    // phone. This must follow the layout calls above, because findChildren sees only widgets that
    // already have phoneContent as an ancestor.
    for (QWidget* part : phoneContent->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_phoneRow = new KeyCard(
        phoneContent, [this] { copyPhone(); }, QMargins(16, 12, 16, 12), QMargins());
    m_phoneRow->setObjectName(QStringLiteral("phoneRow"));
    // The card speaks with the one label that refresh() gives it, phone number included.
    m_phoneRow->setExcludeChildSemantics(true);
    column->addWidget(m_phoneRow);

    m_pay = new KeyButton({.label = QStringLiteral("Registrar pago"),
                           .onPressed = [this] { pay(); },
                           .icon = supplier_icons::payments,
                           .expand = true});
    m_pay->setObjectName(QStringLiteral("pay"));
    column->addWidget(m_pay);
    m_order = new KeyButton(
        {.label = QStringLiteral("Pedirle por WhatsApp"),
         .onPressed =
             [this] { fireAndForget(order(), lcApp(), QStringLiteral("preparing a supplier order")); },
         .icon = supplier_icons::chat,
         .variant = KeyVariant::Secondary,
         .expand = true});
    m_order->setObjectName(QStringLiteral("order"));
    column->addWidget(m_order);

    // The error, the loader and the purchases box share the column, and refresh() shows exactly
    // one of them by the state of the purchases.
    m_purchasesError = new EmptyState(
        supplier_icons::offline,
        QStringLiteral(
            "Sin internet no puedo traer el historial.\nDesliza hacia abajo y lo intentamos de nuevo."));
    m_purchasesError->setObjectName(QStringLiteral("purchasesError"));
    m_purchasesError->setFixedHeight(160);
    column->addWidget(m_purchasesError);
    m_purchasesLoader = padded(new VeralloLoader(VeralloSize::Medium), QMargins(32, 32, 32, 32));
    column->addWidget(m_purchasesLoader, 0, Qt::AlignHCenter);
    m_purchasesBox = new QWidget;
    auto* purchasesLayout = new QVBoxLayout(m_purchasesBox);
    purchasesLayout->setContentsMargins(0, 0, 0, 0);
    purchasesLayout->setSpacing(0);
    column->addWidget(m_purchasesBox);
    // Takes up spare height, so a short page stays at the top instead of spreading out.
    column->addStretch(1);

    m_pages->addWidget(new VrColumn(verticalScroll(body), kColumnWidth));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    outer->addWidget(m_pages, 1);

    // The flow read its data before this connection existed, so the first fill is called by hand.
    connect(m_flow, &SupplierDetailFlow::changed, this, [this] { refresh(); });
    refresh();
}

QStringList SupplierDetailScreen::summaryLines() const {
    QStringList shown;
    // Asks isHidden() rather than isVisible(): the first refresh() runs in the constructor, when
    // the page is not on screen and isVisible() would be false for each line.
    for (TextBlock* line : {m_owed, m_bought, m_lastPurchase, m_notes})
        if (!line->isHidden())
            shown << line->text();
    return shown;
}

void SupplierDetailScreen::copyPhone() {
    const QString phone = m_flow->phone();
    // The flow trims the phone, so one made of spaces also ends here, with nothing copied and no
    // message.
    if (phone.isEmpty())
        return;
    m_flow->container().read(textShareTargetsProvider)->copy(phone);
    showMessage(this, QStringLiteral("Número copiado"));
}

void SupplierDetailScreen::edit() {
    // Checked here as well as by hiding the button, since the method is public; the supplier is
    // also dereferenced below.
    if (m_flow->isAdmin() && m_flow->supplier())
        openSupplierEditor(this, m_flow->container(), *m_flow->supplier());
}

void SupplierDetailScreen::pay() {
    // The dialog gets the debt as it stands at this moment.
    if (m_flow->isAdmin() && m_flow->supplier())
        openSupplierPayment(this, m_flow->container(), m_flow->supplierId(), m_flow->supplier()->owed());
}

QCoro::Task<> SupplierDetailScreen::order() {
    // A second call while the message is being prepared does nothing, so only one order dialog
    // opens.
    if (m_ordering)
        co_return;
    // The page can be deleted during the wait; self is then null, and the code must return before
    // it touches a member.
    QPointer<SupplierDetailScreen> self(this);
    m_ordering = true;
    m_order->setLoading(true);
    const QString message = co_await m_flow->orderText();
    if (!self)
        co_return;
    // Reached after failed suggestions too, because orderText() catches that error, so the button
    // does not stay in its loading state.
    m_ordering = false;
    m_order->setLoading(false);
    openSupplierOrder(this, m_flow->container(), message);
}

QCoro::Task<> SupplierDetailScreen::removeSupplier() {
    if (!m_flow->isAdmin())
        co_return;
    QPointer<SupplierDetailScreen> self(this);
    const bool yes = co_await confirm(
        this, ConfirmSpec{QStringLiteral("¿Quitar este proveedor?"),
                          QStringLiteral("Desaparece de la lista. Sus compras y pagos se conservan."),
                          QStringLiteral("Cancelar"), QStringLiteral("Quitar"), true});
    // The page may have gone while the question was open, even when the answer is yes, so both are
    // checked before the flow is used.
    if (!yes || !self)
        co_return;
    const BusinessCallOutcome outcome = co_await self->m_flow->remove();
    if (!self)
        co_return;
    // Done leaves the page and Failed shows the message; with another kind the page stays as it is
    // and says nothing.
    if (outcome.kind == BusinessCallOutcome::Kind::Done)
        self->m_close();
    else if (outcome.kind == BusinessCallOutcome::Kind::Failed)
        showMessage(self, outcome.message, true);
}

void SupplierDetailScreen::keyPressEvent(QKeyEvent* event) {
    // The desktop's pull to refresh.
    if (event->key() == Qt::Key_F5) {
        // The flow's refresh() asks for new data, while the page's own refresh() only shows what
        // the flow already holds.
        m_flow->refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SupplierDetailScreen::refresh() {
    const std::optional<Supplier>& supplier = m_flow->supplier();
    // Administrator actions also need a loaded supplier, because editing and paying work on its
    // data.
    const bool admin = m_flow->isAdmin() && supplier.has_value();
    m_edit->setVisible(admin);
    m_remove->setVisible(admin);
    m_refresh->setVisible(supplier.has_value());
    m_title->setText(supplier ? supplier->name() : QString());
    m_pages->setCurrentIndex(supplier ? 1 : 0);
    // The body is out of sight on page 0, so its old texts can stay until a supplier is there
    // again.
    if (!supplier)
        return;

    // The cast is unchecked: it holds because the constructor puts a SummaryCard in m_summary, and
    // a change there must keep that.
    static_cast<SummaryCard*>(m_summary)->setOwed(supplier->isOwed());
    m_owed->setText(m_flow->owedText());
    m_bought->setText(m_flow->boughtText());
    const std::optional<QString> last = m_flow->lastPurchaseText();
    m_lastPurchase->setVisible(last.has_value());
    m_lastPurchase->setText(last.value_or(QString()));
    const QString notes = supplier->notes();
    // Trimming only decides whether the line shows: notes of spaces are hidden, others appear as
    // stored.
    m_notes->setVisible(!notes.trimmed().isEmpty());
    m_notes->setText(notes);
    // Comes after the four lines are set, since summaryLines() reads their texts and leaves out
    // the hidden ones.
    m_summary->setSemanticLabel(summaryLines().join(QStringLiteral(". ")));

    const QString phone = m_flow->phone();
    m_phoneRow->setVisible(!phone.isEmpty());
    m_phone->setText(phone);
    m_phoneRow->setSemanticLabel(phone + QStringLiteral(", toca para copiar el número"));
    m_pay->setVisible(admin);

    using State = SupplierDetailFlow::PurchasesState;
    const State state = m_flow->purchasesState();
    m_purchasesError->setVisible(state == State::Error);
    m_purchasesLoader->setVisible(state == State::Loading);
    m_purchasesBox->setVisible(state == State::Ready);
    // In the other states the old rows stay in the hidden box, ready if the same purchases come
    // back.
    if (state == State::Ready)
        rebuildPurchases();
}

void SupplierDetailScreen::rebuildPurchases() {
    // m_shownPurchases has no value at first, so even an empty list differs from it and gets its
    // section; later signals with equal purchases keep the widgets.
    if (m_shownPurchases == m_flow->purchases())
        return;
    m_shownPurchases = m_flow->purchases();
    // Deleting the section also takes it out of the box's layout, so the new one does not end up
    // below it; the first time the pointer is null and this does nothing.
    delete m_purchasesSection;
    QList<QWidget*> rows;
    if (m_flow->purchases().isEmpty()) {
        TextStyle secondary = appTextTheme().bodyMedium;
        secondary.color = AppColors::secondaryLabel();
        rows << padded(
            new TextBlock(QStringLiteral("Sin compras todavía. Elige este proveedor al recibir mercancía."),
                          secondary),
            QMargins(16, 14, 16, 14));
    }
    // Adds nothing for an empty list, so the section holds either the note above or one row for
    // each purchase.
    for (const SupplierPurchase& purchase : m_flow->purchases())
        rows << purchaseRow(purchase);
    m_purchasesSection = new GroupedSection(rows, false, QStringLiteral("Compras recientes"));
    m_purchasesSection->setObjectName(QStringLiteral("purchasesSection"));
    m_purchasesBox->layout()->addWidget(m_purchasesSection);
}

QWidget* makeSupplierDetailScreen(ProviderContainer& container, const QString& supplierId) {
    // Passes no close function, so a removal leaves through goBackFrom, and no parent, so the
    // caller has to take ownership.
    return new SupplierDetailScreen(container, supplierId);
}

} // namespace verallo
