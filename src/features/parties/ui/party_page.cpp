/*
 * Builds the page of one person and offers the steps a derived page uses to fill it. build creates
 * the widgets that the show methods use, so it has to run before them; the constructor does not
 * call it. showPerson switches between the loader and the body, and showSummary, showPhone and
 * showHistory fill the body's sections. Removal runs as a coroutine that asks, calls the given
 * operation and closes the page when it is done.
 */
#include "features/parties/ui/party_page.h"

#include "app/messages/message_bar.h"
#include "app/notifications/text_share_sheet.h"
#include "app/router/way_back.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/press_surface.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/parties/ui/party_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;

// The summary card: its colours say whether the person is settled, owing or past a limit.
class SummaryCard : public Surface {
public:
    explicit SummaryCard(QWidget* content) {
        setObjectName(QStringLiteral("summaryCard"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->addWidget(content);
        // The decoration is worked out from the theme's colours, so it is computed again at each
        // theme change. The tone stays in m_tone for that purpose.
        followTheme(this, [this] { restyle(); });
        restyle();
    }

    void setTone(PartyTone tone) {
        m_tone = tone;
        restyle();
    }

private:
    void restyle() {
        // Starts from the list card's decoration and replaces only the fill and the border, so the
        // rest stays like other cards.
        SurfaceDecoration decoration = KeyCard::decorationFor(KeyCardKind::List);
        switch (m_tone) {
        case PartyTone::Settled:
            decoration.fill = AppColors::softSuccess();
            decoration.border = BorderSide{withOpacity(AppColors::success(), 0.35), 1};
            break;
        case PartyTone::Owing:
            decoration.fill = AppColors::softWarning();
            decoration.border = BorderSide{withOpacity(AppColors::warning(), 0.35), 1};
            break;
        case PartyTone::OverLimit:
            // Past the limit the fill stays neutral and the border does the talking: full red at
            // 1.5, against 1 wide at 0.35 opacity for the other tones.
            decoration.fill = AppColors::card();
            decoration.border = BorderSide{AppColors::danger(), 1.5};
            break;
        }
        setDecoration(decoration);
    }

    PartyTone m_tone = PartyTone::Settled;
};

TextStyle withSecondaryColor() {
    TextStyle secondary = appTextTheme().bodyMedium;
    secondary.color = AppColors::secondaryLabel();
    return secondary;
}

// The phone row's content: the glyph, the number, what a tap does and the copy glyph.
QWidget* phoneContent(TextBlock* number) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* phoneIcon = new QLabel(party_icons::phone.text());
    phoneIcon->setTextFormat(Qt::PlainText);
    setTextStyle(phoneIcon, VrIcons::font(22), AppColors::accent());
    row->addWidget(phoneIcon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(number);
    words->addWidget(new TextBlock(QStringLiteral("Toca para copiar el número"), withSecondaryColor()));
    row->addLayout(words, 1);
    auto* copyIcon = new QLabel(party_icons::copy.text());
    copyIcon->setTextFormat(Qt::PlainText);
    setTextStyle(copyIcon, VrIcons::font(20), AppColors::secondaryLabel());
    row->addWidget(copyIcon, 0, Qt::AlignVCenter);
    // A press on a glyph or a text has to reach the card, which does the copying. The loop comes
    // last because the words become children of content only when their layout is added to the
    // row. content itself is not in the result, but a plain QWidget ignores presses and they go on
    // to its parent.
    for (QWidget* part : content->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    return content;
}

} // namespace

PartyPage::PartyPage(ProviderContainer& container, PartyPageLook look, std::function<void()> close,
                     QWidget* parent)
    : QWidget(parent), m_container(container), m_look(std::move(look)), m_close(std::move(close)) {
    setObjectName(m_look.objectName);
    // Without a close action of its own the page goes back the way the back button does.
    if (!m_close)
        m_close = [this] { goBackFrom(this); };
}

void PartyPage::build() {
    const AppTextTheme text = appTextTheme();

    auto* bar = new QWidget;
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 6);
    barRow->setSpacing(4);
    auto* back = new IconButton(party_icons::back, 24, QStringLiteral("Atrás"));
    back->setObjectName(QStringLiteral("back"));
    back->setFixedSize(48, 48);
    connect(back, &QToolButton::clicked, this, [this] { goBackFrom(this); });
    barRow->addWidget(back);
    m_title = new TextBlock(QString(), withWeight(text.titleLarge, 700), 1);
    m_title->setObjectName(m_look.titleName);
    barRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_refresh = new IconButton(party_icons::refresh, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_edit = new IconButton(party_icons::edit, 22, QStringLiteral("Editar"));
    m_edit->setObjectName(QStringLiteral("edit"));
    m_remove = new IconButton(party_icons::remove, 22, QStringLiteral("Quitar"));
    m_remove->setObjectName(QStringLiteral("remove"));
    for (IconButton* action : {m_refresh, m_edit, m_remove}) {
        action->setFixedSize(44, 44);
        barRow->addWidget(action);
    }
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(); });
    connect(m_edit, &QToolButton::clicked, this, [this] { edit(); });
    // A click handler cannot await, so the coroutine is started and left to run, with the look's
    // text to go with it.
    connect(m_remove, &QToolButton::clicked, this,
            [this] { fireAndForget(removePerson(), lcApp(), m_look.removing); });

