/*
 * Lays out a catalogue row as icon, two texts and an optional chevron, on top of FoldHeader, which
 * receives the action. The mark on the left starts as a tile and can be swapped for a coloured
 * glyph, and every change of text also renews the accessible label.
 */
#include "features/catalog/ui/catalog_row.h"

#include "app/theme/theme.h"
#include "app/ui/icon_label.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kChevron{0xE01A};

} // namespace

CatalogRow::CatalogRow(VrIcon icon, QString title, QString subtitle, std::function<void()> onTap,
                       QWidget* parent)
    : FoldHeader(12, onTap, parent), m_icon(icon) {
    // onTap was passed to FoldHeader without being moved, so it can still be tested here and
    // below.
    if (!onTap)
        setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    m_row = row;
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_mark = new TileIcon(icon);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    auto* words = new QWidget;
    auto* column = new QVBoxLayout(words);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const AppTextTheme text = appTextTheme();
    m_title = new TextBlock(std::move(title), text.bodyLarge);
    m_subtitle = new TextBlock(std::move(subtitle), withSecondaryColor(text.bodySmall));
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    row->addWidget(words, 1, Qt::AlignVCenter);
    QList<QWidget*> children{m_mark, words};
    if (onTap) {
        QLabel* chevron = iconLabel(kChevron, 20, AppColors::secondaryLabel());
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        children << chevron;
    }
    // The children let the mouse through, so a press on the icon or the texts reaches the row
    // itself. The attribute also covers the texts inside `words`.
    for (QWidget* child : children)
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    describe();
}

QString CatalogRow::title() const {
    return m_title->text();
}

QString CatalogRow::subtitle() const {
    return m_subtitle->text();
}

void CatalogRow::setTitle(const QString& title) {
    m_title->setText(title);
    describe();
}

void CatalogRow::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    describe();
}

void CatalogRow::setGlyphColor(const ThemeColor& color) {
    // Asking again for the same colour role returns early, so repeated refreshes do not rebuild
    // the glyph.
    if (m_glyphColor && m_glyphColor->role() == color.role())
        return;
    m_glyphColor = color;
    QLabel* glyph = iconLabel(m_icon, 22, color);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setFixedSize(32, 32);
    // The constructor's loop reached only the first mark, so each new glyph needs this set again.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    // replaceWidget() hands back the old layout item, which the caller must delete. That does not
    // delete the widget it held, hence the separate deleteLater().
    delete m_row->replaceWidget(m_mark, glyph);
    m_mark->deleteLater();
    m_mark = glyph;
}

void CatalogRow::describe() {
    setAccessibleLabel(m_title->text() + QStringLiteral(", ") + m_subtitle->text());
}

} // namespace verallo
