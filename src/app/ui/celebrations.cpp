/*
 * Shows a short-lived overlay with a popping check, and for the higher levels confetti and a
 * message banner. celebrate() finds the window, plays the cue and creates the overlay;
 * celebrationSpec() supplies the timings and contents. The overlay, the confetti and the check
 * each run a clock of their own, started by their first show event, and later shows do not restart
 * them. The overlay's clock decides the fade and the end, when it schedules its own deletion and
 * calls the completion callback.
 */
#include "app/ui/celebrations.h"

#include "app/theme/theme_changes.h"

#include "app/theme/fonts.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace verallo {

namespace {

constexpr int kCheckSize = 72;
constexpr char32_t kCelebrationIcon = 0xe091;
constexpr char32_t kCheckIcon = 0xe021;
// The overlay is fully opaque until this share of its life, then fades out linearly.
constexpr qreal kFadeFrom = 0.8;

QLabel* bannerLabel(const QString& text, const ThemeFont& font, const ThemeColor& color) {
    auto* label = new QLabel(text);
    // Plain text keeps a message that contains markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, font, color);
    return label;
}

// The warm message card of a big celebration.
class CelebrationBanner : public QWidget {
public:
    explicit CelebrationBanner(const QString& message) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, 12, 20, 12);
        row->setSpacing(8);
        row->addWidget(bannerLabel(VrIcon{kCelebrationIcon}.text(), VrIcons::font(22), AppColors::warm()));
        TextStyle style = withWeight(appTextTheme().titleMedium, 700);
        row->addWidget(bannerLabel(message, style.font, AppColors::warm()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::warmEdge(), 1));
        painter.setBrush(AppColors::warmSoft());
        // The half-pixel inset keeps the 1 px outline inside the widget, where it would otherwise
        // be cut at the edges.
        painter.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kSoftCorners));
    }
};

} // namespace

// Confetti ends before the overlay does: at the big level it is over at 2000 ms and the overlay
// starts to fade at 0.8 * 2600 = 2080 ms. A piece count of 0 means no burst is created. The last
// return covers values outside the enumerators.
CelebrationSpec celebrationSpec(CelebrationLevel level) {
    switch (level) {
    case CelebrationLevel::Small:
        return {1000, std::nullopt, 0, 0, 0, false};
    case CelebrationLevel::Medium:
        return {1500, Feedback::Cue::Success, 18, 1300, 7, false};
    case CelebrationLevel::Big:
        return {2600, Feedback::Cue::Milestone, 24, 2000, 11, true};
    }
    return celebrationSpec(CelebrationLevel::Small);
}

// --- ConfettiBurst

ConfettiBurst::ConfettiBurst(int durationMs, int pieceCount, unsigned seed, QWidget* parent)
    : QWidget(parent), m_animation(durationMs), m_pieceCount(pieceCount), m_seed(seed) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hideFromAccessibility(this);
    connect(&m_animation, &ClockAnimation::progressChanged, this, qOverload<>(&QWidget::update));
    // Turning reduced motion on during a burst ends it; the repaint then draws nothing, since
    // paintEvent() checks the same setting.
    connect(&MotionSettings::instance(), &MotionSettings::changed, this, [this](bool reduce) {
        if (!reduce)
            return;
        m_animation.stop();
        update();
    });
}

// Each piece takes its five random values in a fixed order, so adding or moving a draw changes the
// burst of every seed. The count is clamped: 30 gives 24 pieces, a negative count gives none.
std::vector<ConfettiPiece> ConfettiBurst::generate(int pieceCount, unsigned seed) {
    const QColor colours[] = {AppColors::accent(), AppColors::accent2(), QColor(0xF0, 0xA8, 0x78),
                              AppColors::accent(), AppColors::warmFill()};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::bernoulli_distribution coin(0.5);
    std::vector<ConfettiPiece> pieces;
    const int count = std::clamp(pieceCount, 0, kMaxPieces);
    pieces.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double u1 = unit(random);
        const double u2 = unit(random);
        const double u3 = unit(random);
        const double u4 = unit(random);
        const bool disc = coin(random);
        // With y growing downwards, -pi/2 points up and the spread covers 99 degrees to either
        // side, from -189 to 9. Speeds run from 160 to 380, sizes from 6 to 11 and spins from -6
        // to 6 radians over the whole burst.
        pieces.push_back({(u1 - 0.5) * std::numbers::pi * 1.1 - std::numbers::pi / 2, 160 + 220 * u2,
                          6 + 5 * u3, (u4 - 0.5) * 12, colours[i % 5], disc});
    }
    return pieces;
}

