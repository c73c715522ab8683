/*
 * Draws one supplier as a tappable card whose contents can be replaced at any time, which lets a
 * list reuse its tiles. The constructor builds empty text blocks and sets the tap handler;
 * setSupplier() then fills them and keeps the id that a tap hands to the callback. Until the first
 * setSupplier() call a tap does nothing.
 */
#include "features/suppliers/ui/supplier_tile.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

SupplierTile::SupplierTile(std::function<void(const QString& id)> onOpen, QWidget* parent)
    : KeyCard(new QWidget, {}, QMargins(16, 12, 14, 12), QMargins(0, 0, 0, 8), {}, KeyCardKind::List, parent),
      m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("supplierTile"));
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1);
    TextStyle subtitle = text.bodySmall;
    subtitle.color = AppColors::secondaryLabel();
    m_subtitle = new TextBlock(QString(), subtitle, 1);
    words->addWidget(m_title);
    words->addWidget(m_subtitle);
    row->addLayout(words, 1);
    TextStyle owed = withWeight(text.bodyLarge, 800);
    owed.color = AppColors::warning();
    m_owed = new TextBlock(QString(), owed, 1, Qt::AlignRight);
    m_owed->setObjectName(QStringLiteral("owed"));
    row->addWidget(m_owed, 0, Qt::AlignVCenter);
    m_check = new QLabel(VrIcons::checkCircle.text());
    m_check->setObjectName(QStringLiteral("settled"));
    m_check->setTextFormat(Qt::PlainText);
    setTextStyle(m_check, VrIcons::font(24), AppColors::success());
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    // Mouse events pass through the texts and the check, so a press on them counts as a press on
    // the card. This must come after all the parts have been added, since it visits just those
    // present.
    for (QWidget* part : child()->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setExcludeChildSemantics(true);
    setOnTap([this] {
        if (m_onOpen && !m_id.isEmpty())
            m_onOpen(m_id);
    });
}

// Shows either the owed amount or the check, never both, and resets every part so nothing of the
// previous supplier remains. The children are left out of the semantics, so the label repeats
// their texts, joined by commas, with the amount last when there is one.
void SupplierTile::setSupplier(const Supplier& supplier) {
    m_id = supplier.id();
    m_texts = supplierRowTexts(supplier);
    m_title->setText(m_texts.title);
    m_subtitle->setText(m_texts.subtitle);
    m_owed->setVisible(m_texts.owed.has_value());
    m_owed->setText(m_texts.owed.value_or(QString()));
    m_check->setVisible(!m_texts.owed.has_value());
    QString label = m_texts.title + QStringLiteral(", ") + m_texts.subtitle;
    if (m_texts.owed)
        label += QStringLiteral(", ") + *m_texts.owed;
    setSemanticLabel(label);
}

} // namespace verallo
