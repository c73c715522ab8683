#pragma once

#include "app/theme/theme.h"
#include "app/ui/key_card.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace verallo {

class TextBlock;

// One person of a list screen (a customer, a supplier): the name, a line under it, and at the end an amount,
// or a check in the success colour when there is none. A tap opens the person's page.
class PartyTile : public KeyCard {
    Q_OBJECT
public:
    const QString& partyId() const { return m_id; }

protected:
    // `subtitleLines` bounds the line under the name; the styles are the line's and the amount's to start
    // with.
    PartyTile(std::function<void(const QString& id)> onOpen, int subtitleLines, const TextStyle& subtitle,
              const TextStyle& amount, QWidget* parent);

    // Shows the person `id`; `spoken` is what a screen reader says of the whole tile.
    void showParty(const QString& id, const QString& title, const QString& subtitle,
                   const std::optional<QString>& amount, const QString& spoken);
    TextBlock* subtitleBlock() const { return m_subtitle; }
    TextBlock* amountBlock() const { return m_amount; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> m_onOpen;
    QString m_id;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    TextBlock* m_amount;
    QLabel* m_check;
};

} // namespace verallo
