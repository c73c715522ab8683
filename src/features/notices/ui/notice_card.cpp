#include "features/notices/ui/notice_card.h"

#include "app/theme/theme.h"
#include "app/ui/text_block.h"
#include "features/notices/data/notice_texts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kMinHeight = 72;

// The unread mark: an 8 px dot in the accent blue.
class UnreadDot : public QWidget {
public:
    UnreadDot() {
        setObjectName(QStringLiteral("aviso-no-leido"));
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(AppColors::accent()));
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

ThemeColor noticeToneColor(NoticeTone tone) {
    switch (tone) {
    case NoticeTone::Info:
        return AppColors::accent();
    case NoticeTone::Warn:
        return AppColors::warning();
    case NoticeTone::Good:
        return AppColors::success();
    case NoticeTone::Danger:
        break;
    }
    return AppColors::danger();
}

NoticeGlyph::NoticeGlyph(const NoticeKind& kind, QWidget* parent)
    : QWidget(parent), m_icon{kind.icon}, m_tone(kind.tone) {
    setFixedSize(40, 40);
}

void NoticeGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = noticeToneColor(m_tone);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(square, withOpacity(tone, themeIsDark() ? 0.16 : 0.10));
    painter.setPen(tone);
    painter.setFont(VrIcons::font(20));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
}

QString NoticeCard::spokenLabel(const AppNotice& notice, const QString& age) {
    QString label = notice.title + QStringLiteral(". ") + notice.body + QStringLiteral(". ") + age;
    if (!notice.read)
        label += QStringLiteral(". Sin leer");
    return label;
}

NoticeCard::NoticeCard(const AppNotice& notice, qint64 nowMicros, std::function<void()> onTap,
                       QWidget* parent)
    : KeyCard(new QWidget, std::move(onTap), QMargins(14, 14, 14, 14), QMargins(),
              spokenLabel(notice, relativeTime(notice.atMicros, nowMicros)), KeyCardKind::List, parent),
      m_id(notice.id), m_age(relativeTime(notice.atMicros, nowMicros)) {
    setObjectName(QStringLiteral("noticeCard"));
    setMinimumHeight(kMinHeight);
    const AppTextTheme text = appTextTheme();
    auto* row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new NoticeGlyph(noticeKind(notice.type)), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* title = new TextBlock(notice.title, withWeight(text.bodyLarge, notice.read ? 500 : 700), 2);
    title->setObjectName(QStringLiteral("noticeTitle"));
    top->addWidget(title, 1);
    TextStyle age = withSecondaryColor(text.bodySmall);
    age.font = ThemeFont(age.font, 12);
    auto* time = new TextBlock(m_age, age, 1, Qt::AlignRight);
    time->setObjectName(QStringLiteral("noticeAge"));
    time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(time, 0, Qt::AlignTop);
    words->addLayout(top);
    auto* body = new TextBlock(notice.body, withSecondaryColor(text.bodyMedium), 3);
    body->setObjectName(QStringLiteral("noticeBody"));
    words->addWidget(body);
    row->addLayout(words, 1);
    if (!notice.read) {
        m_dot = new UnreadDot;
        row->addWidget(m_dot, 0, Qt::AlignVCenter);
    }
}

} // namespace verallo
