#pragma once

#include "app/ui/editor_card.h"
#include "app/ui/soft_dialog.h"
#include "core/state/state.h"

#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace verallo {

// The fields every editor of a person (a customer, a supplier) has: the name, the phone and the notes, each
// under its label. An editor lays them out with its own fields between the phone and the notes, then ties
// them with finishFields.
class PartyEditorCard : public EditorCard {
    Q_OBJECT
public:
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QPlainTextEdit* notesField() const { return m_notes; }

protected:
    explicit PartyEditorCard(SoftDialog& dialog);

    void addNameAndPhone(QVBoxLayout* column, const QString& name, const QString& phone, int maxName,
                         int maxPhone);
    void addNotes(QVBoxLayout* column, const QString& notes, int maxNotes);
    // Enter in the name, the phone or `more` saves; Tab goes name, phone, `more`, notes; the name takes the
    // focus.
    void finishFields(const QList<QLineEdit*>& more = {});

    QWidget* firstField() const override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

// Opens the editor `Card` (constructed from the dialog, the container and `party`) over the page of
// `context` and gives the dialog back at once.
template <class Card, class Party>
SoftDialog* openPartyEditor(QWidget* context, ProviderContainer& container, std::optional<Party> party) {
    ProviderContainer* scope = &container;
    return openSoftDialog(
        context, [scope, party](SoftDialog& dialog) -> QWidget* { return new Card(dialog, *scope, party); },
        false);
}

} // namespace verallo
