/*
 * Builds the dialogs for editing a salary, registering a salary payment and setting a commission
 * percentage. The two salary dialogs write each edit straight into a form object shared with
 * whoever opened them, and their refresh() copies the derived texts back from the form to the
 * widgets. Accepting only pops the dialog with true: the values are already in the form, so a
 * dismissed dialog leaves its edits there too and the result alone tells whether they were
 * accepted. The commission dialog has no form and pops with the typed text.
 */
#include "features/team/ui/salary_dialogs.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/dialog_card.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kDialogWidth = 420;
constexpr VrIcon kCalendar{0xE935};

// Matched to kSalaryCadences by index: the order here must follow that list, or a choice would
// store another cadence than the one displayed.
const QStringList kCadenceLabels{QStringLiteral("Semanal"), QStringLiteral("Quincenal"),
                                 QStringLiteral("Mensual")};

TextStyle hintStyle() {
    return withSecondaryColor(appTextTheme().bodySmall);
}

// The input hint only suggests a numeric layout to input methods. No validator is set, so the text
// reaches the forms as typed.
QLineEdit* amountEdit(const QString& name, const QString& accessibleName, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// The field with its unit after the value, as one row.
QWidget* withUnit(QLineEdit* edit, TextBlock* unit) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(edit, 1);
    layout->addWidget(unit, 0, Qt::AlignVCenter);
    return row;
}

TextBlock* unitLabel(const QString& unit) {
    return new TextBlock(unit, withWeight(appTextTheme().bodyLarge, 600));
}

// Closes `dialog` with true when `accept` is pressed.
void acceptWithTrue(QPushButton* accept, SoftDialog& dialog) {
    // pop() is called only on a dialog that still exists and is not already closing, so a second
    // click during the closing does not pop again.
    QPointer<SoftDialog> guarded(&dialog);
    QObject::connect(accept, &QPushButton::clicked, &dialog, [guarded] {
        if (guarded && !guarded->isClosing())
            guarded->pop(true);
    });
}

} // namespace

// m_form is filled by a move and then read by the initialisers after it, so it has to be declared
// ahead of those widgets: members are initialised in declaration order, and the parameter is empty
// after the move.
SalaryEditDialog::SalaryEditDialog(SoftDialog& dialog, std::shared_ptr<SalaryEditForm> form, QWidget* parent)
    : QWidget(parent), m_form(std::move(form)),
      m_amount(amountEdit(QStringLiteral("amount"), QStringLiteral("Cuánto gana"), m_form->amountText)),
      m_amountCurrency(unitLabel(m_form->currency)), m_currency(new SegmentedChoice(kSalaryCurrencies)),
      m_cadence(new SegmentedChoice(kCadenceLabels)), m_note(new QLineEdit(m_form->note)) {
    setObjectName(QStringLiteral("salaryEditDialog"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new TextBlock(m_form->title(), text.titleLarge));

    column->addWidget(new LabeledField(QStringLiteral("Cuánto gana"), withUnit(m_amount, m_amountCurrency)));
    column->addWidget(new TextBlock(QStringLiteral("Lo que le pagas cada vez"), hintStyle()));

    m_currency->setObjectName(QStringLiteral("currency"));
    // indexOf() gives -1 for a currency outside the list; max turns that into 0, so the first
    // segment is marked instead of passing an invalid index. The cadence below is treated alike.
    m_currency->setSelected(int(std::max<qsizetype>(0, kSalaryCurrencies.indexOf(m_form->currency))));
    for (int i = 0; i < kSalaryCurrencies.size(); ++i)
        m_currency->segment(i)->setAccessibleName(QStringLiteral("Moneda ") + kSalaryCurrencies[i]);
    column->addWidget(m_currency);

    column->addWidget(
        new TextBlock(QStringLiteral("Cada cuánto le pagas"), withSecondaryColor(text.bodyMedium)));
    m_cadence->setObjectName(QStringLiteral("cadence"));
    m_cadence->setSelected(int(std::max<qsizetype>(0, kSalaryCadences.indexOf(m_form->payEvery))));
    column->addWidget(m_cadence);

    // The button's callback holds a guarded pointer because a plain function object, unlike a
    // connect() with a context object, is not dropped when this widget is destroyed.
    QPointer<SalaryEditDialog> self(this);
    m_date = new KeyButton({.label = m_form->dateButtonText(),
                            .onPressed =
                                [self] {
                                    if (self)
                                        fireAndForget(self->pickDate(), lcApp(),
                                                      QStringLiteral("picking the next pay day"));
                                },
                            .icon = kCalendar,
                            .variant = KeyVariant::Secondary,
                            .expand = true});
    m_date->setObjectName(QStringLiteral("nextDate"));
    column->addWidget(m_date);
    m_hint = new TextBlock(QStringLiteral("Si no eliges, se cuenta desde hoy."), hintStyle());
    m_hint->setObjectName(QStringLiteral("dateHint"));
    column->addWidget(m_hint);

    m_note->setObjectName(QStringLiteral("note"));
    m_note->setAccessibleName(QStringLiteral("Nota (opcional)"));
    m_note->setPlaceholderText(QStringLiteral("Ej.: se le paga en efectivo"));
    m_note->setMaxLength(SalaryEditForm::kNoteMax);
    column->addWidget(new LabeledField(QStringLiteral("Nota (opcional)"), m_note));

    column->addSpacing(6);
    m_save = addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Guardar"),
                              QStringLiteral("save"));
    acceptWithTrue(m_save, dialog);

    // textEdited fires for typing but not for setText(), so filling a field from code does not
    // write back into the form.
    connect(m_amount, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_form->amountText = typed; });
    connect(m_note, &QLineEdit::textEdited, this, [this](const QString& typed) { m_form->note = typed; });
    connect(m_currency, &SegmentedChoice::chosen, this, [this](int index) {
        // value() falls back to the first currency for an index out of range, as the cadence
        // handler falls back to monthly. refresh() then updates the unit beside the amount.
        m_form->currency = kSalaryCurrencies.value(index, kSalaryCurrencies.first());
        refresh();
    });
    connect(m_cadence, &SegmentedChoice::chosen, this, [this](int index) {
        m_form->payEvery = kSalaryCadences.value(index, QStringLiteral("monthly"));
    });
    refresh();
}

