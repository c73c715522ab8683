/*
 * Edits a product's quantity prices, loading them from the repository and writing the whole list
 * back on save. Both requests run as static coroutines that hold a guarded pointer to the widget,
 * so closing the form during one is harmless to it. Load state and the busy flag together decide
 * whether saving is possible, and each change to them ends in refresh(), which derives the
 * buttons, failure row and subtitle from the fields. A save reads the row texts, validates them,
 * and only then goes busy and sends them. The rows are the working copy, while the saved count
 * follows the last successful load or save.
 */
#include "features/products/ui/product_price_tiers_section.h"

#include "app/errors/friendly_error.h"
#include "app/messages/confirm_dialogs.h"
#include "app/messages/message_bar.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_button.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/products_log.h"
#include "features/products/data/products_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kFillEveryTier = QStringLiteral("Escribe la cantidad y el precio de cada escalón");
// Trending down: the price falls as the quantity grows.
constexpr VrIcon kTierIcon{0xe8e3};

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr) {
    auto* label = new QLabel(parent);
    // The format is set before the text so that Qt does not guess at rich text: characters such as
    // "<" in the text appear as they are.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    setTextStyle(label, style);
    return label;
}

// The tile's header: the whole row opens and closes the section.
std::optional<Membership> currentMembership(ProviderContainer& container) {
    // There are two ways to have no membership: the state holds no value yet, or it holds an empty
    // optional. Both come back as none, so callers need a single test.
    const AsyncValue<std::optional<Membership>> state = container.read(membershipProvider);
    if (!state.hasValue())
        return std::nullopt;
    return *state.valueOrNull();
}

} // namespace

// Builds all the widgets first and starts the first load last. refresh() uses the header, body,
// failure row and buttons without null checks, so nothing that leads to it may run before they
// exist.
ProductPriceTiersSection::ProductPriceTiersSection(ProviderContainer& container, QString productId,
                                                   Decimal normalPrice, QWidget* parent)
    : QWidget(parent), m_container(container), m_productId(std::move(productId)),
      m_normalPrice(std::move(normalPrice)) {
    const AppTextTheme text = appTextTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new FoldHeader(0, [this] { toggle(); });
    m_header->setObjectName(QStringLiteral("tiersHeader"));
    m_header->setAccessibleLabel(QStringLiteral("Precio por cantidad"));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(16);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    setTextStyle(icon, VrIcons::font(24), AppColors::accent());
    icon->setText(kTierIcon.text());
    headerRow->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("Precio por cantidad"), text.titleMedium));
    TextStyle subtitleStyle = text.bodySmall;
    subtitleStyle.color = AppColors::secondaryLabel();
    m_subtitle = styledLabel(QString(), subtitleStyle);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles, 1);
    m_chevron = new QLabel;
    m_chevron->setTextFormat(Qt::PlainText);
    setTextStyle(m_chevron, VrIcons::font(22), AppColors::secondaryLabel());
    m_chevron->setText(VrIcons::chevronDown.text());
    headerRow->addWidget(m_chevron);
    outer->addWidget(m_header);

    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(12);
    TextStyle introStyle = text.bodyMedium;
    introStyle.color = AppColors::secondaryLabel();
    QLabel* intro = styledLabel(
        QStringLiteral("Si el cliente lleva más, cada unidad sale más barata. Precio normal: ") +
            Money::cup(m_normalPrice) +
            QStringLiteral(". Se aplica en la venta y en los pedidos del catálogo; si hay un descuento del "
                           "catálogo, gana el precio más bajo."),
        introStyle);
    intro->setWordWrap(true);
    body->addWidget(intro);

    m_failure = new QWidget;
    auto* failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(0, 0, 0, 0);
    TextStyle failureStyle = text.bodyMedium;
    failureStyle.color = AppColors::danger();
    QLabel* failureText = styledLabel(
        QStringLiteral("No se pudieron cargar los precios por cantidad. Reintenta antes de guardar."),
        failureStyle);
    failureText->setWordWrap(true);
    failureRow->addWidget(failureText, 1);
    m_retry = new QPushButton(QStringLiteral("Reintentar"));
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, [this] { reload(); });
    failureRow->addWidget(m_retry);
    body->addWidget(m_failure);

    // The rows have a layout of their own, so that addRow can append at its end and still stay
    // above the add and save buttons.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    body->addLayout(m_rowsLayout);

    m_add = new KeyButton({.label = QStringLiteral("Añadir escalón"),
                           .onPressed = [this] { addRow(); },
                           .icon = VrIcons::add,
                           .variant = KeyVariant::Quiet,
                           .compact = true});
    body->addWidget(m_add, 0, Qt::AlignLeft);

    m_save = new KeyButton({.label = QStringLiteral("Guardar precios por cantidad"),
                            .onPressed = [this] { save(); },
                            .variant = KeyVariant::Primary,
                            .expand = true});
    body->addWidget(m_save);
    outer->addWidget(m_body);
    m_body->setVisible(false);

    // Loading starts at once, even though the tile is closed, so the subtitle can show the number
    // of tiers without the section being opened.
    reload();
}

