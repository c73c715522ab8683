#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/pop_in.h"

#include <QPointer>
#include <QToolButton>
#include <QVariantAnimation>

#include <optional>

namespace verallo {

// The count of unread notices over the bell's corner: the count up to 99, then "99+"; a pill in the accent
// edged in the page colour. Made anew for each count, it pops in from 0.4 of its size (at once under reduced
// motion). Clicks go through it to the bell.
class NoticeBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPopMs = 380;

    explicit NoticeBadge(int count, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    static QString textFor(int count);
    qreal scale() const { return m_pop->scale(); }
    QVariantAnimation* pop() { return m_pop->animation(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    PopIn* m_pop;
};

// The bell of the home and hub headers, 48 px: the unread notices this user may see as its badge, a shake
// when that count grows (none under reduced motion), and a press that opens "/mas/avisos" above the page.
class NoticeBell : public QToolButton {
    Q_OBJECT
public:
    static inline const QString kNoticesLocation = QStringLiteral("/mas/avisos");
    static constexpr int kShakeMs = 700;

    explicit NoticeBell(ProviderContainer& container, QWidget* parent = nullptr);

    int count() const { return m_count; }
    // Null while there is nothing unread.
    NoticeBadge* badge() const { return m_badge; }
    // The turn of the bell, in radians, at shake progress `v` (0 to 1): sin(4πv) · 0.32 · (1 − v).
    static qreal shakeAngleAt(qreal v);
    qreal angle() const { return m_angle; }
    // Made on the first shake.
    QVariantAnimation* shake() const { return m_shake; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void heard(const std::optional<int>& previous, int next);

    ProviderWatcher m_watch;
    int m_count = 0;
    QPointer<NoticeBadge> m_badge;
    QVariantAnimation* m_shake = nullptr;
    qreal m_angle = 0;
};

} // namespace verallo
