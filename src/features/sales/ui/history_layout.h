#pragma once

#include "app/theme/fonts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace verallo {

class EmptyState;
class HistoryFlow;

// What both layouts of the sale history share: they follow the flow while they are on screen and catch up
// when shown again, and they put the empty state or the read's error where the sales would be.
class HistoryLayout : public QWidget {
    Q_OBJECT
public:
    // The empty state or the error shown; null while the sales are.
    EmptyState* emptyState() const { return m_emptyState; }

    // Brings everything up to date with the flow.
    virtual void refresh() = 0;

protected:
    HistoryLayout(HistoryFlow* flow, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // What the flow's content says in place of the sales, as the empty state at the end of `holder`: nothing
    // found (with the no-connection icon when it came from the offline copy), or the read's error followed by
    // `retryHint`; nothing while there are sales or they load. The one shown stays while it says the same.
    // Whether there is one now.
    bool showStateMessage(QVBoxLayout* holder, const QString& retryHint);

    QPointer<HistoryFlow> m_flow;

private:
    EmptyState* m_emptyState = nullptr;
    QString m_emptyKey;
};

} // namespace verallo