    m_pages = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new VeralloLoader(VeralloSize::Medium), 0, Qt::AlignCenter);
    // The loader has to be added first and the body second: showPerson selects them as pages 0 and
    // 1.
    m_pages->addWidget(loading);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 4, kSide, 24);
    column->setSpacing(12);

    auto* summary = new QWidget;
    m_summaryLayout = new QVBoxLayout(summary);
    m_summaryLayout->setContentsMargins(0, 0, 0, 0);
    m_summaryLayout->setSpacing(6);
    // Two lines when the window is narrow or the text large: the amount owed is never cut.
    m_owed = new TextBlock(QString(), withWeight(text.headlineMedium, 800), 2);
    m_owed->setObjectName(QStringLiteral("owed"));
    m_bought = new TextBlock(QString(), text.bodyMedium);
    m_lastPurchase = new TextBlock(QString(), withSecondaryColor());
    m_notes = new TextBlock(QString(), withSecondaryColor());
    // m_lines holds the lines in the same order as the layout. insertSummaryLine and the spoken
    // summary depend on the two matching.
    m_lines = {m_owed, m_bought, m_lastPurchase, m_notes};
    for (TextBlock* line : m_lines)
        m_summaryLayout->addWidget(line);
    m_summary = new SummaryCard(summary);
    column->addWidget(m_summary);

    m_phone = new TextBlock(QString(), withWeight(text.bodyLarge, 600), 1);
    m_phoneRow = new KeyCard(
        phoneContent(m_phone), [this] { copyPhone(); }, QMargins(16, 12, 16, 12), QMargins());
    m_phoneRow->setObjectName(QStringLiteral("phoneRow"));
    // The texts inside are not read out one by one; the label set in showPhone speaks for the
    // whole row.
    m_phoneRow->setExcludeChildSemantics(true);
    column->addWidget(m_phoneRow);

    // The derived page's actions land between the phone row and the history because they are added
    // at this point of the column.
    addActions(column);

    m_historyError = new EmptyState(
        party_icons::offline,
        QStringLiteral(
            "Sin internet no puedo traer el historial.\nDesliza hacia abajo y lo intentamos de nuevo."));
    m_historyError->setObjectName(m_look.historyErrorName);
    // As high as its emblem and two lines need: held to a short strip, the emblem covered the message.
    column->addWidget(m_historyError);
    auto* loader = new VeralloLoader(VeralloSize::Medium);
    // The padded wrapper is what showHistory hides, so the margins go with the loader.
    m_historyLoader = m_look.historyLoaderMargins ? padded(loader, *m_look.historyLoaderMargins) : loader;
    column->addWidget(m_historyLoader, 0, Qt::AlignHCenter);
    m_historyBox = new QWidget;
    auto* historyLayout = new QVBoxLayout(m_historyBox);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(0);
    column->addWidget(m_historyBox);
    column->addStretch(1);

    m_pages->addWidget(new VrColumn(verticalScroll(body), kColumnWidth));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(bar);
    outer->addWidget(m_pages, 1);
}

QStringList PartyPage::summaryLines() const {
    QStringList shown;
    // Tests the line's own hidden flag, so the lines count even while the page is not on screen,
    // as when it is filled before it is shown.
    for (TextBlock* line : m_lines)
        if (!line->isHidden())
            shown << line->text();
    return shown;
}