void SalaryEditDialog::refresh() {
    m_amountCurrency->setText(m_form->currency);
    m_date->setLabel(m_form->dateButtonText());
    // The hint describes the default for a missing date, so it goes away once pickDate() has
    // stored one; nothing in this dialog clears the date again.
    m_hint->setVisible(!m_form->nextDate);
}

QCoro::Task<> SalaryEditDialog::pickDate() {
    QPointer<SalaryEditDialog> self(this);
    // The qualified name is required: inside the class, pickDate alone would find this member and
    // not the picker function. The form supplies the allowed range and the starting day.
    const std::optional<QDate> picked = co_await verallo::pickDate(
        this, DatePickSpec{m_form->firstDate(), m_form->lastDate(), m_form->pickerStart(),
                           QStringLiteral("¿Qué día le pagas la próxima vez?")});
    if (!self || !picked)
        co_return;
    m_form->nextDate = *picked;
    refresh();
}

// Unlike the edit dialog, this one changes its form through setters, and each edit of salary,
// commission or total is followed by refresh(), because the form's total, information and hints
// may have changed with it. Here too m_form must be initialised before the fields that read it.
SalaryPayDialog::SalaryPayDialog(SoftDialog& dialog, std::shared_ptr<SalaryPayForm> form, QWidget* parent)
    : QWidget(parent), m_form(std::move(form)),
      m_salary(
          amountEdit(QStringLiteral("salary"), QStringLiteral("Salario que le pagas"), m_form->salaryText())),
      m_total(
          amountEdit(QStringLiteral("total"), QStringLiteral("Total que le entregas"), m_form->totalText())),
      m_note(new QLineEdit(m_form->note())) {
    setObjectName(QStringLiteral("salaryPayDialog"));
    const AppTextTheme text = appTextTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new TextBlock(m_form->title(), text.titleLarge));
    column->addWidget(new LabeledField(QStringLiteral("Salario que le pagas"),
                                       withUnit(m_salary, unitLabel(m_form->currency()))));

    // The commission row exists only if the form offers one when the dialog is built. Otherwise
    // m_include is not assigned here, and code using it must allow for that.
    if (m_form->offersCommission()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            new TextBlock(QStringLiteral("Incluir su comisión"), withWeight(text.bodyLarge, 600)));
        texts->addWidget(new TextBlock(m_form->commissionLine(), hintStyle()));
        row->addLayout(texts, 1);
        m_include = new QCheckBox;
        m_include->setObjectName(QStringLiteral("includeCommission"));
        m_include->setAccessibleName(QStringLiteral("Incluir su comisión"));
        m_include->setProperty("switch", true);
        // Set before the connection below, so the starting position does not fire toggled into the
        // form.
        m_include->setChecked(m_form->includesCommission());
        row->addWidget(m_include, 0, Qt::AlignVCenter);
        column->addLayout(row);
        connect(m_include, &QCheckBox::toggled, this, [this](bool on) {
            m_form->setIncludeCommission(on);
            refresh();
        });
    }

    auto* info = new QWidget;
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(4);
    m_infoText = new TextBlock(QString(), text.bodyMedium);
    m_infoText->setObjectName(QStringLiteral("info"));
    infoColumn->addWidget(m_infoText);
    m_rate = new TextBlock(QString(), hintStyle());
    m_rate->setObjectName(QStringLiteral("rate"));
    infoColumn->addWidget(m_rate);
    m_info = new ToneCard(info, CardTone::Success, QMargins(14, 10, 14, 10));
    m_info->setObjectName(QStringLiteral("infoCard"));
    column->addWidget(m_info);

    column->addWidget(new LabeledField(QStringLiteral("Total que le entregas"),
                                       withUnit(m_total, unitLabel(m_form->currency()))));
    m_totalHint = new TextBlock(QString(), hintStyle());
    m_totalHint->setObjectName(QStringLiteral("totalHint"));
    column->addWidget(m_totalHint);

    m_note->setObjectName(QStringLiteral("note"));
    m_note->setAccessibleName(QStringLiteral("Nota (opcional)"));
    m_note->setMaxLength(SalaryPayForm::kNoteMax);
    column->addWidget(new LabeledField(QStringLiteral("Nota (opcional)"), m_note));

    column->addSpacing(6);
    m_pay = addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Registrar pago"),
                             QStringLiteral("pay"));
    acceptWithTrue(m_pay, dialog);

    connect(m_salary, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_form->setSalaryText(typed);
        refresh();
    });
    connect(m_total, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_form->setTotalText(typed);
        refresh();
    });
    connect(m_note, &QLineEdit::textEdited, this, [this](const QString& typed) { m_form->setNote(typed); });
    refresh();
}

void SalaryPayDialog::refresh() {
    m_info->setVisible(m_form->showsInfo());
    m_info->setTone(m_form->infoIsWarning() ? CardTone::Warning : CardTone::Success);
    m_infoText->setText(m_form->infoText());
    m_rate->setText(m_form->rateLine());
    m_rate->setVisible(!m_form->rateLine().isEmpty());
    // Setting the text moves the cursor to the end, so the field is written only when the form's
    // total differs. If the form keeps a typed "120" as it is, the texts match and the cursor
    // stays; a new salary or commission that gives another total replaces the text.
    if (m_total->text() != m_form->totalText())
        m_total->setText(m_form->totalText());
    m_totalHint->setText(m_form->totalHint());
}

// The lambda copies the shared pointer, so the form is alive when the content is built, whenever
// that happens.
SoftDialog* openSalaryEditDialog(QWidget* context, std::shared_ptr<SalaryEditForm> form) {
    return openSoftDialog(context, [form](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kDialogWidth, column);
        auto* content = new SalaryEditDialog(dialog, form);
        column->addWidget(content);
        content->amountField()->setFocus();
        return card;
    });
}

SoftDialog* openSalaryPayDialog(QWidget* context, std::shared_ptr<SalaryPayForm> form) {
    return openSoftDialog(context, [form](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kDialogWidth, column);
        auto* content = new SalaryPayDialog(dialog, form);
        column->addWidget(content);
        content->salaryField()->setFocus();
        return card;
    });
}

// Needs no form: the starting percentage comes in as text and the result is the field's text. A
// caller has to expect a string here, where the two salary dialogs give true.
SoftDialog* openCommissionDialog(QWidget* context, const QString& name, const QString& percent) {
    return openSoftDialog(context, [name, percent](SoftDialog& dialog) -> QWidget* {
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(360, column);
        card->setObjectName(QStringLiteral("commissionDialog"));
        column->addWidget(new TextBlock(QStringLiteral("Comisión de ") + name, appTextTheme().titleLarge));
        auto* field = amountEdit(QStringLiteral("percent"), QStringLiteral("Porcentaje (0 a 50)"), percent);
        column->addWidget(new LabeledField(QStringLiteral("Porcentaje (0 a 50)"),
                                           withUnit(field, unitLabel(QStringLiteral("%")))));
        column->addWidget(
            new TextBlock(QStringLiteral("Sobre sus ventas netas de devoluciones"), hintStyle()));
        column->addSpacing(6);
        QPushButton* save = addDialogButtons(column, dialog, QStringLiteral("Cancelar"),
                                             QStringLiteral("Guardar"), QStringLiteral("save"));
        QPointer<SoftDialog> guarded(&dialog);
        QObject::connect(save, &QPushButton::clicked, &dialog, [guarded, field] {
            // The text goes out exactly as typed, so "12,5" is returned with its comma and turning
            // it into a number is left to the receiver. The guard comes first because field is a
            // plain pointer to a widget inside the dialog.
            if (guarded && !guarded->isClosing())
                guarded->pop(field->text());
        });
        // Enter takes the route of a click on the button, so both share the closing check above; a
        // disabled button would ignore it as well.
        QObject::connect(field, &QLineEdit::returnPressed, save, &QPushButton::click);
        field->setFocus();
        return card;
    });
}

} // namespace verallo
