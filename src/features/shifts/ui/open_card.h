#pragma once

#include "app/state/provider_watcher.h"
#include "features/shifts/data/shift_info.h"

#include <QWidget>

class QBoxLayout;
class QProgressBar;

namespace verallo {

class KeyButton;
class MovesList;
class OpenCardFlow;
class SummaryView;
class TextBlock;

// "Turno en curso": since when and with what float, the live summary, the cash moves (taking money out only
// for those who may), the list of moves and "Terminar turno y cuadrar caja", which runs the closing flow once
// at a time (the button stays busy from the tap until the flow ends).
class OpenCard : public QWidget {
    Q_OBJECT
public:
    OpenCard(ProviderContainer& container, ShiftInfo shift, QWidget* parent = nullptr);

    OpenCardFlow* flow() const { return m_flow; }
    void setShift(ShiftInfo shift);

    TextBlock* sinceLine() const { return m_since; }
    QWidget* offlineNote() const { return m_offline; }
    SummaryView* summaryView() const { return m_summary; }
    KeyButton* expenseButton() const { return m_expense; }
    KeyButton* cashInButton() const { return m_cashIn; }
    MovesList* movesList() const { return m_moves; }
    KeyButton* closeButton() const { return m_close; }

    // The closing flow, as the close button runs it.
    void closeShift();
    // A cash move of `kind` ("in" or "out"), as its button runs it.
    void addMove(const QString& kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    ProviderWatcher m_watch;
    OpenCardFlow* m_flow;
    TextBlock* m_since;
    QWidget* m_progressBox;
    QProgressBar* m_progress;
    QWidget* m_offline;
    SummaryView* m_summary;
    QBoxLayout* m_moveButtons;
    KeyButton* m_expense;
    KeyButton* m_cashIn;
    MovesList* m_moves;
    KeyButton* m_close;
};

} // namespace verallo
