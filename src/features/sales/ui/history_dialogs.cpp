/*
 * Builds the cancellation, share and seller dialogs, each split in two: an open function that lays
 * out the card and returns the dialog, and a coroutine that opens it, awaits its result and turns
 * the closing QVariant into a typed answer. The controls close the dialog through pop, and the
 * value they pass there is what the coroutine decodes, so a change on one side needs the same
 * change on the other. An empty outer optional means that no choice was made.
 */
#include "features/sales/ui/history_dialogs.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/tile_icon.h"
#include "app/ui/vertical_scroll.h"
#include "core/text/visible.h"
#include "features/sales/data/sale_texts.h"
#include "features/sales/ui/history_icons.h"
#include "features/sales/ui/sale_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kDialogWidth = 380;
constexpr int kSellerListHeight = 420;
// Each key serves as a row's object name and as the value the share sheet closes with, which
// pickShareKind compares against.
const QString kText = QStringLiteral("text");
const QString kPdf = QStringLiteral("pdf");

// A row of a choice sheet: an icon, the title and an optional subtitle, a check when it is the current
// choice; tapping it closes the sheet with `value`.
QWidget* choiceRow(SoftDialog& dialog, const QString& name, VrIcon icon, const QString& title,
                   const QString& subtitle, bool checked, const QVariant& value) {
    const AppTextTheme text = appTextTheme();
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (!icon.isNull())
        row->addWidget(new TileIcon(icon), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(title, withWeight(text.bodyLarge, 600)));
    if (!subtitle.isEmpty())
        texts->addWidget(plainLabel(subtitle, withSecondaryColor(text.bodySmall)));
    row->addLayout(texts, 1);
    if (checked) {
        QLabel* check =
            plainLabel(history_icons::check.text(), TextStyle{VrIcons::font(22), AppColors::accent()});
        check->setObjectName(QStringLiteral("checked"));
        row->addWidget(check, 0, Qt::AlignVCenter);
    }
    // The row keeps only a guarded pointer to the dialog, and the closing test stops a second tap
    // from popping it again while it is already on its way out.
    QPointer<SoftDialog> guarded(&dialog);
    auto* card = new KeyCard(
        content,
        [guarded, value] {
            if (guarded && !guarded->isClosing())
                guarded->pop(value);
        },
        QMargins(14, 12, 14, 12), QMargins(), title);
    card->setObjectName(name);
    return card;
}

QWidget* buildCancelDialog(SoftDialog& dialog, const SaleRow& sale) {
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = nullptr;
    auto* card = DialogCard::withColumn(kDialogWidth, column);
    QLabel* title = plainLabel(QStringLiteral("¿Anular la venta N.º ") + sale.numberText() + QLatin1Char('?'),
                               text.titleLarge);
    column->addWidget(title);
    column->addWidget(
        plainLabel(QStringLiteral("Los productos vuelven al inventario y la venta deja de contar en "
                                  "los informes. No se puede deshacer."),
                   withSecondaryColor(text.bodyMedium)));
    QLabel* label = plainLabel(QStringLiteral("Motivo (obligatorio)"), withWeight(text.bodySmall, 600));
    auto* reason = new QLineEdit;
    reason->setObjectName(QStringLiteral("reason"));
    reason->setAccessibleName(QStringLiteral("Motivo (obligatorio)"));
    label->setBuddy(reason);
    column->addWidget(label);
    column->addWidget(reason);
    column->addSpacing(4);
    auto* back = new QPushButton(QStringLiteral("Volver"));
    back->setProperty("variant", QStringLiteral("text"));
    back->setObjectName(QStringLiteral("decline"));
    auto* confirm = new QPushButton(QStringLiteral("Anular venta"));
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setProperty("variant", QStringLiteral("danger"));
    confirm->setMinimumHeight(44);
    confirm->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    // A reason that would show as blank does not count, so the button, disabled at the start, is
    // enabled only while the field holds something visible.
    QObject::connect(reason, &QLineEdit::textChanged, confirm,
                     [confirm](const QString& typed) { confirm->setEnabled(!rendersAsNothing(typed)); });
    QObject::connect(back, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
    // Shared by the button and the Enter key. Enter gets here even while the button is disabled,
    // so the text is tested again, and a second press during closing has no effect. Typing " Error
    // " closes the dialog with "Error".
    const auto accept = [&dialog, reason] {
        const QString trimmed = reason->text().trimmed();
        if (!rendersAsNothing(trimmed) && !dialog.isClosing())
            dialog.pop(trimmed);
    };
    QObject::connect(confirm, &QPushButton::clicked, &dialog, accept);
    QObject::connect(reason, &QLineEdit::returnPressed, &dialog, accept);
    reason->setFocus(Qt::PopupFocusReason);
    return card;
}

} // namespace

