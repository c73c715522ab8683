#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace verallo {

// The product's photo as the form holds it: the stored one's address, and what the user picked since (none:
// unchanged; empty bytes: removed; other bytes: replacing it), with what the photo section shows of them.
class ProductPhotoDraft {
public:
    const std::optional<QString>& stored() const { return m_stored; }
    // An empty address counts as none.
    void setStored(const std::optional<QString>& address);
    const std::optional<QByteArray>& picked() const { return m_picked; }
    void pick(const std::optional<QByteArray>& bytes) { m_picked = bytes; }

    // A photo stands, stored or picked (even one picked to be removed): a barcode's photo does not replace
    // it.
    bool isSet() const { return m_picked.has_value() || m_stored.has_value(); }
    // What the thumbnail shows: the new bytes, or the stored address unless it is being replaced or removed.
    std::optional<QByteArray> shownBytes() const;
    std::optional<QString> shownAddress() const;
    bool canRemove() const;
    QString caption() const;
    // "Mejorar foto" is offered for a photo not stored yet.
    bool canEnhance() const { return m_picked && !m_picked->isEmpty(); }

private:
    std::optional<QString> m_stored;
    std::optional<QByteArray> m_picked;
};

} // namespace verallo
