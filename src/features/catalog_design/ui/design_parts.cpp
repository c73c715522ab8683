/*
 * Builds the shared pieces of the design editor: section cards, small labels, a segmented choice
 * over stored strings, colour dots and a list reordered by its handles. None of them stores a
 * design value: a choice, a click or a drop is reported through a callback or signal, and the
 * owner then pushes the new state back with show(), setChosen() or setRows(). ReorderList
 * therefore never moves a row itself; it asks for a move and waits for setRows() to bring the new
 * order. Because that answer may arrive while the event is still being handled, it drops old rows
 * with a delayed delete.
 */
#include "features/catalog_design/ui/design_parts.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/key_card.h"
#include "app/ui/plain_label.h"
#include "features/catalog_design/data/theme_rules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

constexpr VrIcon kDragHandle{0xE945};

} // namespace

// The title doubles as the object name, prefixed with "section:", so a section can be found by the
// text it shows. The whole content sits in an inner widget that is handed to the card; the section
// itself holds nothing but that card.
DesignSection::DesignSection(const QString& title, VrIcon icon, const QString& hint, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setObjectName(QStringLiteral("section:") + title);
    const AppTextTheme text = appTextTheme();
    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* glyph = new QLabel(icon.text());
    glyph->setObjectName(QStringLiteral("sectionIcon"));
    setTextStyle(glyph, VrIcons::font(20), AppColors::accent());
    header->addWidget(glyph);
    header->addWidget(plainLabel(title, withWeight(text.titleMedium, 700)), 1);
    column->addLayout(header);
    if (!hint.isEmpty()) {
        auto* note = plainLabel(hint, withSecondaryColor(text.bodySmall));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // Nested in the card's column, which is already installed on the inner widget, so a control
    // added through body() later gets that widget as its parent and needs no explicit owner.
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    m_body->setContentsMargins(0, 4, 0, 0);
    column->addLayout(m_body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new KeyCard(inside, {}, QMargins(16, 14, 16, 16), QMargins(), {}, KeyCardKind::List));
}

QLabel* designLabel(const QString& text) {
    auto* label = plainLabel(text, withWeight(appTextTheme().labelLarge, 600));
    label->setContentsMargins(0, 8, 0, 2);
    return label;
}

QLabel* designErrorLine() {
    auto* line = plainLabel(QString(), withColor(appTextTheme().bodySmall, AppColors::danger()));
    line->setObjectName(QStringLiteral("errorLine"));
    line->setWordWrap(true);
    line->setContentsMargins(0, 4, 0, 0);
    QFont font = line->font();
    font.setPixelSize(13);
    line->setFont(font);
    // Starts hidden so that it takes no room in the section's layout until setDesignError() has
    // something to show.
    line->hide();
    return line;
}

// Visibility follows whether there is a value, not whether the text is empty: an empty string
// still shows a blank line, and only nullopt hides it.
void setDesignError(QLabel* line, const std::optional<QString>& text) {
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

QLabel* designNote(const QString& text) {
    auto* note = plainLabel(text, withSecondaryColor(appTextTheme().bodySmall));
    note->setWordWrap(true);
    return note;
}

// The base class is initialized before the members, so the labels are read from the parameter
// before it is moved into m_options. Reading m_options there instead would use a member that does
// not exist yet.
DesignSeg::DesignSeg(Options options, std::function<void(const QString&)> chosen, QWidget* parent)
    : SegmentedChoice(
          [&options] {
              QStringList labels;
              for (const auto& option : options)
                  labels.append(option.second);
              return labels;
          }(),
          parent),
      m_options(std::move(options)), m_chosen(std::move(chosen)) {
    for (int i = 0; i < m_options.size(); ++i)
        segment(i)->setAccessibleName(m_options[i].second);
    // Translates the segment's position into its stored value; an index outside the options is
    // dropped rather than used to read the list.
    connect(this, &SegmentedChoice::chosen, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            m_chosen(m_options[index].first);
    });
}

// The index stays -1 when no option matches, which leaves no segment chosen. The loop has no
// break, so of two options with the same value the later one wins.
void DesignSeg::show(const std::optional<QString>& value, const QString& fallback) {
    const QString shown = value.value_or(fallback);
    int index = -1;
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options[i].first == shown)
            index = i;
    setSelected(index);
}

ColorDot::ColorDot(const QColor& color, int diameter, QString name, bool outlined, bool checkMark,
                   QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_diameter(diameter), m_name(std::move(name)),
      m_outlined(outlined), m_checkMark(checkMark) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A click does not flip the dot by itself; it looks chosen only after the owner calls
    // setChosen(), so it cannot disagree with the stored colour.
    setCheckable(false);
    setAccessibleName(m_name);
    setFixedSize(sizeHint());
}

void ColorDot::setChosen(bool chosen) {
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    setAccessibleDescription(chosen ? QStringLiteral("elegido") : QString());
    update();
}

