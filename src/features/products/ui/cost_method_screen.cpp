/*
 * Lets an admin pick how the cost is calculated, with one card per option; anybody else gets a
 * placeholder with a lock. A tap on a card runs the screen's choose, which awaits the flow; the
 * flow's changed signal then leads to refresh, which marks the cards again. The cards decide
 * nothing themselves: which one is current and whether it reacts comes from the flow each time.
 * The body is rebuilt only when the answer to whether the user is an admin changes.
 */
#include "features/products/ui/cost_method_screen.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/empty_state.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "features/payments/ui/show_outcome.h"
#include "features/products/data/products_log.h"
#include "features/products/ui/cost_method_flow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr VrIcon kLock{0xe897};
constexpr VrIcon kSelected{0xe837};
constexpr VrIcon kUnselected{0xe836};

// One method as a card: the mark, the title and its explanation, and "Elegido" on the current one. Tapped,
// or Space or Enter with the focus on it, it chooses its method.
class OptionCard : public QWidget {
public:
    // Builds the parts without marking anything. The card's state is right only after show has
    // been called, which refresh does right after building the cards.
    OptionCard(const CostMethodOption& option, std::function<void()> onChoose)
        : m_onChoose(std::move(onChoose)) {
        setObjectName(QStringLiteral("costMethod_") + option.method);
        setAccessibleName(option.title);
        setFocusPolicy(Qt::StrongFocus);
        const AppTextTheme text = appTextTheme();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        m_mark = new TextBlock(QString(), TextStyle{VrIcons::font(24), AppColors::secondaryLabel()});
        row->addWidget(m_mark, 0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout;
        words->setSpacing(4);
        words->addWidget(new TextBlock(option.title, withWeight(text.bodyLarge, 600)));
        words->addWidget(new TextBlock(option.explanation, withSecondaryColor(text.bodySmall)));
        row->addLayout(words, 1);
        TextStyle chosen = withWeight(text.bodySmall, 600);
        chosen.color = AppColors::accent();
        m_chosen = new TextBlock(QStringLiteral("Elegido"), chosen);
        row->addWidget(m_chosen, 0, Qt::AlignVCenter);
    }

    // Sets the card's state from outside; a tap never changes it directly. The name hides
    // QWidget's show without arguments for calls on an OptionCard.
    void show(bool current, bool enabled) {
        m_current = current;
        m_enabled = enabled;
        m_mark->setText((current ? kSelected : kUnselected).text());
        m_mark->setStyle(
            TextStyle{VrIcons::font(24), current ? AppColors::accent() : AppColors::secondaryLabel()});
        m_chosen->setVisible(current);
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The border depends on the current flag and is painted by hand, so a repaint has to be
        // asked for.
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pulled in by 1 pixel because a 2 pixel pen is centred on the edge; otherwise its outer
        // half would be cut off.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setBrush(QColor(AppColors::card()));
        // Being current wins over having the focus, so the current card looks the same with and
        // without it.
        if (m_current)
            painter.setPen(QPen(QColor(AppColors::accent()), 2));
        else if (hasFocus())
            painter.setPen(QPen(QColor(AppColors::separator()), 2));
        else
            painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, 16, 16);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the card, so a press can be called off by dragging away
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            tap();
            return;
        }
        // Other keys go on to the base class, which leaves them to the parent widgets.
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        // The focus shows only in the border that paintEvent draws, hence the repaint here and on
        // losing it.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    // Mouse and keyboard both end here, so a card that is current or waits for a save ignores
    // either one.
    void tap() {
        if (m_enabled && m_onChoose)
            m_onChoose();
    }

    std::function<void()> m_onChoose;
    TextBlock* m_mark;
    TextBlock* m_chosen;
    bool m_current = false;
    bool m_enabled = true;
};

} // namespace

// The flow is a child of the page and is destroyed with it, even if a save is still under way.
CostMethodScreen::CostMethodScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Cómo se calcula tu costo")}, parent),
      m_flow(new CostMethodFlow(container, this)) {
    setObjectName(QStringLiteral("costMethodScreen"));
    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    addBody(m_bodyHolder);
    connect(m_flow, &CostMethodFlow::changed, this, [this] { refresh(); });
    refresh();
}

void CostMethodScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened from the hub's search, the page takes the keys: the search that had them lies under it, and Tab
    // and Enter went on in the side bar instead.
    QWidget* focused = window()->focusWidget();
    // If the focus is already inside the page it stays where it is, so showing the page again does
    // not move it.
    if (!focused || !isAncestorOf(focused))
        focusFirstIn(this);
}

// Leaves without a message when the method is already the current one or a save is running.
QCoro::Task<> CostMethodScreen::choose(QString method) {
    if (!m_flow->canChoose(method))
        co_return;
    QPointer<CostMethodScreen> self(this);
    const WriteOutcome outcome = co_await m_flow->choose(method);
    // The page can be closed while the save is awaited, and then there is nowhere to show the
    // outcome. An ignored choice changed nothing and is passed over silently.
    if (self && outcome.kind != WriteOutcome::Kind::Ignored)
        showOutcome(self, outcome);
}

// Runs in two steps: first the body, if the admin answer has changed, then the marks of whatever
// cards exist. For a non-admin the card list is empty and the second step does nothing.
void CostMethodScreen::refresh() {
    const bool admin = m_flow->isAdmin();
    if (int(admin) != m_shownAdmin) {
        m_shownAdmin = int(admin);
        if (m_body) {
            // Hidden now and deleted from the event loop, so a card whose handler is still running
            // is not destroyed under it.
            m_body->hide();
            m_body->deleteLater();
        }
        // The cards belong to the old body; keeping their pointers would let the loop below reach
        // deleted widgets.
        m_cards.clear();
        m_placeholder = nullptr;
        if (!admin) {
            m_placeholder =
                new EmptyState(kLock, QStringLiteral("Solo el administrador puede cambiar esto."));
            m_body = m_placeholder;
        } else {
            const AppTextTheme text = appTextTheme();
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->viewport()->setAutoFillBackground(false);
            auto* page = new QWidget;
            page->setAutoFillBackground(false);
            auto* centring = new QHBoxLayout(page);
            centring->setContentsMargins(16, 16, 16, 24);
            auto* content = new QWidget;
            content->setMaximumWidth(kColumnWidth);
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(
                new TextBlock(QStringLiteral("Cuando compras el mismo producto a precios distintos, la "
                                             "app necesita saber cuál es tu costo para calcular tu "
                                             "ganancia."),
                              withSecondaryColor(text.bodyMedium)));
            column->addSpacing(12);
            for (const CostMethodOption& option : costMethodOptions()) {
                // The method is copied into the handler, since the card outlives this loop. A tap
                // cannot wait for a coroutine, so choose is started and left to run.
                auto* optionCard = new OptionCard(option, [this, method = option.method] {
                    fireAndForget(choose(method), lcProducts(), QStringLiteral("choosing the cost method"));
                });
                m_cards.append(optionCard);
                column->addWidget(optionCard);
                column->addSpacing(8);
            }
            column->addWidget(new TextBlock(QStringLiteral("Las ventas que ya hiciste no cambian."),
                                            withSecondaryColor(text.bodySmall)));
            column->addStretch();
            centring->addWidget(content, 1, Qt::AlignHCenter | Qt::AlignTop);
            scroll->setWidget(page);
            m_body = scroll;
        }
        m_bodyHolder->addWidget(m_body);
    }
    const QString current = m_flow->method();
    // Cards were appended in the order of costMethodOptions, so the same index gives a card's
    // method. With "average" in use and nothing being saved, the first card is marked but
    // disabled, and the second is unmarked and can be chosen. During a save both are disabled.
    for (int i = 0; i < m_cards.size(); ++i) {
        const QString method = costMethodOptions()[i].method;
        static_cast<OptionCard*>(m_cards[i])->show(method == current, m_flow->canChoose(method));
    }
}

} // namespace verallo
