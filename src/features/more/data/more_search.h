#pragma once

#include "features/more/data/hub_menu.h"

#include <QList>
#include <QString>

namespace verallo {

// One entry the hub's search can find: a screen or a settings section, where it lives, and the words a
// shop owner is likely to type for it.
struct MoreEntry {
    VrIcon icon;
    Tint tint = Tint::Blue;
    QString title;
    // The location to open, possibly with a query.
    QString route;
    QString subtitle;
    // Where the entry lives, as the user sees it ("Mi equipo · Más opciones").
    QString section;
    // Lower-case words without accents, separated by single spaces.
    QString keywords;
    bool adminOnly = false;
    bool sellerOnly = false;
    bool platformOnly = false;
    // An admin-only entry that a seller also sees when the business lets sellers receive goods.
    bool alsoForReceivers = false;

    // Whether every space-separated piece of `foldedQuery` (already folded by normalizeText) occurs in the
    // folded title, subtitle, section and keywords.
    bool matches(const QString& foldedQuery) const;
    bool operator==(const MoreEntry&) const = default;
};

// The fixed list of the 55 searchable entries, in the order results keep.
const QList<MoreEntry>& moreEntries();

// The entries the user may see that match `query` (surrounding blanks removed, then folded), in list
// order; nothing for a blank query.
QList<MoreEntry> searchMore(const QString& query, bool isAdmin, bool isPlatformAdmin, bool canReceive);

// The admin-only entries, platform ones left out, that match `query`; nothing for a blank query.
QList<MoreEntry> adminOnlyMatches(const QString& query);

// What the hub shows for a query: the results, and for a seller the matching tools only the administrator
// sees.
struct HubSearch {
    QList<MoreEntry> results;
    QList<MoreEntry> hidden;

    // "Solo el administrador del negocio ve: " and the hidden titles; empty when nothing is hidden.
    QString hint() const;
};

// The hub's search for `query` (which never lists platform entries).
HubSearch hubSearch(const QString& query, bool isAdmin, bool canReceive);

} // namespace verallo