// Two extra pixels on each side leave room for the focus ring: a dot of diameter 36 takes 40 by
// 40.
QSize ColorDot::sizeHint() const {
    return {m_diameter + 4, m_diameter + 4};
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, m_diameter, m_diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(circle);
    if (m_chosen) {
        // A stroke is centred on its outline, so the 3 px ring is drawn 1.5 px further in to stay
        // within the circle.
        painter.setPen(QPen(AppColors::label(), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    } else if (m_outlined) {
        painter.setPen(QPen(AppColors::separator(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (m_chosen && m_checkMark) {
        // The check mark reads on the colour it marks, whatever the app's theme.
        const bool light = luminance(m_color) > 0.5;
        // The glyph is half the dot's size, so a 44 px dot gets a 22 px check mark.
        QFont font = VrIcons::font(m_diameter / 2);
        painter.setFont(font);
        painter.setPen(light ? QColor(Qt::black) : QColor(Qt::white));
        painter.drawText(circle, Qt::AlignCenter, VrIcons::check.text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by half of its 2 px stroke, the focus ring fills the margin around the circle and
        // does not cover the chosen ring.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

ReorderList::ReorderList(std::function<void(int, int)> moved, QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_moved(std::move(moved)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// Rows are compared by key and order alone. With the same keys the existing widgets stay, so focus
// and a drag in progress survive a refresh, and titles remain as first built.
void ReorderList::setRows(const QList<Row>& rows) {
    QStringList keys;
    for (const Row& row : rows)
        keys.append(row.key);
    if (keys == m_keys && !m_rows.isEmpty()) {
        // The list owns the trailing widgets it is given, so those it will not place are deleted
        // here. Callers have to pass newly made ones each time; null is fine.
        for (const Row& row : rows)
            delete row.trailing;
        return;
    }
    for (QWidget* row : std::as_const(m_rows)) {
        m_column->removeWidget(row);
        row->hide();
        // The rebuild may come from inside eventFilter(), while a handle of this very row is still
        // receiving its event, so the row must outlive the call. It is hidden first so that it
        // does not show beside its replacement.
        row->deleteLater();
    }
    m_rows.clear();
    m_handles.clear();
    m_keys = keys;
    const AppTextTheme text = appTextTheme();
    for (const Row& spec : rows) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("row:") + spec.key);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto* handle = new QLabel(kDragHandle.text());
        handle->setObjectName(QStringLiteral("handle"));
        handle->setAccessibleName(QStringLiteral("Mover ") + spec.title);
        handle->setToolTip(QStringLiteral("Arrastra para cambiar el orden"));
        handle->setFocusPolicy(Qt::StrongFocus);
        handle->setCursor(Qt::OpenHandCursor);
        setTextStyle(handle, VrIcons::font(22), AppColors::secondaryLabel());
        handle->installEventFilter(this);
        line->addWidget(handle);
        auto* title = plainLabel(spec.title, text.bodyLarge);
        title->setObjectName(QStringLiteral("title"));
        line->addWidget(title, 1);
        if (spec.trailing)
            line->addWidget(spec.trailing);
        m_column->addWidget(row);
        m_rows.append(row);
        m_handles.append(handle);
    }
}

QWidget* ReorderList::handle(int index) const {
    // Gives null for an index out of range, which the key handling relies on when the list has
    // shrunk.
    return m_handles.value(index);
}

// Counts the gap above the first row whose centre lies below y. With three rows 40 px high the
// centres are at 19, 59 and 99: y = 50 gives 1, and y = 120 gives 3, the end of the list.
int ReorderList::dropIndexAt(int y) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (y < m_rows[i]->geometry().center().y())
            return i;
    return int(m_rows.size());
}

bool ReorderList::eventFilter(QObject* watched, QEvent* event) {
    // The cast pointer is just compared, not dereferenced. Handles of rows already replaced are no
    // longer in the list and fall through to the base class.
    const int index = int(m_handles.indexOf(static_cast<QWidget*>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_dragging = index;
            m_handles[index]->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging == index) {
            // The event's position is relative to the handle, so it is mapped into the list, where
            // dropIndexAt() measures the rows.
            const QPoint at =
                m_handles[index]->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint());
            const int to = dropIndexAt(at.y());
            // The drag is ended and the cursor restored before the callback, because the callback
            // may rebuild the rows and leave m_handles[index] pointing at another handle.
            m_dragging = -1;
            m_handles[index]->setCursor(Qt::OpenHandCursor);
            // Both gaps next to the dragged row mean that it stays: row 1 dropped at 1 or 2 does
            // not move, and no callback is made.
            if (to != index && to != index + 1)
                m_moved(index, to);
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::AltModifier) {
            // The keys stay on the row that moved, so that it moves on with the next press.
            if (key->key() == Qt::Key_Up && index > 0) {
                m_moved(index, index - 1);
                if (QWidget* moved = handle(index - 1))
                    moved->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (key->key() == Qt::Key_Down && index + 1 < m_handles.size()) {
                // The position is counted with the row still in place, so moving down one means
                // the gap after the next row: row 1 asks for 3 and ends up at index 2, which is
                // where the focus goes.
                m_moved(index, index + 2);
                if (QWidget* moved = handle(index + 1))
                    moved->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo
