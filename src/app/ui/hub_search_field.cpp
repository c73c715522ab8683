/*
 * Wraps a bare line edit in a box this widget paints itself, with a search glyph before the text
 * and a clear button after it. A change of text first updates the clear button and then goes out
 * as this widget's own signal. Focus lives in the line edit, so the event filter watches it there
 * and repaints the box around it.
 */
#include "app/ui/hub_search_field.h"

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/ui/icon_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace verallo {

namespace {

constexpr int kHeight = 48;
constexpr int kGlyphSize = 20;
constexpr int kGlyphLeft = 14;

} // namespace

HubSearchField::HubSearchField(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit), m_clear(nullptr) {
    setObjectName(QStringLiteral("hubSearchField"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The text starts at 14 + 20 + 10 = 44, clear of the glyph that paintEvent draws from 14 to
    // 34.
    row->setContentsMargins(kGlyphLeft + kGlyphSize + 10, 0, 4, 0);
    row->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("hubSearch"));
    m_edit->setAccessibleName(QStringLiteral("Buscar"));
    // The field draws its own box; the line edit is only the text.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0; }"));
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_clear = new IconButton(VrIcons::close, 20, QStringLiteral("Borrar"));
    m_clear->setObjectName(QStringLiteral("hubSearchClear"));
    m_clear->setFixedSize(40, 40);
    m_clear->hide();
    row->addWidget(m_clear);
    setFocusProxy(m_edit);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Clearing emits textChanged, which hides this button; the focus then goes back to the
        // text so that typing can go on.
        m_edit->clear();
        m_edit->setFocus(Qt::OtherFocusReason);
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Blanks alone keep the button hidden, yet listeners get the text untrimmed: two spaces
        // arrive as two spaces.
        m_clear->setVisible(!text.trimmed().isEmpty());
        emit textChanged(text);
    });
}

QString HubSearchField::text() const {
    return m_edit->text();
}

void HubSearchField::setHint(const QString& hint) {
    m_edit->setPlaceholderText(hint);
}

// Only observes: the base returns false, so the line edit still handles its own focus event.
bool HubSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void HubSearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    const qreal border = focused ? 1.5 : 1;
    // A stroke is centred on its path, so the box is inset by half of it: at 1.5 it starts at 0.75
    // and the outline stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(focused ? AppColors::accent() : AppColors::separator(), border));
    painter.setBrush(AppColors::card());
    painter.drawRoundedRect(box, 14, 14);
    painter.setPen(AppColors::secondaryLabel());
    painter.setFont(VrIcons::font(kGlyphSize));
    painter.drawText(QRectF(kGlyphLeft, 0, kGlyphSize, height()), Qt::AlignCenter, VrIcons::search.text());
}

} // namespace verallo
