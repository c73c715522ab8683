/*
 * Builds a foldable filter panel: a header line over a body that opens and closes. Its look
 * follows from two pieces of state, the active labels and whether it is open, and refresh applies
 * both to every part. The constructor, setActiveLabels, toggle and palette changes all end in
 * refresh, and only toggle asks it to animate. The open state is also kept in a map by drawer id,
 * which a new drawer reads when it is built.
 */
#include "app/ui/filter_drawer.h"

#include "app/theme/painting.h"
#include "app/theme/theme_changes.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/animated_size.h"
#include "app/ui/fold_header.h"
#include "app/ui/icon_button.h"
#include "app/ui/reduced_motion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

class Glyph : public QWidget {
public:
    Glyph(VrIcon icon, int size) : m_icon(icon), m_size(size) {
        setFixedSize(size, size);
        // The glyph lies on the fold header, so clicks on it have to pass through to the header.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const ThemeColor& color) {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The theme colour is resolved at each paint rather than when it is set.
        painter.setPen(m_color.current());
        painter.setFont(VrIcons::font(m_size));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
    }

private:
    VrIcon m_icon;
    int m_size;
    ThemeColor m_color;
};

// The count of active filters on an accent pill.
class Badge : public QLabel {
public:
    Badge() {
        setTextFormat(Qt::PlainText);
        setTextStyle(this, appFont(kInterFamily, 11, 800), AppColors::onAccent());
        setAlignment(Qt::AlignCenter);
        setContentsMargins(7, 1, 7, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::accent());
        // Half the height gives fully round ends, capped at 10: a badge 16 high gets 8, one 24
        // high gets 10.
        const qreal radius = std::min(10.0, height() / 2.0);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setPen(AppColors::onAccent());
        painter.setFont(font());
        // contentsRect leaves out the margins set in the constructor, so the number stays clear of
        // the round ends.
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

QLabel* label(const ThemeFont& font) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    setTextStyle(l, font, AppColors::label());
    return l;
}

// The summary cut to the room it has, on one line.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Keeps the whole text apart from the shown one, which may be cut; the tooltip carries the
    // whole text.
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        elide();
    }
    QString fullText() const { return m_full; }
    // A minimum width of 0 lets the layout squeeze the label below its text; the default minimum
    // would hold it at the width of what it shows.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override {
        // Measures the full text, not the shown one. Otherwise a label that was cut once would ask
        // only for its cut width and not grow back when there is room.
        return {fontMetrics().horizontalAdvance(m_full), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(elidedText(fontMetrics(), m_full, width())); }
    QString m_full;
};

} // namespace

QHash<QString, bool>& FilterDrawer::memory() {
    // Shared by all drawers in the process, so two drawers with the same id use one entry.
    static QHash<QString, bool> remembered;
    return remembered;
}

void FilterDrawer::resetMemoryForTesting() {
    memory().clear();
}

