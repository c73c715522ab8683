#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace verallo {

class KeyButton;
class SoftDialog;

// What a save of an editor card came to: close the dialog with `value`, close it with nothing, or stay open
// saying `message` under the fields.
struct EditorSaveResult {
    enum class Kind { Close, CloseEmpty, Stay };
    Kind kind = Kind::CloseEmpty;
    QVariant value;
    QString message;
};

// The content of a dialog that edits a record. "Guardar" saves inside the dialog: a refusal or a failure is
// said under the fields and everything typed stays; leaving ("Cancelar", Escape) asks first when anything
// changed. Subclasses build their fields, end them with finishForm and say how to save.
class EditorCard : public QWidget {
    Q_OBJECT
public:
    explicit EditorCard(SoftDialog& dialog, QWidget* parent = nullptr);

    QLabel* errorLabel() const { return m_error; }
    QPushButton* cancelButton() const { return m_cancel; }
    KeyButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    void save();
    void cancel();

protected:
    // Adds the error line and the buttons under the fields in `column`; `what` names the record in logs.
    void finishForm(QVBoxLayout* column, const QString& what);
    // Whether anything typed differs from how the editor started.
    virtual bool hasChanges() const = 0;
    // The field that takes the focus again after a refusal or a leave that was not confirmed.
    virtual QWidget* firstField() const = 0;
    // Checks and saves what was typed.
    virtual QCoro::Task<EditorSaveResult> submit() = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> saveFlow();
    QCoro::Task<> cancelFlow();
    void setSaving(bool saving);

    SoftDialog& m_dialog;
    QString m_what;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    KeyButton* m_save = nullptr;
    bool m_saving = false;
    bool m_asking = false;
};

} // namespace verallo
