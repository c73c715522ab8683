/*
 * Settles what the form shows from two optionals, where a picked value, even an empty one,
 * outranks the stored address.
 */
#include "features/products/ui/product_photo_draft.h"

namespace verallo {

void ProductPhotoDraft::setStored(const std::optional<QString>& address) {
    m_stored = address && !address->isEmpty() ? address : std::nullopt;
}

std::optional<QByteArray> ProductPhotoDraft::shownBytes() const {
    if (m_picked && !m_picked->isEmpty())
        return m_picked;
    return std::nullopt;
}

std::optional<QString> ProductPhotoDraft::shownAddress() const {
    if (m_picked)
        return std::nullopt;
    return m_stored;
}

bool ProductPhotoDraft::canRemove() const {
    return m_stored.has_value() || (m_picked && !m_picked->isEmpty());
}

// With a stored address and empty picked bytes neither half holds, so the caption goes back to
// inviting a photo.
QString ProductPhotoDraft::caption() const {
    if ((m_picked && !m_picked->isEmpty()) || (m_stored && !m_picked))
        return QStringLiteral("Toca para cambiar la foto");
    return QStringLiteral("Añadir foto (aparece en el catálogo)");
}

} // namespace verallo