// m_id is declared before m_open and so is initialized first; the lookup has to use it, because
// the parameter has been moved from by then. An id that was never toggled counts as folded.
FilterDrawer::FilterDrawer(QString id, QWidget* child, QStringList activeLabels,
                           std::function<void()> onClear, bool initiallyOpen, QMargins padding,
                           QWidget* parent)
    : QWidget(parent), m_id(std::move(id)), m_labels(std::move(activeLabels)), m_onClear(std::move(onClear)),
      m_open(initiallyOpen || memory().value(m_id, false)) {
    m_header = new FoldHeader(20, [this] { toggle(); });
    m_header->setMinimumHeight(44);
    auto* area = new QHBoxLayout(m_header);
    area->setContentsMargins(8, 0, 8, 0);
    area->setSpacing(0);
    auto* icon = new Glyph(VrIcons::filter, 20);
    m_icon = icon;
    area->addWidget(icon, 0, Qt::AlignVCenter);
    area->addSpacing(6);
    m_word = label(appFont(kInterFamily, 14, 700));
    m_word->setText(QStringLiteral("Filtros"));
    area->addWidget(m_word, 0, Qt::AlignVCenter);
    m_badge = new Badge;
    area->addSpacing(6);
    area->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_chevron = new Chevron(22);
    area->addWidget(m_chevron, 0, Qt::AlignVCenter);

    auto* summary = new ElidedLabel;
    summary->setTextFormat(Qt::PlainText);
    setTextStyle(summary, appFont(kInterFamily, 13), AppColors::secondaryLabel());
    m_summary = summary;
    m_clear = new IconButton(VrIcons::close, 18, QStringLiteral("Quitar filtros"));
    m_clear->setMinimumSize(44, 44);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onClear) {
            // If the callback deletes the drawer, m_onClear goes with it. The local copy keeps the
            // function alive until the call returns.
            auto clear = m_onClear;
            clear();
        }
    });

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(m_header, 0);
    line->addSpacing(4);
    // The summary has the only stretch factor above zero, so while shown it takes the spare width
    // of the line.
    line->addWidget(m_summary, 1);
    line->addWidget(m_clear, 0, Qt::AlignVCenter);
    line->addStretch(0);

    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 2, 0, 4);
    // Without a child the body holds nothing but its margins.
    if (child)
        holderLayout->addWidget(child);
    m_body = new AnimatedSize(holder, kFoldMs);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(0);
    column->addLayout(line);
    column->addWidget(m_body);
    // Puts every part into its starting state without motion; the members refresh touches must all
    // exist by now.
    refresh(false);
}

void FilterDrawer::setActiveLabels(const QStringList& labels) {
    m_labels = labels;
    refresh(false);
}

void FilterDrawer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The label colours were set from the theme that was current then; a change of theme reaches the drawer
    // as a change of its palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        refresh(false);
}

void FilterDrawer::toggle() {
    m_open = !m_open;
    // Stored on every toggle, in both directions. A drawer that merely started open leaves no
    // entry.
    memory().insert(m_id, m_open);
    refresh(true);
}

QString FilterDrawer::badgeText() const {
    // isVisibleTo asks whether the badge would show if the drawer did, so the answer is right even
    // before the drawer is on screen. The label itself keeps its count while hidden.
    return m_badge->isVisibleTo(this) ? m_badge->text() : QString();
}

QString FilterDrawer::summaryText() const {
    // Returns the joined labels uncut, whatever width the summary has. The cast holds because the
    // constructor assigns an ElidedLabel to m_summary.
    return m_summary->isVisibleTo(this) ? static_cast<ElidedLabel*>(m_summary)->fullText() : QString();
}

void FilterDrawer::refresh(bool animate) {
    const bool active = !m_labels.isEmpty();
    // With two active labels and the drawer folded, the badge shows 2 beside the summary and the
    // clear button. Opening it hides all three, while the icon and the word keep the accent
    // colour. With no labels the three stay hidden either way.
    const bool folded = active && !m_open;
    static_cast<Glyph*>(m_icon)->setColor(active ? AppColors::accent() : AppColors::secondaryLabel());
    setTextColor(m_word, active ? AppColors::accent() : AppColors::label());
    m_badge->setText(QString::number(m_labels.size()));
    m_badge->setVisible(folded);
    m_summary->setVisible(folded);
    static_cast<ElidedLabel*>(m_summary)->setFullText(m_labels.join(QStringLiteral(" · ")));
    m_clear->setVisible(folded);
    m_chevron->setUp(m_open);
    m_header->setExpanded(m_open);
    m_header->setAccessibleLabel(m_open ? QStringLiteral("Ocultar filtros")
                                        : QStringLiteral("Mostrar filtros"));
    // The time is zero for an unanimated refresh, and also when motionDur gives zero; the body
    // then changes without animation.
    const int ms = animate ? motionDur(kFoldMs) : 0;
    m_body->setDuration(ms);
    // An animated refresh acts only when the body differs from m_open. An unanimated one applies
    // the state regardless.
    if (m_body->isOpen() != m_open || !animate)
        m_body->setOpen(m_open, ms > 0);
}

} // namespace verallo