void PartyPage::copyPhone() {
    // The number is asked for at the tap, not taken from the label. An empty one ends here, with
    // nothing copied and no message.
    const QString number = phone();
    if (number.isEmpty())
        return;
    m_container.read(textShareTargetsProvider)->copy(number);
    showMessage(this, QStringLiteral("Número copiado"));
}

// One index serves both the list and the layout and must lie from 0 to the number of lines: index
// 1 puts the line between the amount owed and what was bought. The spoken summary is put together
// in showSummary, so the line's text and visibility have to be set before that call to be heard.
void PartyPage::insertSummaryLine(int index, TextBlock* line) {
    m_lines.insert(index, line);
    m_summaryLayout->insertWidget(index, line);
}

// A missing name means the person is not there to show yet: the loader takes the page and refresh
// is hidden. The result tells the caller whether there is a person to fill in. An empty name still
// counts as present and shows the body.
bool PartyPage::showPerson(const std::optional<QString>& name, bool admin) {
    m_edit->setVisible(admin);
    m_remove->setVisible(admin);
    m_refresh->setVisible(name.has_value());
    m_title->setText(name.value_or(QString()));
    m_pages->setCurrentIndex(name ? 1 : 0);
    return name.has_value();
}

void PartyPage::showSummary(PartyTone tone, const QString& owed, const QString& bought,
                            const std::optional<QString>& lastPurchase, const QString& notes) {
    // The cast holds because build makes m_summary as a SummaryCard.
    static_cast<SummaryCard*>(m_summary)->setTone(tone);
    m_owed->setText(owed);
    m_bought->setText(bought);
    m_lastPurchase->setVisible(lastPurchase.has_value());
    m_lastPurchase->setText(lastPurchase.value_or(QString()));
    // Notes of nothing but spaces or line breaks are hidden as if empty; others are shown
    // untrimmed.
    m_notes->setVisible(!notes.trimmed().isEmpty());
    m_notes->setText(notes);
    // Set last, because it collects the lines that are visible now with their new texts. With the
    // last purchase and the notes hidden, only the amount owed and what was bought are read,
    // joined by ". ".
    m_summary->setSemanticLabel(summaryLines().join(QStringLiteral(". ")));
}

void PartyPage::showPhone() {
    const QString number = phone();
    m_phoneRow->setVisible(!number.isEmpty());
    m_phone->setText(number);
    m_phoneRow->setSemanticLabel(number + QStringLiteral(", toca para copiar el número"));
}

// The states exclude each other, so at most one of the three widgets shows. The result is true
// only for Ready, when the history box is visible and its rows are worth filling.
bool PartyPage::showHistory(PartyHistory state) {
    m_historyError->setVisible(state == PartyHistory::Error);
    m_historyLoader->setVisible(state == PartyHistory::Loading);
    m_historyBox->setVisible(state == PartyHistory::Ready);
    return state == PartyHistory::Ready;
}

QWidget* PartyPage::emptyHistoryRow(const QString& text) {
    return padded(new TextBlock(text, withSecondaryColor()), QMargins(16, 14, 16, 14));
}

// The question and the operation are taken by value so that they live in the coroutine across its
// waits; references could be left dangling once the caller has returned.
QCoro::Task<> PartyPage::removeAfterAsking(ConfirmSpec question,
                                           std::function<QCoro::Task<BusinessCallOutcome>()> remove) {
    QPointer<PartyPage> self(this);
    const bool yes = co_await confirm(this, question);
    // The page may have been destroyed while the question was open. The check comes before the
    // operation, so nothing is removed without both a yes and a living page.
    if (!yes || !self)
        co_return;
    const BusinessCallOutcome outcome = co_await remove();
    // Checked again because the page can also go during the operation. The operation has finished
    // by then; only closing the page or showing the message is skipped.
    if (!self)
        co_return;
    // Success closes the page without a message, failure stays on it and shows why, and an outcome
    // of another kind does neither.
    if (outcome.kind == BusinessCallOutcome::Kind::Done)
        self->m_close();
    else if (outcome.kind == BusinessCallOutcome::Kind::Failed)
        showMessage(self, outcome.message, true);
}

void PartyPage::keyPressEvent(QKeyEvent* event) {
    // The desktop's pull to refresh.
    if (event->key() == Qt::Key_F5) {
        reload();
        // Returning without the base call leaves the event accepted, so F5 does not travel on to a
        // parent widget and reload there too. Other keys take the usual way through QWidget.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace verallo
