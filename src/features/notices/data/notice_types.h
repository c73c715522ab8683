#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// The colour family a notice is drawn in; the order is the one the stored data and the screens assume.
enum class NoticeTone { Info, Warn, Good, Danger };

// The kinds of notice, in the order the settings list them.
enum class NoticeType {
    StockOut,
    StockLow,
    Order,
    Sale,
    Receivable,
    Shift,
    Rate,
    Goal,
    Sync,
    Invite,
    Update,
    Summary,
};

// What every notice of a kind shares.
struct NoticeKind {
    NoticeType type;
    // The name the stored notices and preferences use ("stockOut").
    const char* name;
    // The title and subtitle of its switch in the settings.
    const char* label;
    const char* description;
    // A code point of the icon font.
    char32_t icon;
    NoticeTone tone;
    // Whether it also becomes a system notification until the user says otherwise.
    bool pushByDefault;
    // Only administrators see it.
    bool adminOnly;
    // Where a tap on one of its notices goes.
    const char* route;
};

// The twelve kinds, in enumeration order.
const QList<NoticeKind>& noticeKinds();
const NoticeKind& noticeKind(NoticeType type);
QString noticeTypeName(NoticeType type);
// The kind whose name is `name`; none for any other text.
std::optional<NoticeType> noticeTypeNamed(const QString& name);

// The kinds a user may see, in enumeration order: all of them for an administrator, the others'
// (stockOut, stockLow, order, receivable, shift, update) for anyone else.
QList<NoticeType> noticeTypesFor(bool isAdmin);

} // namespace verallo