SoftDialog* openCancelDialog(QWidget* context, const SaleRow& sale) {
    // The builder captures the sale by copy, so it does not rely on the caller's reference staying
    // alive.
    SoftDialog* dialog =
        openSoftDialog(context, [sale](SoftDialog& opened) { return buildCancelDialog(opened, sale); });
    // The field takes the focus once the dialog holds it.
    if (auto* reason = dialog->findChild<QLineEdit*>(QStringLiteral("reason")))
        reason->setFocus(Qt::PopupFocusReason);
    return dialog;
}

QCoro::Task<std::optional<QString>> askCancelReason(QWidget* context, SaleRow sale) {
    const QVariant value = co_await openCancelDialog(context, sale)->result();
    // Closing without a usable reason gives nullopt, so a caller can read a returned value as the
    // decision to cancel the sale.
    if (!value.isValid() || rendersAsNothing(value.toString()))
        co_return std::nullopt;
    co_return value.toString();
}

SoftDialog* openShareChoice(QWidget* context) {
    return openSoftDialog(context, [](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kDialogWidth, column);
        column->setSpacing(8);
        column->addWidget(plainLabel(QStringLiteral("Enviar comprobante"), appTextTheme().titleLarge));
        column->addWidget(choiceRow(dialog, kText, history_icons::text, QStringLiteral("Como texto"),
                                    QStringLiteral("Para pegar en un chat"), false, kText));
        column->addWidget(choiceRow(dialog, kPdf, history_icons::pdf, QStringLiteral("Como PDF"),
                                    QStringLiteral("Ticket listo para imprimir o guardar"), false, kPdf));
        return card;
    });
}

QCoro::Task<std::optional<ShareKind>> pickShareKind(QWidget* context) {
    const QVariant value = co_await openShareChoice(context)->result();
    // An invalid QVariant turns into an empty string, which matches neither key and falls through
    // to nullopt.
    if (value.toString() == kText)
        co_return ShareKind::Text;
    if (value.toString() == kPdf)
        co_return ShareKind::Pdf;
    co_return std::nullopt;
}

SoftDialog* openSellerPicker(QWidget* context, QList<SellerChoice> members, std::optional<QString> current) {
    return openSoftDialog(context, [members, current](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kDialogWidth, column);
        column->setSpacing(8);
        column->addWidget(plainLabel(QStringLiteral("Vendedor"), appTextTheme().titleLarge));
        // A shop with many members scrolls its list inside the sheet.
        auto* rows = new QWidget;
        auto* list = new QVBoxLayout(rows);
        list->setContentsMargins(0, 0, 4, 0);
        list->setSpacing(8);
        // This row closes the sheet with a null QString, which still makes a valid QVariant;
        // pickSeller relies on that to tell "all sellers" from a sheet closed without a choice.
        // The row is checked when there is no current seller.
        list->addWidget(choiceRow(dialog, QStringLiteral("seller:"), history_icons::person,
                                  QStringLiteral("Todos los vendedores"), QString(), !current, QString()));
        // An empty optional equals no id, so without a current seller none of these rows is
        // checked.
        for (const SellerChoice& member : members)
            list->addWidget(choiceRow(dialog, QStringLiteral("seller:") + member.userId,
                                      history_icons::person, member.name, QString(), current == member.userId,
                                      member.userId));
        QScrollArea* scroll = verticalScroll(rows);
        makeTransparent(scroll);
        // The minimum follows the content up to the cap: rows needing 200 px give a list at least
        // 200 px high, while rows needing 900 px make minimum and maximum both 420 px and the rest
        // scrolls.
        scroll->setMinimumHeight(std::min(rows->sizeHint().height(), kSellerListHeight));
        scroll->setMaximumHeight(kSellerListHeight);
        column->addWidget(scroll);
        return card;
    });
}

QCoro::Task<std::optional<std::optional<QString>>> pickSeller(QWidget* context, QList<SellerChoice> members,
                                                              std::optional<QString> current) {
    const QVariant value =
        co_await openSellerPicker(context, std::move(members), std::move(current))->result();
    // Validity has to be tested before the text, because an invalid value and the "all sellers"
    // value both read as an empty string.
    if (!value.isValid())
        co_return std::nullopt;
    const QString id = value.toString();
    // Both branches fill the outer optional: "u7" comes back as that id, an empty string as an
    // empty inner optional. Returning a bare nullopt for the latter would empty the outer one and
    // read as no choice. A member's id must therefore not be empty, or picking that member would
    // select all sellers.
    co_return id.isEmpty() ? std::optional<QString>() : std::optional<QString>(id);
}

} // namespace verallo
