#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace verallo {

// True when `widget` is `area` or stands inside it (false when either is missing): where the keys are.
bool holdsWidget(const QWidget* area, const QWidget* widget);

// The controls inside `area` that Tab stops at, in the order it visits them: shown (as far as `area` goes),
// enabled, taking the focus by Tab and not handing it on to a proxy.
QList<QWidget*> focusStops(QWidget* area);

// Puts the keys in the first of `area`'s focus stops; false when it has none. For a page that appears in
// place of another: its first useful control, not the one the window moved the focus to when the page it
// held went (the next in creation order, wherever that stands).
bool focusFirstIn(QWidget* area);

// Puts `widgets`, in their order, right after `previous` in the order of Tab, and gives the last of them
// (`previous` when there are none): for controls made after the rest of a page, which Qt otherwise puts last.
QWidget* chainAfter(QWidget* previous, const QList<QWidget*>& widgets);

// Lets Tab visit the controls of `areas` one area after the other, each area's in its own order, shown or
// hidden. A widget made later (a card that took another's place, rows that arrived) otherwise comes last in
// the window's order, after the controls drawn below it.
void chainTabs(const QList<QWidget*>& areas);

// Enables or disables controls for a wait without letting the keys run on: Qt hands the keys of a control it
// disables to the next one in the order of Tab, which may act on the next key ("Cerrar sesión" on a second
// Space). While the controls are off the keys wait on `holder`, where a key does nothing; when they are on
// again the keys go back to the control that had them, unless the user has put them elsewhere meanwhile.
class KeysDuringWait {
public:
    explicit KeysDuringWait(QWidget* holder) : m_holder(holder) {}

    void setEnabled(const QList<QWidget*>& controls, bool enabled);

private:
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_had;
};

} // namespace verallo
