/*
 * Shows a bottom sheet for choosing a unit and hands the choice back to a waiting coroutine.
 * unitSheetItems() turns the query and the current unit into a flat list, and rebuild() makes rows
 * from it whenever the search text changes. A click on a tile goes straight to choose(), while the
 * free-text field passes through chooseCustom() first. choose() closes the dialog with the value,
 * which resumes showUnitPicker(). Dragging the handle only changes the height fraction behind
 * sizeHint(), and a close by dragging waits for the release.
 */
#include "features/products/ui/unit_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/dialog_card.h"
#include "app/ui/focus_stops.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "core/text/normalize.h"
#include "core/text/visible.h"
#include "features/products/data/unit_catalogue.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

// A heading carries no value and is never checked, so only unit rows can be chosen or ticked.
UnitSheetItem header(const QString& text) {
    return UnitSheetItem{UnitSheetItem::Kind::Header, text, {}, false};
}

// The comparison is exact, so a current unit that differs only in case or spacing is not ticked.
UnitSheetItem unitItem(const UnitEntry& entry, const QString& current) {
    return UnitSheetItem{UnitSheetItem::Kind::Unit, entry.title(), entry.value, entry.value == current};
}

// The grip at the top of the sheet.
class SheetHandle : public QWidget {
public:
    SheetHandle() {
        setFixedHeight(24);
        setCursor(Qt::SizeVerCursor);
        setAccessibleName(QStringLiteral("Arrastrar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::secondaryLabel(), 0.4));
        // The grip is 36 wide and starts 18 left of the middle, which centres it: in a width of
        // 600 it runs from 282 to 318.
        painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 10, 36, 4), 2, 2);
    }
};

} // namespace

QList<UnitSheetItem> unitSheetItems(const QString& query, const QString& currentUnit) {
    QList<UnitSheetItem> items;
    // A query of spaces, or one that normalises to nothing, counts as no query and gives the full
    // list.
    if (!normalizeText(query.trimmed()).isEmpty()) {
        const QList<UnitEntry> found = matchUnits(query);
        if (found.isEmpty())
            items.append(UnitSheetItem{UnitSheetItem::Kind::NoResults,
                                       QStringLiteral("Sin resultados. Escribe tu propia unidad abajo."),
                                       {},
                                       false});
        for (const UnitEntry& entry : found)
            items.append(unitItem(entry, currentUnit));
        return items;
    }
    // A unit outside the catalogue would otherwise have no row to carry the tick. A blank one is
    // left out, so no empty row appears.
    if (!currentUnit.trimmed().isEmpty() && !unitValues().contains(currentUnit)) {
        items.append(header(QStringLiteral("Actual")));
        items.append(UnitSheetItem{UnitSheetItem::Kind::Unit, currentUnit, currentUnit, true});
    }
    items.append(header(QStringLiteral("Más usadas")));
    // A value without a catalogue entry is skipped. The loop below leaves no entry out, so a most
    // used unit can be listed, and ticked, a second time under its group.
    for (const QString& value : mostUsedUnits())
        if (const std::optional<UnitEntry> entry = unitEntryOf(value))
            items.append(unitItem(*entry, currentUnit));
    QString group;
    for (const UnitEntry& entry : unitCatalogue()) {
        // A heading is added when the group changes from one entry to the next, so the catalogue
        // must keep the entries of a group together. Groups A, A, B give heading A, two rows,
        // heading B, one row; A, B, A would show heading A twice.
        if (entry.group != group) {
            group = entry.group;
            items.append(header(group));
        }
        items.append(unitItem(entry, currentUnit));
    }
    return items;
}

// --- UnitTile

UnitTile::UnitTile(const UnitSheetItem& item, QWidget* parent)
    : QAbstractButton(parent), m_value(item.value), m_current(item.checked) {
    setText(item.text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item.text);
    // The tick is painted from m_current, not from the button's own checked state, so a click
    // cannot toggle it.
    setCheckable(false);
}

QSize UnitTile::sizeHint() const {
    return {200, 48};
}

void UnitTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -2);
    if (isDown() || underMouse() || hasFocus()) {
        // Only focus draws the outline; hovering and pressing change the fill alone.
        painter.setPen(hasFocus() ? QPen(AppColors::accent(), 1.5) : Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::accent(), isDown() ? 0.14 : 0.07));
        painter.drawRoundedRect(box, 10, 10);
    }
    const TextStyle style = appTextTheme().bodyLarge.current();
    painter.setFont(style.font);
    painter.setPen(AppColors::label());
    // The current unit's text stops 40 short of the box to leave room for the tick. In a tile 200
    // wide the box runs from 4 to 196, the text from 16 to 156 and the tick from 160 to 188.
    const QRectF textBox = box.adjusted(12, 0, m_current ? -40 : -12, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     elidedText(painter.fontMetrics(), text(), int(textBox.width())));
    if (m_current) {
        painter.setFont(VrIcons::font(22));
        painter.setPen(AppColors::accent());
        painter.drawText(QRectF(box.right() - 36, box.top(), 28, box.height()), Qt::AlignCenter,
                         VrIcons::check.text());
    }
}

// click() sends Return and Enter down the same path as the mouse. The early return keeps the base
// class from handling the key too, and Space is left to it.
void UnitTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- UnitSheet

UnitSheet::UnitSheet(SoftDialog& dialog, QString currentUnit)
    : m_dialog(&dialog), m_current(std::move(currentUnit)) {
    setObjectName(QStringLiteral("unitSheet"));
    const AppTextTheme text = appTextTheme();
    auto* card = new DialogCard;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);

    m_handle = new SheetHandle;
    // The handle only paints itself; its mouse events are dealt with in eventFilter().
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("unitSearch"));
    m_search->setPlaceholderText(QStringLiteral("Buscar unidad"));
    m_search->setAccessibleName(QStringLiteral("Buscar unidad"));
    m_search
        ->addAction(glyphIcon(VrIcons::search, 20, AppColors::secondaryLabel()), QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Buscar"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& query) { setQuery(query); });
    column->addWidget(m_search);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    bodyColumn->addWidget(m_list);

    TextStyle headerStyle = text.labelLarge;
    headerStyle.color = AppColors::secondaryLabel();
    QLabel* otherHeader = plainLabel(QStringLiteral("Otra unidad…"), headerStyle);
    otherHeader->setContentsMargins(8, 16, 8, 6);
    bodyColumn->addWidget(otherHeader);
    auto* customRow = new QHBoxLayout;
    customRow->setContentsMargins(4, 0, 4, 8);
    customRow->setSpacing(8);
    m_custom = new QLineEdit;
    m_custom->setObjectName(QStringLiteral("customUnit"));
    m_custom->setPlaceholderText(QStringLiteral("Escribe la unidad"));
    m_custom->setAccessibleName(QStringLiteral("Otra unidad"));
    m_custom->setMaxLength(kCustomMaxLength);
    connect(m_custom, &QLineEdit::textChanged, this, [this] { refreshUse(); });
    // Return arrives here even while "Usar" is disabled, which is why chooseCustom() tests the
    // text again.
    connect(m_custom, &QLineEdit::returnPressed, this, [this] { chooseCustom(); });
    customRow->addWidget(m_custom, 1);
    m_use = new QPushButton(QStringLiteral("Usar"));
    m_use->setObjectName(QStringLiteral("useUnit"));
    connect(m_use, &QPushButton::clicked, this, [this] { chooseCustom(); });
    customRow->addWidget(m_use);
    bodyColumn->addLayout(customRow);
    // When few units match, the stretch takes the spare height and the rows stay together at the
    // top.
    bodyColumn->addStretch(1);
    m_scroll->setWidget(body);
    // It lies on the card; setWidget turns its background on.
    body->setAutoFillBackground(false);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget { background: transparent; }"));
    column->addWidget(m_scroll, 1);

    // The first rebuild has to wait until here: it uses the search field, the list and its layout,
    // and the custom field that ends the Tab chain.
    rebuild();
    refreshUse();
}

// The size follows the dialog's: in one of 1200 by 800 the sheet opens at 640 by 680, the width
// capped and the height 0.85 of 800. Without a dialog it falls back to 640 by 800 as the host
// size.
QSize UnitSheet::sizeHint() const {
    const QSize host = m_dialog ? m_dialog->size() : QSize(kMaxWidth, 800);
    return {std::min(host.width(), kMaxWidth), int(host.height() * m_fraction)};
}

void UnitSheet::dragTo(qreal fraction) {
    // The close is decided on the fraction before clamping. At 0.4 the sheet stays drawn at 0.5
    // but is marked to close; going back up to 0.6 before the release clears the mark.
    m_closeOnRelease = fraction < kMinFraction;
    m_fraction = std::clamp(fraction, kMinFraction, kMaxFraction);
    // The layout has to be told that sizeHint() now gives another height.
    updateGeometry();
}