// Straight flight plus a downward pull growing with the square of time. A piece shot straight up
// at 300 peaks about 54 px above its start near t = 0.27, passes the start again near t = 0.55 and
// then falls below it.
QPointF ConfettiBurst::centreAt(const ConfettiPiece& piece, qreal t, const QSizeF& box) {
    const qreal h = 1.3 * t;
    return {box.width() / 2 + std::cos(piece.angle) * piece.speed * h,
            0.42 * box.height() + std::sin(piece.angle) * piece.speed * h + 420 * h * h};
}

qreal ConfettiBurst::opacityAt(qreal t) {
    // Full until t = 0.6, half at 0.8, gone at 1.
    return 1 - std::clamp((t - 0.6) / 0.4, 0.0, 1.0);
}

void ConfettiBurst::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Marked as started even under reduced motion, so turning that setting off later does not set
    // off a stale burst at the next show.
    m_started = true;
    if (reduceMotion())
        return;
    // Generated at the first show rather than in the constructor, so the pieces take the theme
    // colours of that moment.
    m_pieces = generate(m_pieceCount, m_seed);
    m_animation.start();
}

void ConfettiBurst::paintEvent(QPaintEvent*) {
    if (m_pieces.empty() || reduceMotion())
        return;
    const qreal t = m_animation.progress();
    const qreal opacity = opacityAt(t);
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(opacity);
    for (const ConfettiPiece& piece : m_pieces) {
        // Save and restore keep one piece's move and rotation from adding to the next; the opacity
        // set above the loop holds for all of them.
        painter.save();
        painter.translate(centreAt(piece, t, size()));
        painter.rotate(qRadiansToDegrees(piece.spin * t));
        painter.setBrush(piece.color);
        if (piece.disc)
            painter.drawEllipse(QPointF(), piece.size / 2, piece.size / 2);
        else
            painter.drawRoundedRect(
                QRectF(-piece.size / 2, -0.55 * piece.size / 2, piece.size, 0.55 * piece.size), 2, 2);
        painter.restore();
    }
}

// --- SuccessCheckPop

SuccessCheckPop::SuccessCheckPop(int size, QWidget* parent)
    : QWidget(parent), m_size(size), m_animation(motionDur(kPopMs)) {
    installKitAccessibility();
    // Room around the circle for the overshoot, which a widget could not paint beyond its own box.
    setFixedSize(size + 2 * overshootRoom(), size + 2 * overshootRoom());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_animation, &ClockAnimation::progressChanged, this, qOverload<>(&QWidget::update));
    // The check is moved to its final state instead of being stopped partway, so it stays drawn
    // after the motion is cut short.
    connect(&MotionSettings::instance(), &MotionSettings::changed, this, [this](bool reduce) {
        if (reduce && m_animation.isRunning())
            m_animation.setCurrentTime(m_animation.duration());
    });
}

int SuccessCheckPop::overshootRoom() const {
    // Half the growth falls on each side: 72 * 0.3 / 2 = 10.8, rounded up to 11, which makes the
    // widget 94 px square.
    return int(std::ceil(m_size * (kMaxScale - 1) / 2));
}

// The ends are returned exactly because the formula still gives slightly more than 1 at t = 1. In
// between it first reaches 1 at t = 0.1 and is at 1.25 at t = 0.2, then swings ever closer around
// 1. The cap has to match the room overshootRoom() reserves.
qreal SuccessCheckPop::scaleAt(qreal t) {
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // Elastic out with a period of 0.4.
    constexpr qreal period = 0.4;
    const qreal value =
        std::pow(2.0, -10 * t) * std::sin((t - period / 4) * 2 * std::numbers::pi / period) + 1;
    return std::min(value, kMaxScale);
}

void SuccessCheckPop::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_animation.start();
}

