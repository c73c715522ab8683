/*
 * Builds the product form's code field with its scan button and, for a new product, a box beneath
 * it that reports on the barcode lookup. Pressing Enter in the field starts a lookup in the flow;
 * refresh() then reads the flow's state and swaps the card in the box for a searching line, a
 * not-found line or the product found. The found card's two buttons hand the decision back to the
 * flow. When such a card appears, the page is asked to scroll to it after the box has finished
 * growing.
 */
#include "features/products/ui/product_form_barcode.h"

#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/animated_size.h"
#include "app/ui/focus_stops.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "features/products/data/products_log.h"
#include "features/products/ui/form_field_box.h"
#include "features/products/ui/product_form_flow.h"
#include "features/products/ui/product_thumb.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Passed through motionDur() at each use; where that gives 0 the box changes size without
// animation.
constexpr int kHitMs = 280;
constexpr VrIcon kScan{0xf206};

} // namespace

ProductFormBarcode::ProductFormBarcode(ProductFormFlow* flow, product_form::Fields& fields,
                                       std::function<void()> onScan, std::function<void(QWidget*)> reveal,
                                       QWidget* parent)
    : QWidget(parent), m_flow(flow), m_reveal(std::move(reveal)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    FormFieldBox* sku = fields.make(FormField::Sku, QStringLiteral("Código / SKU (opcional)"),
                                    QStringLiteral("Escríbelo o escanéalo"), false);
    m_scan = new IconButton(kScan, 24, QStringLiteral("Escanear código"));
    m_scan->setObjectName(QStringLiteral("scan"));
    m_scan->setFocusPolicy(Qt::StrongFocus);
    connect(m_scan, &QToolButton::clicked, this, std::move(onScan));
    sku->addTrailing(m_scan);
    // The text is read when Enter is pressed, not when the connection is made, so the lookup takes
    // what the field holds at that moment.
    connect(sku->edit(), &QLineEdit::returnPressed, this, [flow] {
        fireAndForget(flow->lookup(flow->text(FormField::Sku)), lcProducts(),
                      QStringLiteral("looking a barcode up"));
    });
    column->addWidget(sku);
    // An existing product gets no box. m_hitLayout then stays null, which is how refresh() knows
    // that it has nothing to do.
    if (!flow->isEditing()) {
        auto* holder = new QWidget;
        m_hitLayout = new QVBoxLayout(holder);
        m_hitLayout->setContentsMargins(0, 0, 0, 0);
        m_hitBox = new AnimatedSize(holder, motionDur(kHitMs));
        m_hitBox->setOpen(true, false);
        column->addWidget(m_hitBox);
    }
}

