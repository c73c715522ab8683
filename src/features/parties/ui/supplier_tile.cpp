/*
 * Turns one supplier into the texts of a list tile and hands them, with a spoken version that
 * joins them by commas, to the shared party tile for display.
 */
#include "features/parties/ui/supplier_tile.h"

#include "app/theme/app_colors.h"

namespace verallo {

SupplierTile::SupplierTile(std::function<void(const QString& id)> onOpen, QWidget* parent)
    : PartyTile(std::move(onOpen), 1, withSecondaryColor(appTextTheme().bodySmall),
                withColor(withWeight(appTextTheme().bodyLarge, 800), AppColors::warning()), parent) {
    setObjectName(QStringLiteral("supplierTile"));
}

void SupplierTile::setSupplier(const Supplier& supplier) {
    m_texts = supplierRowTexts(supplier);
    QString spoken = m_texts.title + QStringLiteral(", ") + m_texts.subtitle;
    // Without an owed text the spoken version ends after the subtitle.
    if (m_texts.owed)
        spoken += QStringLiteral(", ") + *m_texts.owed;
    showParty(supplier.id(), m_texts.title, m_texts.subtitle, m_texts.owed, spoken);
}

} // namespace verallo
