#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace verallo {

// The wording of a two-choice confirmation: the first button gives false, the second (the filled one) true.
struct ConfirmSpec {
    QString title;
    QString content;
    QString declineLabel;
    QString confirmLabel;
    // The confirming button in the danger colour, both at least 48 px high: for choices that take something
    // away.
    bool destructive = false;
};

class SoftDialog;

ConfirmSpec discardSpec();
ConfirmSpec belowCostSpec();

// Opens the confirmation and gives it back at once; it closes with true or false from its buttons, or with
// no value when dismissed.
SoftDialog* openConfirmDialog(QWidget* context, const ConfirmSpec& spec);

// Shows a modal confirmation over the page of `context` and resumes with the choice; closing it any other
// way (outside it, Escape) counts as false.
QCoro::Task<bool> confirm(QWidget* context, ConfirmSpec spec);

// Before a form with unsaved changes closes: true when the user chose to leave without saving.
QCoro::Task<bool> confirmDiscard(QWidget* context);

// Before a price below cost is sent again with the confirmation set: true when the user confirmed.
QCoro::Task<bool> confirmBelowCost(QWidget* context);

} // namespace verallo