void UnitSheet::endDrag() {
    m_dragStartY.reset();
    if (m_closeOnRelease && m_dialog && !m_dialog->isClosing())
        m_dialog->pop();
}

bool UnitSheet::eventFilter(QObject* watched, QEvent* event) {
    // The height is tested because a move divides by it.
    if (watched == m_handle && m_dialog && m_dialog->height() > 0) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is taken on the screen, since the handle itself moves as the sheet
            // changes height and positions within it would shift along.
            m_dragStartY = int(mouse->globalPosition().y());
            m_dragStartFraction = m_fraction;
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragStartY) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const qreal moved = mouse->globalPosition().y() - *m_dragStartY;
                // Downward movement is positive and lowers the sheet: 160 px down in a dialog 800
                // high takes 0.85 to 0.65. Each move is measured from the press, so rounding does
                // not add up.
                dragTo(m_dragStartFraction - moved / m_dialog->height());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragStartY) {
                endDrag();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UnitSheet::setQuery(const QString& query) {
    // setText() emits textChanged, which calls this method again. The texts are equal by then, and
    // the comparison ends the recursion.
    if (m_search->text() != query)
        m_search->setText(query);
    rebuild();
}

void UnitSheet::rebuild() {
    m_items = unitSheetItems(m_search->text(), m_current);
    m_tiles.clear();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() acts only once control is back in the event loop. Until then the old
            // row, already out of the layout, would stay visible among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget.
        delete item;
    }
    const AppTextTheme text = appTextTheme();
    TextStyle headerStyle = text.labelLarge;
    headerStyle.color = AppColors::secondaryLabel();
    for (const UnitSheetItem& item : m_items) {
        switch (item.kind) {
        case UnitSheetItem::Kind::Header: {
            QLabel* label = plainLabel(item.text, headerStyle, m_list);
            label->setContentsMargins(8, 14, 8, 4);
            m_rows->addWidget(label);
            break;
        }
        case UnitSheetItem::Kind::NoResults: {
            TextStyle style = text.bodyMedium;
            style.color = AppColors::secondaryLabel();
            QLabel* label = plainLabel(item.text, style, m_list);
            label->setAlignment(Qt::AlignCenter);
            label->setContentsMargins(8, 24, 8, 8);
            m_rows->addWidget(label);
            break;
        }
        case UnitSheetItem::Kind::Unit: {
            auto* tile = new UnitTile(item, m_list);
            // The lambda needs its own copy, because the item lives in m_items, which the next
            // rebuild replaces.
            const QString value = item.value;
            connect(tile, &QAbstractButton::clicked, this, [this, value] { choose(value); });
            m_rows->addWidget(tile);
            m_tiles.append(tile);
            break;
        }
        }
    }
    // Made anew at every keystroke, the rows would come after "Otra unidad…" to Tab: they follow the search.
    QList<QWidget*> rows(m_tiles.begin(), m_tiles.end());
    // Only tiles and this field join the chain, so when nothing matches, it leads from the search
    // straight here.
    rows << m_custom;
    chainAfter(m_search, rows);
}

void UnitSheet::refreshUse() {
    m_use->setEnabled(!rendersAsNothing(m_custom->text()));
}

void UnitSheet::chooseCustom() {
    // Spaces around the text are dropped, so "  saco " is chosen as "saco".
    const QString unit = m_custom->text().trimmed();
    if (!rendersAsNothing(unit))
        choose(unit);
}

void UnitSheet::choose(const QString& value) {
    // The dialog may be gone or already on its way out. The test keeps a second click during
    // closing from popping it again.
    if (m_dialog && !m_dialog->isClosing())
        m_dialog->pop(value);
}

QCoro::Task<std::optional<QString>> showUnitPicker(QWidget* context, QString currentUnit) {
    UnitSheet* sheet = nullptr;
    // The builder writes to a local by reference, and the sheet is used right after this call, so
    // the builder has to run before openSoftDialog() returns.
    SoftDialog* dialog = openSoftDialog(context, [&sheet, currentUnit](SoftDialog& host) {
        sheet = new UnitSheet(host, currentUnit);
        return sheet;
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    // The search is where the user starts typing.
    sheet->searchField()->setFocus(Qt::PopupFocusReason);
    // currentUnit is taken by value so that it lives in the coroutine across this wait. Nothing
    // after it touches the context, the dialog or the sheet, which may no longer exist.
    const QVariant chosen = co_await dialog->result();
    // An invalid result means no choice, which keeps it apart from a chosen string, even an empty
    // one.
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toString();
}

} // namespace verallo
