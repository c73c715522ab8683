/*
 * Runs the save and leave paths of a dialog that edits a record. Each path is a coroutine that can
 * suspend, and m_saving and m_asking turn away further requests while one is waiting. finishForm
 * has to run before the first save, because the save path uses the error line and buttons it
 * creates.
 */
#include "app/ui/editor_card.h"

#include "app/messages/confirm_dialogs.h"
#include "app/ui/form_parts.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

EditorCard::EditorCard(SoftDialog& dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog) {}

void EditorCard::finishForm(QVBoxLayout* column, const QString& what) {
    m_what = what;
    m_error = formErrorLabel("editorError");
    column->addWidget(m_error);
    m_save =
        new KeyButton({.label = QStringLiteral("Guardar"), .onPressed = [this] { save(); }, .compact = true});
    m_save->setObjectName(QStringLiteral("save"));
    m_cancel = addDialogButtons(column, m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
}

void EditorCard::save() {
    if (m_saving || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(saveFlow(), lcApp(), QStringLiteral("saving ") + m_what);
}

void EditorCard::cancel() {
    if (m_saving || m_asking || m_dialog.isClosing())
        return;
    fireAndForget(cancelFlow(), lcApp(), QStringLiteral("leaving the editor of ") + m_what);
}

void EditorCard::keyPressEvent(QKeyEvent* event) {
    // The dialog does not close by itself: leaving goes through the change check.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> EditorCard::saveFlow() {
    // The card or the dialog may be destroyed while submit is awaited. These pointers turn null
    // then, whereas `this` and m_dialog would dangle.
    QPointer<EditorCard> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    setSaving(true);
    const EditorSaveResult result = co_await submit();
    // If the dialog is already closing, the result is dropped and the card stays in its saving
    // state, so no new save or cancel can start.
    if (!self || !dialog || dialog->isClosing())
        co_return;
    setSaving(false);
    switch (result.kind) {
    case EditorSaveResult::Kind::Close:
        dialog->pop(result.value);
        break;
    case EditorSaveResult::Kind::CloseEmpty:
        dialog->pop();
        break;
    case EditorSaveResult::Kind::Stay:
        m_error->setText(result.message);
        m_error->show();
        firstField()->setFocus();
        break;
    }
}

QCoro::Task<> EditorCard::cancelFlow() {
    QPointer<EditorCard> self(this);
    QPointer<SoftDialog> dialog(&m_dialog);
    if (hasChanges()) {
        // Set before the wait, so a second Escape or a press on save does nothing until the
        // question is answered.
        m_asking = true;
        const bool leave = co_await confirmDiscard(this);
        if (!self)
            co_return;
        m_asking = false;
        if (!leave) {
            firstField()->setFocus();
            co_return;
        }
    }
    // Reached at once when nothing changed, or after a confirmed leave, during which the dialog
    // may have closed.
    if (dialog && !dialog->isClosing())
        dialog->pop();
}

void EditorCard::setSaving(bool saving) {
    m_saving = saving;
    m_save->setLoading(saving);
    m_cancel->setEnabled(!saving);
    if (saving)
        m_error->hide();
}

} // namespace verallo