void ProductPriceTiersSection::setOpen(bool open) {
    m_open = open;
    refresh();
}

// Starts a load unless there is no membership or no repository. Without a membership the load
// state stays as it was, so a section that never loaded still cannot save. A repository that
// cannot be read counts as a failed load, which shows the retry button.
void ProductPriceTiersSection::reload() {
    const std::optional<Membership> membership = currentMembership(m_container);
    if (!membership) {
        refresh();
        return;
    }
    std::shared_ptr<ProductRepository> repository;
    try {
        repository = m_container.read(productRepositoryProvider);
    } catch (...) {
        qCWarning(lcProducts).noquote()
            << "the price tiers have no repository to load from:" << errorLogText(std::current_exception());
        loadFailed();
        return;
    }
    // Leaving Loaded before the request starts turns saving off during a reload as well, since
    // canSave() requires that state.
    m_loadState = LoadState::Loading;
    refresh();
    fireAndForget(runLoad(QPointer(this), repository, membership->businessId(), m_productId), lcApp(),
                  "loading the price tiers");
}

// Static, with its arguments taken by value, so that the coroutine frame owns what it needs after
// the first wait and does not depend on the widget being alive. Only self leads back to the
// widget, and it is tested after the wait.
QCoro::Task<> ProductPriceTiersSection::runLoad(QPointer<ProductPriceTiersSection> self,
                                                std::shared_ptr<ProductRepository> repository,
                                                QString businessId, QString productId) {
    std::optional<QList<PriceTier>> tiers;
    try {
        tiers = co_await repository->loadPriceTiers(businessId, productId);
    } catch (...) {
        // The section shows that loading failed and keeps saving off.
        qCWarning(lcNetwork).noquote() << "price tiers not loaded:" << errorLogText(std::current_exception());
    }
    // The form may have closed during the request; the pointer is then null and the answer is
    // dropped.
    if (!self)
        co_return;
    if (tiers)
        self->showLoaded(*tiers);
    else
        self->loadFailed();
}

// Replaces whatever the rows hold, including text typed but not saved. The rows are emptied from
// the end and refilled before the state becomes Loaded, so saving is not enabled by the refreshes
// that addRow and removeRow make on the way.
void ProductPriceTiersSection::showLoaded(const QList<PriceTier>& tiers) {
    while (!m_rows.isEmpty())
        removeRow(int(m_rows.size()) - 1);
    for (const PriceTier& tier : tiers)
        addRow(tierRowText(tier));
    m_savedCount = int(tiers.size());
    m_loadState = LoadState::Loaded;
    refresh();
}

void ProductPriceTiersSection::loadFailed() {
    // The rows stay as they are and saving waits for a load that works: saving now would replace tiers the
    // server holds with rows that never showed them.
    m_loadState = LoadState::Failed;
    refresh();
}

