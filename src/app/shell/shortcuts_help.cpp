/*
 * Builds the keyboard shortcuts dialog out of what shortcutsHelp() returns: a title, a scrolling
 * list of key caps with descriptions, and a close button. The list comes from
 * buildShortcutsHelpContent(), which openShortcutsHelp() wraps in a scroll area and a card.
 * showShortcutsHelp() opens the same dialog and then waits for its result. KeyCap reads its font
 * and colours from the theme each time it paints, so it keeps no style of its own.
 */
#include "app/shell/shortcuts_help.h"

#include "app/theme/theme_changes.h"

#include "app/shortcuts/app_shortcuts.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace verallo {

namespace {

// The content and the scroll area both take their width from this. With the horizontal bar off,
// content wider than the area would be cut.
constexpr int kContentWidth = 420;

QLabel* textLabel(const QString& text, const ThemeFont& font, const ThemeColor& color,
                  QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise guess the format, and a text that looks like markup would not show
    // literally.
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, font, color);
    return label;
}

ThemeFont bold(ThemeFont font) {
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

KeyCap::KeyCap(QString keys, QWidget* parent) : QWidget(parent), m_keys(std::move(keys)) {
    setAccessibleName(m_keys);
    // Keeps the cap at its hint, so spare width in a row goes to the description.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in.
QFont KeyCap::capFont() const {
    return bold(appTextTheme().bodyMedium.font);
}

QSize KeyCap::sizeHint() const {
    const QFontMetrics metrics(capFont());
    // 10 px of padding and 1 px of border on each side: keys 100 px wide give 122, while keys 60
    // px wide give 82, which kMinWidth raises to 104.
    const int width = metrics.horizontalAdvance(m_keys) + 2 * 10 + 2;
    return {std::max(kMinWidth, width), metrics.height() + 2 * 4 + 2};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px outline falls on whole pixels and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = roundedPath(box, {8, 8, 8, 8});
    painter.fillPath(shape, AppColors::tintBg());
    painter.setPen(QPen(AppColors::separator(), 1));
    painter.drawPath(shape);
    painter.setFont(capFont());
    painter.setPen(AppColors::label());
    painter.drawText(rect(), Qt::AlignCenter, m_keys);
}

QWidget* buildShortcutsHelpContent() {
    const ShortcutsHelp& help = shortcutsHelp();
    const AppTextTheme text = appTextTheme();
    // It has no parent, so the caller must take ownership; the dialog does so through the scroll
    // area's setWidget().
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shortcutsHelpContent"));
    content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* note = textLabel(help.note, text.bodySmall.font, AppColors::secondaryLabel());
    note->setWordWrap(true);
    column->addWidget(note);
    const ThemeFont sectionFont = appFont(kInterFamily, 15, 700, -0.2);
    for (const auto& section : help.sections) {
        column->addSpacing(16);
        column->addWidget(textLabel(section.title, sectionFont, AppColors::label()));
        column->addSpacing(6);
        for (const auto& row : section.rows) {
            auto* line = new QHBoxLayout;
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(12);
            line->addWidget(new KeyCap(row.keys));
            line->addWidget(textLabel(row.description, text.bodyMedium.font, AppColors::label()), 1);
            // Adding the row to the column also gives its cap and label their parent, the content
            // widget.
            column->addLayout(line);
        }
    }
    return content;
}

// The card is built in the callback because its height limit and its close button both need the
// dialog.
SoftDialog* openShortcutsHelp(QWidget* context) {
    return openSoftDialog(context, [](SoftDialog& dialog) -> QWidget* {
        const ShortcutsHelp& help = shortcutsHelp();
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(textLabel(help.title, bold(appTextTheme().titleLarge.font), AppColors::label()));

        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        // Nothing in it takes the keyboard: Tab goes straight to the dialog's button.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content keeps its own size, set by adjustSize() below, instead of being stretched to
        // the viewport.
        scroll->setWidgetResizable(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget { background: transparent; }"));
        QWidget* content = buildShortcutsHelpContent();
        scroll->setWidget(content);
        // It lies on the card; setWidget turns its background on.
        content->setAutoFillBackground(false);
        content->adjustSize();
        // Room for the vertical bar is added beside the content, so the bar doesn't cover the
        // descriptions when it appears.
        scroll->setFixedWidth(kContentWidth + scroll->verticalScrollBar()->sizeHint().width());
        // As tall as the content, within the window; the rest scrolls.
        const QWidget* window = dialog.parentWidget() ? dialog.parentWidget() : &dialog;
        // A 700 px window leaves 500, so content of 640 scrolls and content of 300 is shown whole.
        // A 300 px window gets 160, not 100.
        const int room = std::max(160, window->height() - 200);
        scroll->setFixedHeight(std::min(content->sizeHint().height(), room));
        column->addWidget(scroll);

        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        // Becomes null once the dialog is destroyed, so a late press does nothing.
        QPointer<SoftDialog> self(&dialog);
        actions->addWidget(new KeyButton({.label = help.closeLabel,
                                          .onPressed =
                                              [self] {
                                                  if (self)
                                                      self->pop();
                                              },
                                          .variant = KeyVariant::Quiet,
                                          .compact = true}));
        column->addLayout(actions);
        auto* card = DialogCard::around(body, QMargins(24, 22, 24, 18));
        card->setObjectName(QStringLiteral("shortcutsHelp"));
        card->setAccessibleName(help.title);
        return card;
    });
}

QCoro::Task<> showShortcutsHelp(QWidget* context) {
    // The task starts at once, so the dialog is already open when the caller receives it.
    SoftDialog* dialog = openShortcutsHelp(context);
    co_await dialog->result();
}

} // namespace verallo
