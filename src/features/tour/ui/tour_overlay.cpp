/*
 * Dims the window around the current step's control and leads the user through the steps with a
 * card of buttons. A button press goes to go(), a coroutine that asks m_resolve for a step's
 * rectangle, moving on past steps without one, and hands the result to showStep(), which fills and
 * places the card. m_busy is set during that search so that a second press cannot start another.
 * Once a step is shown, event filters keep the picture in place: those on the control and its
 * ancestors lead to refollow(), the one on the window to cover(). Leaving the tour, by button, Esc
 * or running out of steps, goes through skip() to m_finish.
 */
#include "features/tour/ui/tour_overlay.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/focus_stops.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "app/ui/tour_target.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QAccessibleEvent>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kPadding = 20;
// The scrim before a step is shown, around the hole while one is, and the hole's outline.
constexpr int kWaitingScrimAlpha = 128;
constexpr int kScrimAlpha = 153;
constexpr int kOutlineAlpha = 204;

QPushButton* textButton(const QString& label, const char* name) {
    auto* button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setProperty("variant", QStringLiteral("text"));
    button->setAccessibleName(label);
    return button;
}

} // namespace

TourCard::TourCard(QWidget* parent) : DialogCard(parent) {
    setObjectName(QStringLiteral("tourCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(kPadding, kPadding, kPadding, 8);
    column->setSpacing(8);
    const AppTextTheme text = appTextTheme();
    m_counter = new TextBlock(QString(), withSecondaryColor(text.labelMedium));
    m_counter->setObjectName(QStringLiteral("tourCounter"));
    // The card's own label says where the step stands.
    hideFromAccessibility(m_counter);
    m_title = new TextBlock(QString(), text.titleLarge);
    m_title->setObjectName(QStringLiteral("tourTitle"));
    m_text = new TextBlock(QString(), text.bodyLarge);
    m_text->setObjectName(QStringLiteral("tourBody"));
    column->addWidget(m_counter);
    column->addWidget(m_title);
    column->addWidget(m_text);
    m_scroll = verticalScroll(m_body);
    makeTransparent(m_scroll);
    m_body->setAutoFillBackground(false);
    // The text takes the spare height and scrolls when the card is cut short; the buttons sit
    // outside the scroll area and stay in view.
    layout->addWidget(m_scroll, 1);

    m_buttons = new QWidget;
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(kPadding - 8, 4, kPadding, kPadding - 4);
    row->setSpacing(8);
    m_skip = textButton(QStringLiteral("Saltar"), "tourSkip");
    m_back = textButton(QString::fromUtf8("Atrás"), "tourBack");
    m_next = new KeyButton({.label = QStringLiteral("Siguiente")});
    m_next->setObjectName(QStringLiteral("tourNext"));
    row->addStretch(1);
    row->addWidget(m_skip);
    row->addWidget(m_back);
    row->addWidget(m_next);
    layout->addWidget(m_buttons);
    setTabOrder(m_skip, m_back);
    setTabOrder(m_back, m_next);
}

void TourCard::setStep(const TourStep& step, int position, int total, bool first, bool last) {
    const QString counter = QString::number(position) + QStringLiteral(" de ") + QString::number(total);
    m_counter->setText(counter);
    m_title->setText(step.title);
    m_text->setText(step.body);
    m_back->setVisible(!first);
    const QString next = last ? QStringLiteral("Listo") : QStringLiteral("Siguiente");
    m_next->setLabel(next);
    m_next->setAccessibleName(next);
    // Reads, for example, "Paso 3 de 13. " followed by the title and the explanation. The alert
    // below makes a screen reader speak it even when the focus stays on the same button from one
    // step to the next.
    m_label = QStringLiteral("Paso ") + counter + QStringLiteral(". ") + step.title + QStringLiteral(". ") +
              step.body;
    setAccessibleName(m_label);
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

QString TourCard::counterText() const {
    return m_counter->text();
}

QString TourCard::titleText() const {
    return m_title->text();
}

QString TourCard::bodyText() const {
    return m_text->text();
}

// Mirrors the layout built in the constructor: the column's margins, the three text blocks with
// the gaps between them, and the button row. At a width of 420 the text wraps at 380, the width
// less 20 on each side. A block added to the column has to be added here too, or the card comes
// out too short and scrolls.
int TourCard::heightFor(int width) const {
    const QMargins inset = m_body->layout()->contentsMargins();
    const int inner = width - inset.left() - inset.right();
    int body = inset.top() + inset.bottom();
    const int spacing = static_cast<QVBoxLayout*>(m_body->layout())->spacing();
    for (const TextBlock* block : {m_counter, m_title, m_text})
        body += block->heightForWidth(inner) + spacing;
    // The loop adds a gap after each block, and the last one has nothing below it.
    return body - spacing + m_buttons->sizeHint().height();
}

TourOverlay::TourOverlay(QWidget* window, QList<TourStep> steps, Resolve resolve,
                         std::function<void()> finish)
    : QWidget(window), m_steps(std::move(steps)), m_resolve(std::move(resolve)), m_finish(std::move(finish)) {
    setObjectName(QStringLiteral("tourOverlay"));
    setAccessibleName(QStringLiteral("Recorrido guiado"));
    setFocusPolicy(Qt::StrongFocus);
    m_card = new TourCard(this);
    m_card->hide();
    connect(m_card->skipButton(), &QPushButton::clicked, this, [this] { skip(); });
    connect(m_card->backButton(), &QPushButton::clicked, this, [this] { back(); });
    m_card->nextButton()->setOnPressed([this] { next(); });
    window->installEventFilter(this);
    // A page the tour opens may take the keys as it shows (a search field): they come back to the card.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus in another top-level window is left alone. The call is queued so that the focus
        // change under way finishes before the focus is moved again.
        if (now && now->window() == this->window() && !isAncestorOf(now))
            QMetaObject::invokeMethod(
                this, [this] { keepTheKeys(); }, Qt::QueuedConnection);
    });
    cover();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

// Looks up the focus afresh, because by the time the queued call runs it may already be back
// inside the overlay.
void TourOverlay::keepTheKeys() {
    QWidget* focused = QApplication::focusWidget();
    if (holdsWidget(this, focused))
        return;
    if (m_card->isVisible())
        m_card->nextButton()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

TourOverlay::~TourOverlay() {
    // A step still being looked for must not come back to a half-destroyed overlay.
    m_alive.end();
}

void TourOverlay::start() {
    fireAndForget(go(0, +1), lcApp(), QStringLiteral("showing the first tour step"));
}

QRect TourOverlay::holeRect() const {
    if (m_target.isEmpty())
        return {};
    return m_target.adjusted(-kHolePadding, -kHolePadding, kHolePadding, kHolePadding);
}

void TourOverlay::next() {
    if (m_busy)
        return;
    // On the last step the button reads "Listo" and ends the tour.
    if (m_index >= int(m_steps.size()) - 1) {
        skip();
        return;
    }
    fireAndForget(go(m_index + 1, +1), lcApp(), QStringLiteral("moving the tour on"));
}

void TourOverlay::back() {
    if (m_busy)
        return;
    // From the first step this asks for index -1: the loop in go() does not run and the step stays
    // as it is.
    fireAndForget(go(m_index - 1, -1), lcApp(), QStringLiteral("moving the tour back"));
}

void TourOverlay::skip() {
    // The copy keeps the function alive while it runs, since it takes the overlay away and
    // m_finish could go with it.
    const auto finish = m_finish;
    if (finish)
        finish();
}

// Tries steps from `index` onwards in `direction` (+1 or -1) until one has its control on screen.
// Going forward from index 4, if step 5 is not found, step 6 is tried next. Running off the end
// finishes the tour, and so does running off the front when no step was ever shown.
QCoro::Task<> TourOverlay::go(int index, int direction) {
    if (m_busy)
        co_return;
    m_busy = true;
    // The watch and the copies of the resolver and the steps live in the coroutine's own frame.
    // The overlay may be destroyed during the wait, and the resolver, which receives a reference
    // to a step, must not depend on its members.
    const AliveToken::Watch alive = m_alive.watch();
    const bool shownBefore = m_index >= 0;
    const Resolve resolve = m_resolve;
    const QList<TourStep> steps = m_steps;
    while (index >= 0 && index < int(steps.size())) {
        const std::optional<QRect> found = co_await resolve(steps[index]);
        // Has to come before any member is used after the wait: once the token has expired, even
        // m_busy is gone.
        if (alive.expired())
            co_return;
        if (found) {
            showStep(index, *found);
            m_busy = false;
            co_return;
        }
        index += direction;
    }
    // Cleared before skip(), after which the overlay may no longer exist.
    m_busy = false;
    // Running off the front while going back leaves the step shown where it is.
    if (direction > 0 || !shownBefore)
        skip();
}

// Stores the index and the rectangle first, because placeCard() and painting read them, and sets
// the card's text before placing it, because its height depends on that text.
void TourOverlay::showStep(int index, const QRect& target) {
    const bool moved = m_index != index || m_target != target;
    m_index = index;
    m_target = target;
    const auto& step = m_steps[index];
    follow(TourTarget::target(step.id));
    m_card->setStep(step, index + 1, int(m_steps.size()), index == 0, index == int(m_steps.size()) - 1);
    placeCard();
    m_card->show();
    // The focus stays on the button just used, so it can be pressed repeatedly. It moves to the
    // next button when it was outside the card or its button is now hidden, as "Atrás" is on the
    // first step. A null focus widget fails the first test, so the second never dereferences it.
    if (!m_card->isAncestorOf(focusWidget()) || !focusWidget()->isVisible())
        m_card->nextButton()->setFocus(Qt::OtherFocusReason);
    if (moved)
        update();
}

void TourOverlay::placeCard() {
    if (m_index < 0 || m_target.isEmpty())
        return;
    const QRect hole = holeRect();
    // In a window 1000 wide the card is 420 wide and starts at 290; in one 400 wide it shrinks to
    // 360, with 20 free on each side.
    const int width = std::min(TourCard::kMaxWidth, std::max(0, this->width() - 2 * kCardInset));
    const int left = (this->width() - width) / 2;
    const int wanted = m_card->heightFor(width);
    // A control in the upper half gets the card below it, otherwise above, which is the side with
    // more room.
    if (m_target.center().y() < height() / 2) {
        // QRect::bottom() is the last row inside, hence the 1: a control on rows 100 to 149 has a
        // hole down to row 155, and the card starts at 170.
        const int top = hole.bottom() + 1 + kCardGap;
        const int room = std::max(kCardMinHeight, height() - top - 12);
        m_card->setGeometry(left, top, width, std::min(wanted, room));
    } else {
        const int bottom = hole.top() - kCardGap;
        const int room = std::max(kCardMinHeight, bottom - 12);
        // The card hangs from its lower edge here. With the hole starting at row 594 the edge is
        // at 580, and a card 250 high starts at 330.
        const int cardHeight = std::min(wanted, room);
        m_card->setGeometry(left, bottom - cardHeight, width, cardHeight);
    }
}

void TourOverlay::cover() {
    if (QWidget* window = parentWidget())
        setGeometry(window->rect());
    // Returns at once while no step is shown, as in the call from the constructor.
    placeCard();
}

void TourOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect hole = holeRect();
    if (m_index < 0 || hole.isEmpty()) {
        painter.fillRect(rect(), QColor(0, 0, 0, kWaitingScrimAlpha));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath holePath;
    holePath.addRoundedRect(QRectF(hole), kHoleRadius, kHoleRadius);
    QPainterPath scrim;
    // The hole lies inside both the rectangle and the rounded path, so it is counted twice and
    // stays unpainted.
    scrim.setFillRule(Qt::OddEvenFill);
    scrim.addRect(QRectF(rect()));
    scrim.addPath(holePath);
    painter.fillPath(scrim, QColor(0, 0, 0, kScrimAlpha));
    painter.setPen(QPen(QColor(255, 255, 255, kOutlineAlpha), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(holePath);
}

void TourOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        skip();
        return;
    }
    // Nothing behind the overlay takes keys while the tour is up.
    event->accept();
}

void TourOverlay::mousePressEvent(QMouseEvent* event) {
    // An accepted mouse event is not passed on to the parent, here the window being covered.
    event->accept();
}

void TourOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TourOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

// Drops the filters of the previous step before watching the new control, so that a page left
// behind no longer moves the hole. The watched widgets are held as QPointer because such a page
// may have been destroyed meanwhile. With a null control nothing is watched and the hole stays
// where it was found.
void TourOverlay::follow(QWidget* control) {
    for (const QPointer<QWidget>& watched : std::as_const(m_watched))
        if (watched)
            watched->removeEventFilter(this);
    m_watched.clear();
    m_followed = control;
    // A page still settling (a card above the control growing in, a list filling) moves the control after it
    // was found: the hole goes with it.
    for (QWidget* at = control; at && at != parentWidget(); at = at->parentWidget()) {
        at->installEventFilter(this);
        m_watched << at;
    }
}

void TourOverlay::refollow() {
    // A control that is gone, hidden or in another window has no useful position, so the last
    // rectangle is kept.
    if (!m_followed || m_index < 0 || !m_followed->isVisible() || m_followed->window() != window())
        return;
    // In window coordinates, like the rectangle the resolver gives, so the two can be compared.
    const QRect now(m_followed->mapTo(m_followed->window(), QPoint()), m_followed->size());
    if (now == m_target)
        return;
    m_target = now;
    placeCard();
    update();
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        refollow();
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            cover();
        // Whatever the window gains later (a page, a dialog) stays below the tour.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    // The filter only observes: the watched widgets still receive their events.
    return QWidget::eventFilter(watched, event);
}

// Returns true on each path, which tells Qt that Tab has been dealt with and keeps the focus from
// moving to a control behind the overlay. Hidden buttons are left out of the ring.
bool TourOverlay::focusNextPrevChild(bool next) {
    QList<QWidget*> ring;
    for (QWidget* button :
         {static_cast<QWidget*>(m_card->skipButton()), static_cast<QWidget*>(m_card->backButton()),
          static_cast<QWidget*>(m_card->nextButton())})
        if (button->isVisible())
            ring << button;
    if (ring.isEmpty())
        return true;
    const qsizetype at = ring.indexOf(focusWidget());
    const qsizetype count = ring.size();
    // Adding count - 1 steps back without going negative. With three buttons, Tab from the last
    // gives (2 + 1) % 3 = 0 and Shift+Tab from the first gives (0 + 2) % 3 = 2. When no button has
    // the focus, Tab starts at the first and Shift+Tab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    ring[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace verallo
