/*
 * Builds a card that explains a screen and a row with a help button, and shows one, the other or
 * neither according to the state. The stored choice and the user's clicks both end in setState,
 * which swaps the two and opens or closes the box around them. A click also marks the choice as
 * made, so that a stored value arriving later is ignored, and reports it through the callback.
 */
#include "app/ui/screen_intro.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/icon_button.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The elevated card, tinted with the accent, with 16 px of room below it.
class IntroCard : public QWidget {
public:
    // Painting leaves this strip empty and the layout adds it to the bottom margin (8 + 16 = 24),
    // so the content stays inside the painted card.
    static constexpr int kBelow = 16;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -kBelow);
        const QPainterPath shape = roundedPath(box, {12, 12, 12, 12});
        // Painted from the bottom up: shadow, card colour, then a thin accent tint, which the card
        // colour would cover if it came later.
        paintShadows(painter, box, {12, 12, 12, 12},
                     {BoxShadow{withOpacity(Qt::black, themeIsDark() ? 0.4 : 0.12), QPointF(0, 1), 3, 0}});
        painter.fillPath(shape, AppColors::card());
        painter.fillPath(shape, withOpacity(AppColors::accent(), 0.08));
    }
};

// A 36 px disc with the icon drawn as text in the icon font. Colours are read at each paint, so a
// repaint is enough to pick up new ones.
class IconDisc : public QWidget {
public:
    explicit IconDisc(VrIcon icon) : m_icon(icon) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::accent(), 0.15));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(AppColors::accent());
        painter.setFont(VrIcons::font(20));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
    }

private:
    VrIcon m_icon;
};

// The button is returned without a parent; adding it to the card's layout hands its ownership to
// the card.
QPushButton* textButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ScreenIntro::ScreenIntro(QString id, VrIcon icon, QString title, QString text,
                         std::optional<QString> helpTopic, QWidget* parent)
    : QWidget(parent), m_id(std::move(id)), m_helpTopic(std::move(helpTopic)) {
    const auto theme = appTextTheme();

    m_card = new IntroCard;
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 8 + IntroCard::kBelow);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(new IconDisc(icon), 0, Qt::AlignVCenter);
    top->addSpacing(12);
    top->addWidget(new TextBlock(std::move(title), theme.titleMedium), 1, Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(10);
    column->addWidget(new TextBlock(QStringLiteral("Para qué sirve"), theme.labelMedium));
    column->addSpacing(4);
    column->addWidget(new TextBlock(std::move(text), theme.bodyMedium));
    column->addSpacing(4);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(0);
    // Without a topic m_steps stays null and the handler that dereferences m_helpTopic is never
    // connected.
    if (m_helpTopic) {
        m_steps = textButton(QStringLiteral("Ver paso a paso"));
        connect(m_steps, &QPushButton::clicked, this, [this] { emit helpTopicRequested(*m_helpTopic); });
        actions->addWidget(m_steps);
    }
    // The stretch keeps the dismiss button at the far end, with or without the steps button.
    actions->addStretch(1);
    m_dismiss = textButton(QStringLiteral("Entendido"));
    connect(m_dismiss, &QPushButton::clicked, this, [this] { setHidden(true); });
    actions->addWidget(m_dismiss);
    column->addLayout(actions);

    m_hiddenRow = new QWidget;
    auto* row = new QHBoxLayout(m_hiddenRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_showAgain = new IconButton(VrIcons::help, 20, QStringLiteral("Para qué sirve esta pantalla"));
    m_showAgain->setFixedSize(40, 40);
    connect(m_showAgain, &QToolButton::clicked, this, [this] { setHidden(false); });
    row->addWidget(m_showAgain);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_card);
    stack->addWidget(m_hiddenRow);
    // A child hidden explicitly stays hidden when its parent is shown, so neither part appears
    // until setState picks one.
    m_card->hide();
    m_hiddenRow->hide();

    m_box = new AnimatedSize(content, kResizeMs);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_box);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ScreenIntro::setStoredHidden(bool hidden) {
    // This goes to setState and not to setHidden, so a stored value is neither reported back as a
    // new choice nor taken for one of the user's.
    if (!m_chosen)
        setState(hidden ? State::Hidden : State::Shown);
}

void ScreenIntro::setOnChoice(std::function<void(const QString&, bool)> onChoice) {
    m_onChoice = std::move(onChoice);
}

void ScreenIntro::setHidden(bool hidden) {
    // Marked first and never cleared: from here on setStoredHidden has no effect on this object.
    m_chosen = true;
    setState(hidden ? State::Hidden : State::Shown);
    // A choice made before a callback is set is shown but told to nobody.
    if (m_onChoice)
        m_onChoice(m_id, hidden);
}

void ScreenIntro::setState(State state) {
    m_state = state;
    m_card->setVisible(state == State::Shown);
    m_hiddenRow->setVisible(state == State::Hidden);
    // The box is open in the Hidden state too, because the help button still needs its room; only
    // Unknown closes it.
    m_box->setOpen(state != State::Unknown, isVisible());
}

} // namespace verallo
