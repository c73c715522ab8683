/*
 * Builds the name, phone and notes fields shared by the editors of people and ties their keys
 * together. A derived editor calls addNameAndPhone and addNotes in the order it wants on the page,
 * and finishFields after both, since that uses all three fields.
 */
#include "features/parties/ui/party_editor_card.h"

#include "app/ui/form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace verallo {

PartyEditorCard::PartyEditorCard(SoftDialog& dialog) : EditorCard(dialog) {}

void PartyEditorCard::addNameAndPhone(QVBoxLayout* column, const QString& name, const QString& phone,
                                      int maxName, int maxPhone) {
    m_name = formLineField("name", QStringLiteral("Nombre"), name, maxName);
    column->addWidget(formFieldLabel(QStringLiteral("Nombre")));
    column->addWidget(m_name);

    m_phone = formLineField("phone", QStringLiteral("Teléfono"), phone, maxPhone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(formFieldLabel(QStringLiteral("Teléfono (opcional)")));
    column->addWidget(m_phone);
}

void PartyEditorCard::addNotes(QVBoxLayout* column, const QString& notes, int maxNotes) {
    m_notes = new QPlainTextEdit(notes);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setAccessibleName(QStringLiteral("Notas"));
    // Tab moves on from the notes instead of typing a tab character into them.
    m_notes->setTabChangesFocus(true);
    // Two lines inside the padding the theme gives text boxes.
    m_notes->setFixedHeight(2 * m_notes->fontMetrics().lineSpacing() + 40);
    limitPlainText(m_notes, maxNotes);
    column->addWidget(formFieldLabel(QStringLiteral("Notas (opcional)")));
    column->addWidget(m_notes);
}

void PartyEditorCard::finishFields(const QList<QLineEdit*>& more) {
    // The notes are left out of this list because Enter has to start a new line there.
    const QList<QLineEdit*> lines = QList<QLineEdit*>{m_name, m_phone} + more;
    for (QLineEdit* field : lines)
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    QList<QWidget*> order(lines.begin(), lines.end());
    order << m_notes;
    // Links each field to the one before it: with one extra field the pairs are name and phone,
    // phone and extra, extra and notes.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_name->setFocus();
}

QWidget* PartyEditorCard::firstField() const {
    return m_name;
}

} // namespace verallo
