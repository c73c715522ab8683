#include "features/onboarding/ui/tutorial_screen.h"

#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/shell/tab_fade.h"
#include "app/state/provider_watcher.h"
#include "app/theme/theme.h"
#include "app/ui/form_page.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace verallo {

namespace {

constexpr int kDotsMs = 160;
constexpr int kColumnWidth = 520;

// The slide's icon, large, on a rounded square tinted with the accent colour.
class SlideIcon : public QWidget {
public:
    explicit SlideIcon(char32_t icon) : m_icon(icon) { setFixedSize(112, 112); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::accent(), 0.14));
        painter.drawRoundedRect(QRectF(rect()), 32, 32);
        painter.setPen(AppColors::accent());
        painter.setFont(VrIcons::font(56));
        painter.drawText(rect(), Qt::AlignCenter, vrIconText(m_icon));
    }

private:
    char32_t m_icon;
};

QWidget* slidePage(const TutorialSlide& slide) {
    auto* form = new FormColumn;
    QVBoxLayout* column = form->column();
    column->addStretch(1);
    column->addWidget(new SlideIcon(slide.icon), 0, Qt::AlignHCenter);
    column->addSpacing(28);
    auto* title =
        new TextBlock(slide.title, soraStyle(appTextTheme().headlineMedium, 26, -0.6), 0, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("slideTitle"));
    title->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(title);
    column->addSpacing(12);
    column->addWidget(
        new TextBlock(slide.body, withSecondaryColor(appTextTheme().bodyLarge), 0, Qt::AlignHCenter));
    column->addStretch(1);
    return form;
}

} // namespace

// One dot per slide; the current one a wide pill in the accent colour. Screen readers hear "Paso N de M".
class TutorialDots : public QWidget {
public:
    TutorialDots() {
        setFixedHeight(24);
        m_move.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_position = value.toReal();
            update();
        });
    }

    void show(int current, int count) {
        setAccessibleName(QStringLiteral("Paso %1 de %2").arg(current + 1).arg(count));
        const bool countChanged = count != m_count;
        m_count = count;
        if (current == m_current && !countChanged)
            return;
        m_current = current;
        m_move.stop();
        const int ms = motionDur(kDotsMs);
        if (ms == 0 || countChanged) {
            m_position = current;
            update();
            return;
        }
        m_move.setDuration(ms);
        m_move.setStartValue(m_position);
        m_move.setEndValue(qreal(current));
        m_move.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr qreal dot = 8, wide = 24, gap = 8;
        const qreal total = m_count * dot + (wide - dot) + (m_count - 1) * gap;
        qreal x = (width() - total) / 2;
        const qreal y = (height() - dot) / 2;
        for (int i = 0; i < m_count; ++i) {
            // How close this dot is to being the current one (1 at the current position).
            const qreal nearness = std::max<qreal>(0, 1 - std::abs(m_position - i));
            const qreal w = dot + (wide - dot) * nearness;
            painter.setPen(Qt::NoPen);
            painter.setBrush(nearness > 0.5 ? AppColors::accent() : AppColors::separator());
            painter.drawRoundedRect(QRectF(x, y, w, dot), dot / 2, dot / 2);
            x += w + gap;
        }
    }

private:
    QVariantAnimation m_move;
    qreal m_position = 0;
    int m_current = 0;
    int m_count = 0;
};