// Appends a row filled with the given texts, or with empty fields when called from the add button.
// At the limit it does nothing, which also covers callers other than the button, itself hidden at
// that point.
void ProductPriceTiersSection::addRow(const TierRowText& text) {
    if (m_rows.size() >= kMaxPriceTiers)
        return;
    Row row;
    row.line = new QWidget;
    auto* layout = new QHBoxLayout(row.line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Builds one labelled field, adds it to the row's layout and returns the edit. Both columns
    // get stretch 1, so they share the width left by the remove button.
    const auto field = [&](const QString& label, const QString& hint, const QString& value) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        TextStyle style = appTextTheme().labelMedium;
        style.color = AppColors::secondaryLabel();
        column->addWidget(styledLabel(label, style));
        auto* edit = new QLineEdit(value);
        edit->setPlaceholderText(hint);
        // This only suggests a keyboard to input methods and rejects no characters; the texts are
        // checked when save() reads the rows.
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setAccessibleName(label);
        column->addWidget(edit);
        layout->addLayout(column, 1);
        return edit;
    };
    row.min = field(QStringLiteral("Desde (cantidad)"), QStringLiteral("Ej.: 3"), text.minQuantity);
    row.price = field(QStringLiteral("Precio c/u"), QStringLiteral("Ej.: 9"), text.price);
    row.remove = new QToolButton;
    row.remove->setText(VrIcons::close.text());
    row.remove->setFont(VrIcons::font(20));
    row.remove->setToolTip(QStringLiteral("Quitar escalón"));
    row.remove->setAccessibleName(QStringLiteral("Quitar escalón"));
    row.remove->setAutoRaise(true);
    // With the edit's height and bottom alignment, the button lines up with the fields and not
    // with the labels above them.
    row.remove->setFixedHeight(row.price->sizeHint().height());
    layout->addWidget(row.remove, 0, Qt::AlignBottom);
    // The handler remembers the row's widget, not its index, because indexes shift. With rows 0, 1
    // and 2, removing row 0 moves the last one to index 1; a stored 2 would then be out of range.
    QWidget* line = row.line;
    connect(row.remove, &QToolButton::clicked, this, [this, line] {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].line == line) {
                removeRow(i);
                return;
            }
    });
    m_rowsLayout->addWidget(row.line);
    m_rows.append(row);
    refresh();
}

// Takes the row out of the list first, so that refresh() no longer sees it. An index out of range
// is ignored.
void ProductPriceTiersSection::removeRow(int index) {
    if (index < 0 || index >= m_rows.size())
        return;
    Row row = m_rows.takeAt(index);
    // Deletion has to wait, because this may be running inside the click of a button that belongs
    // to the row. Hiding it makes it vanish at once.
    row.line->hide();
    row.line->deleteLater();
    refresh();
}

QList<TierRowText> ProductPriceTiersSection::rowTexts() const {
    QList<TierRowText> texts;
    for (const Row& row : m_rows)
        texts.append(TierRowText{row.min->text(), row.price->text()});
    return texts;
}

// Counts the saved tiers, not the rows on screen: with 3 saved and a fourth row just added it
// still says "3 escalones". One is "1 escalón", and zero has a text of its own.
QString ProductPriceTiersSection::subtitle() const {
    if (m_savedCount == 0)
        return QStringLiteral("Sin escalones");
    return QString::number(m_savedCount) +
           (m_savedCount == 1 ? QStringLiteral(" escalón") : QStringLiteral(" escalones"));
}