void ProductFormBarcode::refresh() {
    if (!m_hitLayout)
        return;
    const ProductFormFlow& flow = *m_flow;
    // 0 is nothing to show, 1 searching, 2 not found, 3 a product found. The order decides when
    // several hold: a lookup that is running hides an earlier hit.
    const int state = flow.isLookupRunning() ? 1 : flow.isLookupNotFound() ? 2 : flow.hit() ? 3 : 0;
    // Leaves the card alone when nothing about the lookup changed, so its buttons are not rebuilt
    // for nothing. The hit is compared as well, because a second product found after the first has
    // the same state 3.
    if (state == m_shownHitState && flow.hit() == m_shownHit)
        return;
    m_shownHitState = state;
    m_shownHit = flow.hit();
    if (m_hitCard) {
        m_hitCard->hide();
        // Deleted later, as a click on one of the card's own buttons can lead back here through
        // the flow.
        m_hitCard->deleteLater();
    }
    // State 0 creates no card, so the pointers must not keep the old one.
    m_hitCard = nullptr;
    m_useHit = nullptr;
    m_dismissHit = nullptr;
    const AppTextTheme text = appTextTheme();
    if (state == 1 || state == 2) {
        m_hitCard =
            new TextBlock(state == 1 ? QStringLiteral("Buscando el producto…")
                                     : QStringLiteral("No encontramos este producto; puedes escribirlo tú."),
                          withSecondaryColor(text.bodySmall));
    } else if (state == 3) {
        // State 3 is reached only with a hit present, so the dereference holds.
        const BarcodeHit& hit = *flow.hit();
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new ProductThumb(hit.name, std::nullopt, hit.photo, 56, 12), 0, Qt::AlignTop);
        QString found = QStringLiteral("Encontramos este producto: ") + hit.fullName();
        // A quantity of "500 g" ends the line in " (500 g)"; without one the brackets are left
        // out.
        if (!hit.quantityText.isEmpty())
            found += QStringLiteral(" (") + hit.quantityText + QLatin1Char(')');
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(new TextBlock(found, withWeight(text.bodyMedium, 600)));
        if (const std::optional<QString> source = hit.sourceLabel())
            words->addWidget(new TextBlock(*source, withSecondaryColor(text.bodySmall)));
        row->addLayout(words, 1);
        column->addLayout(row);
        column->addWidget(new TextBlock(
            QStringLiteral("Solo se rellenan los campos vacíos. El precio y el costo los pones tú."),
            withSecondaryColor(text.bodySmall)));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        m_useHit = new QPushButton(QStringLiteral("Usar estos datos"));
        m_useHit->setObjectName(QStringLiteral("useHit"));
        m_useHit->setMinimumHeight(48);
        ProductFormFlow* shown = m_flow;
        // The button changes nothing here: the flow acts on the hit.
        connect(m_useHit, &QPushButton::clicked, this, [shown] { shown->useHit(); });
        m_dismissHit = product_form::outlinedLink(QStringLiteral("No, gracias"));
        m_dismissHit->setObjectName(QStringLiteral("dismissHit"));
        connect(m_dismissHit, &QPushButton::clicked, this, [shown] { shown->dismissHit(); });
        buttons->addWidget(m_useHit, 1);
        buttons->addWidget(m_dismissHit, 1);
        column->addLayout(buttons);
        m_hitCard =
            new KeyCard(inner, nullptr, QMargins(14, 14, 14, 14), QMargins(), QString(), KeyCardKind::List);
    }
    if (m_hitCard) {
        m_hitCard->setObjectName(QStringLiteral("hitCard"));
        m_hitLayout->addWidget(m_hitCard);
    }
    // Made after the rest of the form, its buttons would otherwise come last to Tab, after the links.
    if (m_useHit)
        chainAfter(m_scan, {m_useHit, m_dismissHit});
    // Read again each time, so a change of the reduced motion setting counts from the next card
    // on.
    m_hitBox->setDuration(motionDur(kHitMs));
    // Comes after the new card has entered the layout, since the box takes its size from its
    // content.
    m_hitBox->refresh(motionDur(kHitMs) > 0);
    // Has to follow the box's refresh, because it looks at whether that started an animation.
    if (state == 3)
        revealHitCard();
}

void ProductFormBarcode::revealHitCard() {
    // The answer may land below the window's edge: the page scrolls to it once it has grown.
    QPointer<QWidget> card = m_hitCard;
    const auto reveal = [this, card] {
        // Another refresh may have replaced the card before this runs; the guarded pointer is then
        // null once the old card is deleted.
        if (card)
            m_reveal(card);
    };
    // While the box is growing, the scroll waits for the end of the animation. The single-shot
    // connection keeps later animations from scrolling again, and having the card as its context
    // drops it if the card is deleted first. Without an animation the call is queued, so it runs
    // after refresh() has returned.
    if (m_hitBox->animation()->state() == QAbstractAnimation::Running)
        connect(m_hitBox->animation(), &QVariantAnimation::finished, card, reveal, Qt::SingleShotConnection);
    else
        QMetaObject::invokeMethod(this, reveal, Qt::QueuedConnection);
}

} // namespace verallo
