#pragma once

#include "app/theme/app_colors.h"
#include "app/ui/key_card.h"
#include "features/notices/data/app_notice.h"

#include <functional>

namespace verallo {

class TextBlock;

// The colour a notice of `tone` is drawn in (the kit's accent, warning, success and danger colours).
ThemeColor noticeToneColor(NoticeTone tone);

// The icon of a notice on a 40 px rounded square tinted in its tone.
class NoticeGlyph : public QWidget {
    Q_OBJECT
public:
    explicit NoticeGlyph(const NoticeKind& kind, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VrIcon m_icon;
    NoticeTone m_tone;
};

// One notice on its card: the kind's glyph, the title (bold while unread) with its age, the body, and a dot
// while unread. Screen readers hear one button: title, body, age and "Sin leer".
class NoticeCard : public KeyCard {
    Q_OBJECT
public:
    NoticeCard(const AppNotice& notice, qint64 nowMicros, std::function<void()> onTap,
               QWidget* parent = nullptr);

    const QString& noticeId() const { return m_id; }
    // The unread dot; null once read.
    QWidget* unreadDot() const { return m_dot; }
    QString ageText() const { return m_age; }

    // "Título. Cuerpo. hace 3 min. Sin leer"
    static QString spokenLabel(const AppNotice& notice, const QString& age);

private:
    QString m_id;
    QString m_age;
    QWidget* m_dot = nullptr;
};

} // namespace verallo