// Each check can end the save before anything is sent: first the state, then whether the rows can
// be read, then the tiers against the normal price, and last the membership and the repository.
// Rows keep their text on every one of these exits.
void ProductPriceTiersSection::save() {
    if (!canSave())
        return;
    const std::optional<QList<PriceTier>> tiers = readTierRows(rowTexts());
    if (!tiers) {
        showMessage(this, kFillEveryTier);
        return;
    }
    if (const std::optional<QString> error = priceTiersError(m_normalPrice, *tiers)) {
        showMessage(this, *error);
        return;
    }
    const std::optional<Membership> membership = currentMembership(m_container);
    if (!membership)
        return;
    std::shared_ptr<ProductRepository> repository;
    try {
        repository = m_container.read(productRepositoryProvider);
    } catch (...) {
        showMessage(this, friendlyError(std::current_exception()), true);
        return;
    }
    // Busy goes on before the request starts, so canSave() refuses a second press until the first
    // save is over.
    setBusy(true);
    // The tiers are passed as a copy taken now; typing in the fields while the save runs does not
    // change what is sent.
    fireAndForget(runSave(QPointer(this), repository, membership->businessId(), m_productId, *tiers), lcApp(),
                  "saving the price tiers");
}

// Sends the tiers and, if the server refuses them as below cost, asks the user and sends them once
// more with the override. A refusal by the user leaves the first failure in place, so its message
// is shown. Both outcomes end with busy cleared, provided the widget still exists.
QCoro::Task<> ProductPriceTiersSection::runSave(QPointer<ProductPriceTiersSection> self,
                                                std::shared_ptr<ProductRepository> repository,
                                                QString businessId, QString productId,
                                                QList<PriceTier> tiers) {
    // The exception is kept for later because C++ does not allow co_await inside a catch handler,
    // and the confirmation below has to be awaited.
    std::exception_ptr failure;
    try {
        co_await repository->setPriceTiers(businessId, productId, tiers);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && isBelowCost(failure) && self) {
        const bool confirmed = co_await confirmBelowCost(self);
        // The widget is tested again, since it may have been closed while the question was open;
        // the second request is then not sent.
        if (confirmed && self) {
            // Cleared before the retry so that success counts as saved; a new exception takes the
            // place of the old one.
            failure = nullptr;
            try {
                co_await repository->setPriceTiers(businessId, productId, tiers, true);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    // With the form gone, only the reporting is skipped: a request that had already succeeded
    // stays in effect.
    if (!self)
        co_return;
    if (failure)
        showMessage(self, friendlyError(failure), true);
    else
        self->saved(int(tiers.size()));
    self->setBusy(false);
}

// The count is that of the tiers sent, not of the current rows. Zero means the list was saved
// empty, hence the separate message.
void ProductPriceTiersSection::saved(int count) {
    m_savedCount = count;
    showMessage(this, count == 0 ? QStringLiteral("Precios por cantidad quitados")
                                 : QStringLiteral("Precios por cantidad guardados"));
    refresh();
}

void ProductPriceTiersSection::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// Brings the widgets in line with the fields and changes none of those fields itself, so it can be
// called after any change and repeated without effect.
void ProductPriceTiersSection::refresh() {
    m_subtitle->setText(subtitle());
    m_chevron->setText(m_open ? QString(QChar(0xe5ce)) : VrIcons::chevronDown.text());
    m_body->setVisible(m_open);
    m_header->setExpanded(m_open);
    m_failure->setVisible(m_loadState == LoadState::Failed);
    m_retry->setEnabled(!m_busy);
    for (const Row& row : m_rows)
        row.remove->setEnabled(!m_busy);
    m_add->setVisible(m_rows.size() < kMaxPriceTiers);
    // The handler is taken away while busy, so no row can be added during a save; the remove
    // buttons are disabled above for the same reason.
    if (m_busy)
        m_add->setOnPressed(nullptr);
    else
        m_add->setOnPressed([this] { addRow(); });
    m_save->setLoading(m_busy);
    // The button has a handler only when saving is possible. save() makes the same test again,
    // because it can also be called directly.
    if (canSave())
        m_save->setOnPressed([this] { save(); });
    else
        m_save->setOnPressed(nullptr);
}

} // namespace verallo
