#pragma once

#include "features/team/ui/salary_section_flow.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace verallo {

class KeyCard;
class ReminderTips;
class SoftDialog;
class TextBlock;
class VeralloLoader;

// "Salario fijo": the reminder tips, then one card per member with the salary, when the next payment is
// and the commission owed; each card sets the salary (the pencil), shows the payments ("Pagos") and
// registers a payment ("Registrar pago"). The cards stay while the status is read again.
class SalarySection : public QWidget {
    Q_OBJECT
public:
    explicit SalarySection(ProviderContainer& container, QWidget* parent = nullptr);

    SalarySectionFlow* flow() const { return m_flow; }
    ReminderTips* tips() const { return m_tips; }
    VeralloLoader* loader() const { return m_loader; }
    KeyCard* errorCard() const { return m_errorCard; }
    TextBlock* errorText() const { return m_errorText; }
    // The member cards in the server's order.
    const QList<KeyCard*>& cards() const { return m_cards; }

    // The dialogs and the sheet of the member of card `index`, as its buttons open them. Each gives its
    // dialog back as soon as it is open (the pay dialog once the payment configuration is read), and goes
    // on by itself when it closes.
    SoftDialog* edit(int index);
    QCoro::Task<SoftDialog*> pay(int index);
    SoftDialog* history(int index);

signals:
    // The member cards were made again: Tab must visit them where they are drawn.
    void cardsChanged();

private:
    void refresh();
    QCoro::Task<> finishEdit(SoftDialog* dialog, std::shared_ptr<SalaryEditForm> form);
    QCoro::Task<> finishPay(SoftDialog* dialog, std::shared_ptr<SalaryPayForm> form);
    std::optional<SalaryStatus> rowAt(int index) const;

    SalarySectionFlow* m_flow;
    ReminderTips* m_tips;
    VeralloLoader* m_loader;
    KeyCard* m_errorCard;
    TextBlock* m_errorText;
    QVBoxLayout* m_cardsLayout;
    QList<KeyCard*> m_cards;
    std::optional<QList<SalaryStatus>> m_shown;
};

} // namespace verallo
