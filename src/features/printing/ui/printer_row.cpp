/*
 * Builds one tappable row and keeps what it shows in step with its state. Changes of subtitle or
 * check mark also rebuild the spoken label through describe(); colours are handled apart from that
 * in restyle(), which runs at construction and on a palette change. The check mark and the loader
 * share the end of the row, and the setters see to it that they are not shown together.
 */
#include "features/printing/ui/printer_row.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "app/ui/verallo_loader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

PrinterRow::PrinterRow(VrIcon icon, QString title, QString subtitle, std::function<void()> onTap,
                       QWidget* parent)
    : FoldHeader(
          12,
          [this, onTap = std::move(onTap)] {
              // The busy flag is read at tap time, so setBusy() has nothing to rewire; an empty
              // action is skipped, as calling it would throw.
              if (!m_busy && onTap)
                  onTap();
          },
          parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(12);
    auto* tile = new TileIcon(icon);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* words = new QWidget;
    auto* column = new QVBoxLayout(words);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title = new TextBlock(std::move(title), appTextTheme().bodyLarge);
    m_subtitle = new TextBlock(subtitle, appTextTheme().bodySmall);
    m_subtitle->setVisible(!subtitle.isEmpty());
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    row->addWidget(words, 1, Qt::AlignVCenter);
    m_check = new QLabel;
    m_check->setTextFormat(Qt::PlainText);
    m_check->setFont(VrIcons::font(22));
    m_check->setText(VrIcons::check.text());
    m_check->hide();
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    m_loader = new VeralloLoader(VeralloSize::Small);
    m_loader->hide();
    row->addWidget(m_loader, 0, Qt::AlignVCenter);
    // The children let mouse events through, so a click on the icon or the text reaches the row
    // itself.
    for (QWidget* child : std::initializer_list<QWidget*>{tile, words, m_check, m_loader})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
    describe();
}

QString PrinterRow::title() const {
    return m_title->text();
}

QString PrinterRow::subtitle() const {
    return m_subtitle->text();
}

void PrinterRow::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    describe();
}

void PrinterRow::setChecked(bool checked) {
    m_checked = checked;
    // A check set while the row is busy stays hidden until setBusy(false) brings it back from
    // m_checked.
    m_check->setVisible(checked && !m_busy);
    describe();
}

void PrinterRow::setBusy(bool busy) {
    m_busy = busy;
    m_loader->setVisible(busy);
    m_check->setVisible(m_checked && !busy);
}

void PrinterRow::changeEvent(QEvent* event) {
    FoldHeader::changeEvent(event);
    // A theme change reaches widgets as a palette change.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        restyle();
}

// The colours are looked up afresh, since those set earlier belong to the old theme.
void PrinterRow::restyle() {
    const auto text = appTextTheme();
    m_title->setStyle(text.bodyLarge);
    auto secondary = text.bodySmall;
    secondary.color = AppColors::secondaryLabel();
    m_subtitle->setStyle(secondary);
    QPalette accent = m_check->palette();
    accent.setColor(QPalette::WindowText, AppColors::accent());
    m_check->setPalette(accent);
}

// A checked row with title "A" and subtitle "B" reads "A, B, seleccionada". It must run after each
// change to one of the three, or screen readers hear the old state.
void PrinterRow::describe() {
    QString label = m_title->text();
    if (!m_subtitle->text().isEmpty())
        label += QStringLiteral(", ") + m_subtitle->text();
    if (m_checked)
        label += QStringLiteral(", seleccionada");
    setAccessibleLabel(label);
}

} // namespace verallo
