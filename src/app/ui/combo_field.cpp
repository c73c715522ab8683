/*
 * Draws a combo box and its pop-up rows by hand and works out its own size. The width hints and
 * paintEvent() share the same horizontal measures (padding, gap, chevron, end margin), so text
 * that was measured whole is also drawn whole. showWhole() stores the texts that must fit, and the
 * hints read them each time the layout asks. The row delegate is installed on the list view made
 * in the constructor.
 */
#include "app/ui/combo_field.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/vr_icons.h"
#include "app/ui/labeled_field.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <cmath>

namespace verallo {

namespace {

constexpr VrIcon kChevron{0xE5CF};
constexpr int kChevronSize = 22;

// A row of the pop-up list: the text in the label colour (or the row's own), on a tinted pill while it is
// the one under the pointer or the keyboard.
class ComboRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole row itself and does not call the base class, so item features such as icons
    // or check boxes do not appear. The painter is shared with the other rows, hence the save and
    // restore around the changes.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The inset of 2 above and below leaves a gap of 4 between the pills of neighbouring rows.
        // With the 12 taken off further down, the text starts 16 from the row's edge, the same as
        // kPadding in the closed field.
        const QRectF row = QRectF(option.rect).adjusted(4, 2, -4, -2);
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillPath(roundedPath(row, {8, 8, 8, 8}), withOpacity(AppColors::accent(), 0.12));
        const QVariant own = index.data(Qt::ForegroundRole);
        // An item without a colour of its own gives an invalid variant, which does not convert,
        // and so falls back to the label colour. The disabled state is tested afterwards and wins
        // over both.
        QColor color = own.canConvert<QColor>() ? own.value<QColor>() : QColor(AppColors::label());
        if (!(option.state & QStyle::State_Enabled))
            color = AppColors::secondaryLabel();
        painter->setPen(color);
        painter->setFont(option.font);
        const QRectF text = row.adjusted(12, 0, -12, 0);
        painter->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            elidedText(option.fontMetrics, index.data(Qt::DisplayRole).toString(), int(text.width())));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A font 20 high gives 38 and is raised to 40; one 24 high gives 42.
        size.setHeight(std::max(40, option.fontMetrics.height() + 18));
        return size;
    }
};

} // namespace

ComboField::ComboField(QWidget* parent) : QComboBox(parent) {
    setPlaceholderText(kPlaceholder);
    setCursor(Qt::PointingHandCursor);
    // Not focused by the wheel: a page scrolled past the field must not change it.
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // sizeHint() reads this back as the width of eight "x" characters.
    setMinimumContentsLength(8);
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("comboFieldList"));
    list->setMouseTracking(true);
    setView(list);
    // The delegate is handed to the view in place at the time of the call, so setView() has to
    // come first.
    setItemDelegate(new ComboRowDelegate(this));
}

void ComboField::showWhole(const QStringList& texts) {
    m_whole = texts;
    // The layout keeps the old hints until it is told that they changed.
    updateGeometry();
}

int ComboField::wholeWidth() const {
    // Measured with the fractional advances that eliding uses, and rounded up with a pixel to spare: the
    // whole-pixel width can fall short of them, and "2026" was drawn as "20…".
    const QFontMetricsF metrics(font());
    int longest = 0;
    for (const QString& text : m_whole)
        longest = std::max(longest, int(std::ceil(metrics.horizontalAdvance(text))) + 1);
    // The fixed parts add up to 58: 16 of padding, a gap of 8, the chevron's 22 and 12 after it.
    // paintEvent() leaves the text width() - 58, which is exactly `longest` at this width. Change
    // one of these numbers here and it must change there too, or the text is elided. With no texts
    // given the result is 58, below both hints' own minimum.
    return kPadding + longest + 8 + kChevronSize + 12;
}

QSize ComboField::sizeHint() const {
    const QFontMetrics metrics(font());
    const int longest =
        std::max(metrics.horizontalAdvance(placeholderText()),
                 metrics.horizontalAdvance(QString(minimumContentsLength(), QLatin1Char('x'))));
    return {std::max(kPadding + longest + 8 + kChevronSize + 12, wholeWidth()),
            metrics.height() + 2 * kPadding + 2};
}

QSize ComboField::minimumSizeHint() const {
    // Without texts to show whole this is 90, which leaves 32 for the text; wholeWidth() takes
    // over once the longest text needs more than that.
    return {std::max(kPadding + kChevronSize + 12 + 40, wholeWidth()), sizeHint().height()};
}

void ComboField::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Left unaccepted, the wheel goes on to the page that scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ComboField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    // The pop-up counts as focus for the border, so the field stays marked while its list is open.
    const bool open = view() && view()->isVisible();
    const qreal border = hasFocus() || open || hasFieldError(this) ? 1.5 : 1;
    QColor edge = AppColors::separator();
    if (hasFieldError(this))
        edge = AppColors::danger();
    else if (hasFocus() || open)
        edge = AppColors::accent();
    // A pen is centred on its path, so the box moves in by half its width (0.75 for a border of
    // 1.5) to keep the stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const QPainterPath shape = roundedPath(box, {kRadius, kRadius, kRadius, kRadius});
    painter.fillPath(shape, enabled ? AppColors::card() : AppColors::fill());
    painter.setPen(QPen(edge, border));
    painter.drawPath(shape);

    const QRectF chevron(width() - 12 - kChevronSize, (height() - kChevronSize) / 2.0, kChevronSize,
                         kChevronSize);
    painter.setFont(VrIcons::font(kChevronSize).atBaseSize());
    painter.setPen(AppColors::secondaryLabel());
    painter.drawText(chevron, Qt::AlignCenter, kChevron.text());

    const bool chosen = currentIndex() >= 0;
    const QString text = chosen ? currentText() : placeholderText();
    // The chevron left the icon font on the painter, so the field's own font is set again before
    // the text.
    painter.setFont(font());
    painter.setPen(chosen && enabled ? AppColors::label() : AppColors::secondaryLabel());
    const QRectF room(kPadding, 0, chevron.left() - 8 - kPadding, height());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft,
                     elidedText(fontMetrics(), text, int(room.width())));
}

} // namespace verallo
