/*
 * Lays out the comment form and mirrors the state of a FeedbackFormFlow. Input goes from the
 * widgets into the flow's setters and send(); the flow's changed() signal brings the result back,
 * and refresh() redraws the thanks card, the error, the counter and the button. The outcome of a
 * sending is held by the flow, not by the screen.
 */
#include "features/settings/ui/feedback_screen.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/form_parts.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/plain_label.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/success_check.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/account/feedback_form.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;

// Measures the font the field has at the time of the call, so heights set from it do not follow a
// later change of font. With a spacing of 20, the limits come to 5 * 20 + 16 = 116 and 10 * 20 +
// 16 = 216.
int lineHeight(const QPlainTextEdit* field) {
    return QFontMetrics(field->font()).lineSpacing();
}

} // namespace

FeedbackScreen::FeedbackScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Enviar comentarios")}, parent),
      m_flow(new FeedbackFormFlow(container, this)) {
    setObjectName(QStringLiteral("feedbackScreen"));
    const AppTextTheme text = appTextTheme();

    auto* column = new QWidget;
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(16, 16, 16, 24);
    form->setSpacing(12);

    auto* thanksRow = new QWidget;
    auto* thanksLayout = new QHBoxLayout(thanksRow);
    thanksLayout->setContentsMargins(16, 12, 16, 12);
    thanksLayout->setSpacing(12);
    thanksLayout->addWidget(new SuccessCheck(32), 0, Qt::AlignVCenter);
    thanksLayout->addWidget(
        plainLabel(QString::fromUtf8("¡Gracias! Recibimos tu comentario."), text.bodyLarge), 1);
    m_thanks = new KeyCard(thanksRow, {}, QMargins(), QMargins());
    m_thanks->setObjectName(QStringLiteral("thanks"));
    m_thanks->hide();
    form->addWidget(m_thanks);

    // The labels keep the order of feedbackKinds(), because a chosen index is looked up in that
    // same list to get its code.
    QStringList labels;
    for (const FeedbackKind& kind : feedbackKinds())
        labels << kind.label;
    m_kinds = new SegmentedChoice(labels);
    m_kinds->setObjectName(QStringLiteral("kinds"));
    m_kinds->setAccessibleName(QStringLiteral("Tipo de comentario"));
    m_kinds->setSelected(0);
    // Connected after the first kind is selected, so that selection is not passed on; the flow has
    // to start from the first kind too for both to agree.
    connect(m_kinds, &SegmentedChoice::chosen, this,
            [this](int index) { m_flow->setKind(feedbackKinds().value(index).code); });
    form->addWidget(m_kinds);

    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("comment"));
    // Tab moves on to the next control instead of typing a tab into the comment.
    m_field->setTabChangesFocus(true);
    limitPlainText(m_field, kFeedbackLimit);
    // Five lines high at first, ten at most.
    m_field->setMinimumHeight(lineHeight(m_field) * 5 + 16);
    m_field->setMaximumHeight(lineHeight(m_field) * 10 + 16);
    auto* field = new LabeledField(QString::fromUtf8("Cuéntanos"), m_field);
    form->addWidget(field);
    m_counter = plainLabel(QString(), withSecondaryColor(text.labelMedium));
    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setAlignment(Qt::AlignRight);
    form->addWidget(m_counter);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_flow->setText(m_field->toPlainText()); });
    // Clearing a written comment fires textChanged in turn, so the flow gets setText() with an
    // empty text while its own signal is still being handled.
    connect(m_flow, &FeedbackFormFlow::textCleared, m_field, [this] { m_field->clear(); });

    m_error = plainLabel(QString(), withColor(text.bodyMedium, AppColors::danger()));
    m_error->setObjectName(QStringLiteral("error"));
    m_error->hide();
    form->addWidget(m_error);

    TextStyle note = withSecondaryColor(text.bodySmall);
    note.font.setPixelSize(13);
    form->addWidget(plainLabel(
        QString::fromUtf8("Se envía solo el texto y la versión de la app (0.26.0). No pongas contraseñas."),
        note));

    // The click cannot wait for send(), so the task is let go and its outcome reaches the page
    // through changed().
    m_send = new KeyButton(KeyButtonSpec{
        QStringLiteral("Enviar"),
        [this] { fireAndForget(m_flow->send(), lcNetwork(), QStringLiteral("sending a comment")); },
        {},
        KeyVariant::Primary,
        false,
        true});
    m_send->setObjectName(QStringLiteral("send"));
    form->addWidget(m_send);
    form->addStretch(1);
    addBody(scrollingColumnOf(column, kColumnWidth));

    connect(m_flow, &FeedbackFormFlow::changed, this, [this] { refresh(); });
    // Called once by hand for the starting state, and last, because it touches widgets made all
    // through the constructor.
    refresh();
}

void FeedbackScreen::refresh() {
    m_thanks->setVisible(m_flow->isSent());
    // Without an error the label is emptied and hidden, so it takes no room in the layout.
    m_error->setText(m_flow->error().value_or(QString()));
    m_error->setVisible(m_flow->error().has_value());
    // size() counts UTF-16 units, not visible characters: "Hola" followed by one emoji outside the
    // basic plane counts as 6.
    m_counter->setText(QStringLiteral("%1/%2").arg(m_field->toPlainText().size()).arg(kFeedbackLimit));
    m_send->setLoading(m_flow->isBusy());
}

} // namespace verallo
