/*
 * Shows the result and the expenses of one period in a scrolling column and keeps them in step
 * with an ExpensesFlow. The period selector, the refresh button and the shortcut only tell the
 * flow; its changed signal leads to refresh(), which asks for the state of both blocks and shows
 * what fits. The blocks are separate, so one can show an error while the other shows data. What
 * was drawn last is kept in m_shownResult and m_shownList, so unchanged data leaves the widgets
 * alone. Adding and correcting both run through the edit() coroutine, which invalidates the
 * providers after a save.
 */
#include "features/expenses/ui/expenses_screen.h"

#include "app/messages/message_bar.h"
#include "app/state/intro_store.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/focus_stops.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/offline_banner.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/expenses/ui/expense_form.h"
#include "features/expenses/ui/expense_list.h"
#include "features/expenses/ui/result_card.h"
#include "features/reports/data/report_providers.h"
#include "features/reports/ui/change_badge.h"
#include "features/reports/ui/period_selector.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
constexpr VrIcon kIntroIcon{0xE09A};
constexpr VrIcon kFailureIcon{0xE02A};
constexpr VrIcon kRefreshIcon{0xE5D5};

} // namespace

ExpensesScreen::ExpensesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_flow(new ExpensesFlow(container, this)) {
    setObjectName(QStringLiteral("expensesScreen"));
    const AppTextTheme text = appTextTheme();

    auto* body = new QWidget;
    m_body = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSide, 8, kSide, 24);
    column->setSpacing(16);

    m_refresh = new IconButton(kRefreshIcon, 22, QStringLiteral("Actualizar"));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setFixedSize(40, 40);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_flow->refresh(); });
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut works only while the keyboard focus is on this screen or on a widget inside it,
    // so the same key stays free for other parts of the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { m_flow->refresh(); });
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    top->addWidget(m_refresh);
    column->addLayout(top);

    m_intro =
        new ScreenIntro(QStringLiteral("gastos"), kIntroIcon, QStringLiteral("Gastos y ganancias"),
                        QStringLiteral("Anota lo que gastas (luz, transporte, alquiler…) y la app te dice "
                                       "cuánto te queda de ganancia después de pagarlo todo."),
                        QStringLiteral("gastos"));
    bindScreenIntro(m_intro, container);
    column->addWidget(m_intro);

    m_selector = new PeriodSelector(m_flow->period());
    // The flow gets the period first, then the selector is set to the same one, so the two agree
    // on what is being shown.
    connect(m_selector, &PeriodSelector::periodChosen, this, [this](const Period& period) {
        m_flow->setPeriod(period);
        m_selector->setPeriod(period);
    });
    column->addWidget(m_selector);

    m_resultBox = new QWidget;
    m_resultBox->setObjectName(QStringLiteral("resultBlock"));
    auto* result = new QVBoxLayout(m_resultBox);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(16);
    m_loader = new VeralloLoader(VeralloSize::Medium);
    result->addWidget(m_loader, 0, Qt::AlignHCenter);
    // It starts without a message; showResult() puts a new EmptyState in its place when the flow's
    // error text differs.
    m_error = new EmptyState(kFailureIcon, QString());
    m_error->setFixedHeight(260);
    result->addWidget(m_error);
    m_resultContent = new QWidget;
    auto* content = new QVBoxLayout(m_resultContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    m_banner = new OfflineBanner;
    content->addWidget(m_banner);
    result->addWidget(m_resultContent);
    column->addWidget(m_resultBox);

    m_expensesBox = new QWidget;
    m_expensesBox->setObjectName(QStringLiteral("expensesBlock"));
    auto* expenses = new QVBoxLayout(m_expensesBox);
    expenses->setContentsMargins(0, 0, 0, 0);
    m_expensesError = new TextBlock(QString(), withSecondaryColor(text.bodySmall));
    m_expensesError->setObjectName(QStringLiteral("expensesError"));
    expenses->addWidget(m_expensesError);
    column->addWidget(m_expensesBox);
    column->addStretch(1);

    // The guarded pointer turns null when the screen is destroyed, so the callback never calls
    // into a dead screen.
    QPointer<ExpensesScreen> self(this);
    m_add = new KeyButton({.label = QStringLiteral("Registrar gasto"),
                           .onPressed =
                               [self] {
                                   if (self)
                                       fireAndForget(self->edit(std::nullopt), lcApp(),
                                                     QStringLiteral("recording an expense"));
                               },
                           .icon = VrIcons::add,
                           .expand = true});
    m_add->setObjectName(QStringLiteral("addExpense"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The scroll area takes all the spare height. The button sits outside it and so stays in view
    // however long the list grows.
    outer->addWidget(new VrColumn(verticalScroll(body), kColumnWidth), 1);
    outer->addWidget(new VrColumn(padded(m_add, QMargins(kSide, 8, kSide, 12)), kColumnWidth));

    connect(m_flow, &ExpensesFlow::changed, this, [this] { refresh(); });
    // The first call has to come last: it sets which of the widgets made above are visible, and
    // showExpenses() needs both m_body and m_add for the tab order.
    refresh();
}

VeralloLoader* ExpensesScreen::loader() const {
    // isHidden() tells only whether the widget itself was hidden. isVisible() would also be false
    // while the whole screen is not shown, and the answer would then depend on more than the state
    // of the block.
    return m_loader->isHidden() ? nullptr : m_loader;
}

EmptyState* ExpensesScreen::resultError() const {
    return m_error->isHidden() ? nullptr : m_error;
}

TextBlock* ExpensesScreen::expensesError() const {
    return m_expensesError->isHidden() ? nullptr : m_expensesError;
}

void ExpensesScreen::refresh() {
    showResult();
    showExpenses();
}

// Exactly one of loader, error and content is visible for a given state. The content is hidden,
// not destroyed, while loading or after a failure, so the same result can come back without being
// built again.
void ExpensesScreen::showResult() {
    const ExpensesFlow::Block block = m_flow->resultBlock();
    m_loader->setVisible(block == ExpensesFlow::Block::Loading);
    m_error->setVisible(block == ExpensesFlow::Block::Error);
    m_resultContent->setVisible(block == ExpensesFlow::Block::Data);
    if (block == ExpensesFlow::Block::Error) {
        // The message is its text: a new one takes its place.
        if (m_error->message() != m_flow->resultError()) {
            auto* next = new EmptyState(kFailureIcon, m_flow->resultError());
            next->setFixedHeight(260);
            // replaceWidget hands back the old layout item, which the caller must delete; that
            // does not delete the widget in it. The old widget is still a child of the box, so it
            // is hidden at once and freed later from the event loop.
            delete m_resultBox->layout()->replaceWidget(m_error, next);
            m_error->hide();
            m_error->deleteLater();
            m_error = next;
        }
        return;
    }
    if (block != ExpensesFlow::Block::Data || !m_flow->result())
        return;
    // The banner is set before the comparison below, because the saved time and the pending count
    // can change while the figures stay the same.
    m_banner->setState(m_flow->savedAt(), m_flow->pendingCount());
    const ProfitResult& result = *m_flow->result();
    // An empty optional equals no result, so the first one always gets past this check and builds
    // the widgets.
    if (m_shownResult == result)
        return;
    auto* content = static_cast<QVBoxLayout*>(m_resultContent->layout());
    // The first result builds the three parts with staggered entries, 0 to 2. Later results update
    // them in place, so the entry does not play again.
    if (!m_card) {
        m_card = new ResultCard(result);
        content->addWidget(new FadeSlideIn(m_card, 0));
        // The section is replaced as a whole with each new result. This box stays put inside the
        // FadeSlideIn and gives the replacement a layout to go into.
        auto* sectionBox = new QWidget;
        auto* sectionLayout = new QVBoxLayout(sectionBox);
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        m_section = makeProfitSection(result);
        sectionLayout->addWidget(m_section);
        content->addWidget(new FadeSlideIn(sectionBox, 1));
        m_badge = new ChangeBadge(result.change, result.comparedWith);
        content->addWidget(new FadeSlideIn(m_badge, 2));
    } else {
        m_card->setResult(result);
        GroupedSection* next = makeProfitSection(result);
        delete m_section->parentWidget()->layout()->replaceWidget(m_section, next);
        m_section->hide();
        m_section->deleteLater();
        m_section = next;
        m_badge->setChange(result.change, result.comparedWith);
    }
    m_shownResult = result;
}

// While loading, both the error and the list are hidden. The list is rebuilt only when the model
// differs from the one last shown; an empty model also counts as new the first time, so its hint
// text gets built.
void ExpensesScreen::showExpenses() {
    const ExpensesFlow::Block block = m_flow->expensesBlock();
    m_expensesError->setVisible(block == ExpensesFlow::Block::Error);
    m_expensesError->setText(m_flow->expensesError());
    if (m_list)
        m_list->setVisible(block == ExpensesFlow::Block::Data);
    if (block != ExpensesFlow::Block::Data || m_shownList == m_flow->expenses())
        return;
    QPointer<ExpensesScreen> self(this);
    auto* next = new ExpenseListView(m_flow->expenses(), [self](const Expense& expense) {
        if (self)
            fireAndForget(self->edit(expense), lcApp(), QStringLiteral("correcting an expense"));
    });
    if (m_list) {
        delete m_expensesBox->layout()->replaceWidget(m_list, next);
        m_list->hide();
        // The old list may be the one whose row started the current work, so it is freed from the
        // event loop and not on the spot.
        m_list->deleteLater();
    } else {
        m_expensesBox->layout()->addWidget(next);
    }
    m_list = next;
    m_shownList = m_flow->expenses();
    // Its rows come after what was made before them, but before the button drawn below them.
    chainTabs({m_body, m_add});
}

// The form can stay open for long, and the screen may be destroyed meanwhile. What is needed
// afterwards is therefore taken before the wait: the container, the period and whether this is a
// correction, the last one before the expense is moved away. After the wait, members may be
// reached only through self. The container is held by reference and has to outlive the form.
QCoro::Task<> ExpensesScreen::edit(std::optional<Expense> expense) {
    QPointer<ExpensesScreen> self(this);
    ProviderContainer& container = m_flow->container();
    const Period period = m_flow->period();
    const bool correction = expense.has_value();
    const bool saved = co_await openExpenseForm(this, container, std::move(expense));
    if (!saved)
        co_return;
    // The period the form was opened from, whatever the screen shows now.
    container.invalidate(expensesProvider(period));
    container.invalidate(reportProvider(period));
    // The reads are invalidated even if the screen is gone, since the saved expense changes them
    // anyway; only the message needs a living screen.
    if (self)
        showMessage(self,
                    correction ? QStringLiteral("Gasto corregido") : QStringLiteral("Gasto registrado"));
}

} // namespace verallo