void SuccessCheckPop::paintEvent(QPaintEvent*) {
    const qreal s = scale();
    if (s <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the check grow from its middle instead of
    // from the top left corner.
    painter.translate(centre);
    painter.scale(s, s);
    painter.translate(-centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::accent2());
    const QRectF circle(QPointF(overshootRoom(), overshootRoom()), QSizeF(m_size, m_size));
    painter.drawEllipse(circle);
    QFont icon = VrIcons::font(1);
    // The glyph follows the circle's size: 72 * 0.6 = 43.2, set as 43 px.
    icon.setPixelSize(qRound(m_size * 0.6));
    painter.setFont(icon);
    painter.setPen(AppColors::onAccent2());
    painter.drawText(circle, Qt::AlignCenter, VrIcon{kCheckIcon}.text());
}

// --- Celebration

Celebration::Celebration(QWidget* host, CelebrationLevel level, const QString& message,
                         std::function<void()> done)
    : QWidget(host), m_host(host), m_level(level), m_message(message), m_done(std::move(done)),
      m_life(celebrationSpec(level).lifeMs) {
    installKitAccessibility();
    const CelebrationSpec spec = celebrationSpec(level);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (spec.confettiPieces > 0)
        m_confetti = new ConfettiBurst(spec.confettiMs, spec.confettiPieces, spec.confettiSeed, this);
    m_centre = new QWidget(this);
    m_centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(m_centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_check = new SuccessCheckPop(kCheckSize);
    // The gap to the banner is measured from the circle, not from the room kept for its overshoot.
    column->setSpacing(16 - m_check->overshootRoom());
    // Adding the check to the layout also gives it m_centre as parent. With 11 px of overshoot
    // room the spacing is 5, which leaves 16 px between circle and banner.
    column->addWidget(m_check, 0, Qt::AlignHCenter);
    if (spec.banner) {
        m_banner = new CelebrationBanner(message);
        m_banner->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(m_banner, 0, Qt::AlignHCenter);
    }
    connect(&m_life, &ClockAnimation::progressChanged, this, &Celebration::setLifeProgress);
    // deleteLater() waits for the event loop, so the object and its callback are still alive when
    // m_done runs. This is the one place that calls it: an overlay destroyed earlier along with
    // its host does not report completion.
    connect(&m_life, &ClockAnimation::finished, this, [this] {
        hide();
        deleteLater();
        if (m_done)
            m_done();
    });
    // A child widget does not follow its parent's size by itself, so the host's resize events are
    // watched.
    if (host)
        host->installEventFilter(this);
    place();
}

qreal Celebration::opacityAt(qreal lifeProgress) {
    if (lifeProgress <= kFadeFrom)
        return 1;
    // Scales the last fifth of the life to 1 down to 0: a progress of 0.9 gives 0.5. The lower
    // bound catches rounding at the very end.
    return std::max(0.0, (1 - lifeProgress) / (1 - kFadeFrom));
}

QString Celebration::accessibleNodeLabel() const {
    // Below the big level there is no banner, so the message is not shown and a fixed word is
    // spoken instead.
    return m_level == CelebrationLevel::Big ? m_message : QStringLiteral("Listo");
}

void Celebration::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_life.start();
    // Sent on the first show alone, so hiding and showing the overlay again does not repeat the
    // announcement.
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

void Celebration::setLifeProgress(qreal progress) {
    const qreal opacity = opacityAt(progress);
    // Rendering through an effect costs an offscreen pass: only while fading.
    if (opacity >= 1) {
        // Passing null deletes the installed effect, so a pointer to it must not be kept across
        // calls.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        // The widget takes ownership of the effect; later steps of the fade find it again through
        // graphicsEffect() and just change its opacity.
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// The overlay has no layout of its own, so its parts are placed by hand. The centre block takes
// its preferred size: 300 px wide in an 800 px host, it starts at x = 250.
void Celebration::place() {
    if (m_host)
        setGeometry(m_host->rect());
    if (m_confetti)
        m_confetti->setGeometry(rect());
    const QSize centre = m_centre->sizeHint();
    m_centre->setGeometry(
        QRect(QPoint((width() - centre.width()) / 2, (height() - centre.height()) / 2), centre));
}

bool Celebration::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    // The host's events are observed and passed on, so its own resize handling still runs.
    return QWidget::eventFilter(watched, event);
}

// The window is looked up before the cue plays, so a call without a context stays silent. The
// small level has no cue and matches neither branch. raise() puts the overlay above the window's
// other children. The returned overlay belongs to the window and deletes itself, so a caller that
// keeps it needs a guarded pointer such as QPointer.
Celebration* celebrate(QWidget* context, CelebrationLevel level, const std::optional<QString>& message) {
    QWidget* root = context ? context->window() : nullptr;
    if (!root)
        return nullptr;
    const CelebrationSpec spec = celebrationSpec(level);
    if (spec.cue == Feedback::Cue::Success)
        Feedback::success();
    else if (spec.cue == Feedback::Cue::Milestone)
        Feedback::milestone();
    auto* overlay = new Celebration(root, level, message.value_or(QStringLiteral("Listo, anotado")));
    overlay->show();
    overlay->raise();
    return overlay;
}

} // namespace verallo