TutorialScreen::TutorialScreen(ProviderContainer& container, bool newsOnly, Router* router, QWidget* parent)
    : QWidget(parent), m_router(router), m_flow(new TutorialFlow(container, newsOnly, this)) {
    setObjectName(QStringLiteral("tutorialScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 24);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 0, 16, 0);
    top->addStretch(1);
    m_skip = new KeyButton(
        {.label = QStringLiteral("Omitir"),
         .onPressed = [this] { fireAndForget(leave(), lcApp(), QStringLiteral("leaving the tutorial")); },
         .variant = KeyVariant::Quiet,
         .compact = true});
    m_skip->setObjectName(QStringLiteral("skip"));
    m_skip->setSemanticLabel(QStringLiteral("Omitir el tutorial"));
    top->addWidget(m_skip);
    layout->addLayout(top);

    m_pager = new QStackedWidget;
    // The next slide slides in from the side it comes from.
    m_fade = new TabFade(m_pager, 0);
    layout->addWidget(m_fade, 1);
    m_dots = new TutorialDots;
    m_dots->setObjectName(QStringLiteral("dots"));
    layout->addWidget(m_dots);
    layout->addSpacing(16);

    auto* bottomBox = new QWidget;
    m_bottom = new QVBoxLayout(bottomBox);
    m_bottom->setSpacing(8);
    QVBoxLayout* bottom = m_bottom;
    m_main = new KeyButton({.label = QString(), .expand = true});
    m_main->setObjectName(QStringLiteral("main"));
    m_main->setFixedHeight(52);
    bottom->addWidget(m_main);
    m_full = new KeyButton(
        {.label = QStringLiteral("Ver el tutorial completo"),
         .onPressed = [this] { fireAndForget(leave(true), lcApp(), QStringLiteral("leaving the tutorial")); },
         .variant = KeyVariant::Quiet,
         .expand = true});
    m_full->setObjectName(QStringLiteral("full"));
    bottom->addWidget(m_full);
    layout->addWidget(bottomBox);

    connect(m_flow, &TutorialFlow::changed, this, [this] { refresh(); });
    // The slides for administrators follow the role once the membership is known.
    auto* watch = new ProviderWatcher(container, this, [this] { refresh(); });
    watch->watch(membershipProvider);
    refresh();
    setFocusPolicy(Qt::StrongFocus);
}

void TutorialScreen::rebuildSlides() {
    const QList<TutorialSlide> slides = m_flow->slides();
    QStringList titles, built;
    for (const TutorialSlide& slide : slides)
        titles << slide.title;
    for (const TutorialSlide& slide : m_built)
        built << slide.title;
    if (titles == built && m_pager->count() == slides.size())
        return;
    m_built = slides;
    while (m_pager->count() > 0) {
        QWidget* page = m_pager->widget(0);
        m_pager->removeWidget(page);
        page->deleteLater();
    }
    for (const TutorialSlide& slide : slides)
        m_pager->addWidget(slidePage(slide));
}

void TutorialScreen::refresh() {
    rebuildSlides();
    m_flow->setPage(m_flow->page());
    const int count = int(m_built.size());
    const int page = std::min(m_flow->page(), std::max(0, count - 1));
    if (m_pager->currentIndex() != page && page < m_pager->count()) {
        m_pager->setCurrentIndex(page);
        m_fade->setBranch(page);
    }
    m_dots->show(page, count);
    const bool last = m_flow->isLastPage();
    m_main->setLabel(!last ? QStringLiteral("Siguiente")
                           : (m_flow->newsOnly() ? QStringLiteral("Listo") : QStringLiteral("Empezar")));
    m_main->setOnPressed(last ? std::function<void()>([this] {
        fireAndForget(leave(), lcApp(), QStringLiteral("leaving the tutorial"));
    })
                              : std::function<void()>([this] { m_flow->next(); }));
    m_full->setVisible(m_flow->newsOnly() && last);
}

QStringList TutorialScreen::slideTitles() const {
    QStringList titles;
    for (const TutorialSlide& slide : m_built)
        titles << slide.title;
    return titles;
}

QString TutorialScreen::stepText() const {
    return m_dots->accessibleName();
}

QCoro::Task<> TutorialScreen::leave(bool full) {
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<TutorialScreen> self(this);
    const TutorialExit exit = co_await m_flow->finish(full);
    if (!self)
        co_return;
    m_leaving = false;
    QPointer<Router> router = routerOf(this, m_router);
    goBackFrom(this, router);
    // The general tutorial takes the place of the news.
    if (exit.showFull && router)
        SharedFuture<std::optional<QVariant>>::start(router->push(QStringLiteral("/tutorial")));
}

void TutorialScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QMargins pad = formPaddingFor(width(), kColumnWidth);
    m_bottom->setContentsMargins(pad.left(), 0, pad.right(), 0);
}

void TutorialScreen::keyPressEvent(QKeyEvent* event) {
    if (isBackRequest(event)) {
        event->accept();
        fireAndForget(leave(), lcApp(), QStringLiteral("leaving the tutorial"));
        return;
    }
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        m_flow->setPage(m_flow->page() + (event->key() == Qt::Key_Right ? 1 : -1));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace verallo
