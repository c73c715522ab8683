/*
 * Builds the rows of a settings page and two pieces of warning dialogs. The three row kinds
 * inherit `RowTexts` and call `build` in their constructor, which creates the labels; the setters
 * and `restyle` rely on that having happened. A palette change reaches each row's `changeEvent`,
 * which has `restyle` compute the text styles again from the saved spec.
 */
#include "app/ui/settings_row.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/plain_label.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Reads the theme at each call, so calling it again gives the style for the new theme. Only the
// `centred` and `danger` flags of the spec matter here.
TextStyle titleStyle(const SettingsRowSpec& spec) {
    TextStyle style = withWeight(appTextTheme().bodyLarge, spec.centred ? 600 : 500);
    return spec.danger ? withColor(style, AppColors::danger()) : style;
}

TextStyle subtitleStyle() {
    return withSecondaryColor(appTextTheme().bodySmall);
}

// The hub's chevron glyph.
constexpr VrIcon kChevron{0xE01A};

bool isThemeChange(const QEvent* event) {
    return event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange;
}

// The chevron of a row that opens a page, in the secondary label colour of the moment.
class RowChevron : public QWidget {
public:
    RowChevron() {
        setFixedSize(24, 24);
        // A click on the chevron falls through to the row under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is read at each paint, which is why `restyle` has nothing to do for the
        // chevron.
        painter.setPen(AppColors::secondaryLabel());
        painter.setFont(VrIcons::font(20));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, kChevron.text());
    }
};

} // namespace

QString RowTexts::title() const {
    return m_title->text();
}

// A centred row has no subtitle label and answers with an empty string.
QString RowTexts::subtitle() const {
    return m_subtitle ? m_subtitle->text() : QString();
}

void RowTexts::setTitle(const QString& title) {
    m_title->setText(title);
    textsChanged();
}

// Does nothing on a centred row. An empty subtitle hides its label, so that the title alone is
// centred in height.
void RowTexts::setSubtitle(const QString& subtitle) {
    if (!m_subtitle)
        return;
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    textsChanged();
}

void RowTexts::build(QWidget* row, const SettingsRowSpec& spec, QWidget* trailing) {
    // Kept for `restyle`, which needs the flags. The texts in this copy are not updated by the
    // setters; the labels hold the current ones.
    m_spec = spec;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 11, 12, 11);
    layout->setSpacing(12);
    if (!spec.icon.isNull()) {
        // Danger wins over the spec's own tint; with neither, the icon gets no tint at all.
        std::optional<ThemeColor> tint;
        if (spec.danger)
            tint = AppColors::danger();
        else if (spec.tint)
            tint = ThemeColor(*spec.tint);
        auto* icon = new TileIcon(spec.icon, tint);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A title alone sits in the middle of the row, beside its icon.
    texts->addStretch(1);
    const Qt::Alignment alignment = spec.centred ? Qt::AlignHCenter : Qt::AlignLeft;
    m_title = new TextBlock(spec.title, titleStyle(spec), 2, alignment);
    m_title->setObjectName(QStringLiteral("rowTitle"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    if (!spec.centred) {
        m_subtitle = new TextBlock(spec.subtitle, subtitleStyle(), spec.subtitleLines, alignment);
        m_subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_subtitle->setVisible(!spec.subtitle.isEmpty());
        texts->addWidget(m_subtitle);
    }
    texts->addStretch(1);
    // The stretch gives the texts all the spare width, which pushes `trailing` and then the
    // chevron to the end of the row.
    layout->addLayout(texts, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    if (spec.chevron) {
        m_chevron = new RowChevron;
        layout->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
}

void RowTexts::setChevronVisible(bool visible) {
    if (m_chevron)
        m_chevron->setVisible(visible);
}

// A card 400 wide leaves 352 for the text. A text 600 high there gets an area of exactly 440 that
// scrolls; one 200 high gets exactly 200.
QWidget* scrollingText(QWidget* text, int cardWidth) {
    constexpr int kMostHeight = 440;
    // The card's column is inset by 24 on each side.
    const int width = std::max(0, cardWidth - 48);
    // A wrapped text's height depends on its width, so the layout is asked for the height at this
    // width; a widget without a layout only has its size hint.
    const int height =
        text->layout() ? text->layout()->totalHeightForWidth(width) : text->sizeHint().height();
    QScrollArea* area = verticalScroll(text);
    area->setMinimumHeight(std::min(height, kMostHeight));
    area->setMaximumHeight(std::max(std::min(height, kMostHeight), 1));
    return area;
}

QLabel* dangerGlyph(VrIcon icon, int size) {
    QLabel* glyph = plainLabel(icon.text(), TextStyle{VrIcons::font(size), AppColors::danger()});
    // Without a name of its own, the label would offer screen readers the bare icon character.
    glyph->setAccessibleName(QStringLiteral("Aviso"));
    return glyph;
}

void RowTexts::restyle() {
    m_title->setStyle(titleStyle(m_spec));
    if (m_subtitle)
        m_subtitle->setStyle(subtitleStyle());
}

SettingsRow::SettingsRow(SettingsRowSpec spec, std::function<void()> onTap, QWidget* parent)
    : FoldHeader(12, std::move(onTap), parent), m_loader(new VeralloLoader(VeralloSize::Small)) {
    setObjectName(QStringLiteral("settingsRow"));
    setAccessibleName(spec.title);
    // Hidden explicitly, so showing the row does not show the loader as well; `setBusy` does that.
    m_loader->hide();
    build(this, spec, m_loader);
    // `build` does not call `textsChanged`, so the first label is set here, once the texts that it
    // reads exist.
    describe();
}

void SettingsRow::setBusy(bool busy) {
    m_busy = busy;
    m_loader->setVisible(busy);
}

// While busy it answers true without passing the press on to `FoldHeader`.
bool SettingsRow::accessibleNodePress() {
    if (m_busy)
        return true;
    return FoldHeader::accessibleNodePress();
}

// Joins the texts into one label with a pause at each break: "Copia" with the subtitle "Hoy\n3 MB"
// becomes "Copia. Hoy. 3 MB". The replacement works on a copy, as `replace` changes its string in
// place.
void SettingsRow::describe() {
    const QString sub = subtitle();
    setAccessibleLabel(sub.isEmpty() ? title()
                                     : title() + QStringLiteral(". ") +
                                           QString(sub).replace(QLatin1Char('\n'), QStringLiteral(". ")));
}

void SettingsRow::changeEvent(QEvent* event) {
    FoldHeader::changeEvent(event);
    if (isThemeChange(event))
        restyle();
}

InfoRow::InfoRow(SettingsRowSpec spec, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("infoRow"));
    setAccessibleName(spec.title);
    build(this, spec, nullptr);
}

void InfoRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isThemeChange(event))
        restyle();
}

SwitchRow::SwitchRow(SettingsRowSpec spec, QWidget* parent) : QWidget(parent), m_toggle(new QCheckBox) {
    setObjectName(QStringLiteral("switchRow"));
    // Drawn by the theme as a switch: it turns a setting on and off.
    m_toggle->setProperty("switch", true);
    // The name and description go on the switch, since it is what takes the focus and is read out,
    // not the row around it.
    m_toggle->setAccessibleName(spec.title);
    m_toggle->setAccessibleDescription(spec.subtitle);
    build(this, spec, m_toggle);
}

void SwitchRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isThemeChange(event))
        restyle();
}

} // namespace verallo
