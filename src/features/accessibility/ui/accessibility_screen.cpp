#include "features/accessibility/ui/accessibility_screen.h"

#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/grouped_section.h"
#include "app/ui/screen_intro.h"
#include "app/ui/settings_row.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace verallo {

namespace {

constexpr std::array<double, 3> kScales{1.0, 1.15, 1.3};
constexpr int kColumnWidth = 640;

int scaleIndex(double scale) {
    for (size_t i = 0; i < kScales.size(); ++i)
        if (kScales[i] == scale)
            return int(i);
    return 0;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QWidget* previewRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("a11yPreview"));
    auto* layout = new QHBoxLayout(row);
    auto* texts = new QVBoxLayout;
    auto* title = plainLabel(QStringLiteral("Venta de hoy: 1 250 CUP"), row);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* subtitle = plainLabel(QStringLiteral("Así se verán los textos en la app"), row);
    setTextColor(subtitle, AppColors::secondaryLabel());
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto* check = new QLabel(row);
    check->setTextFormat(Qt::PlainText);
    setTextStyle(check, VrIcons::font(22), AppColors::accent2());
    check->setText(vrIconText(0xE022));
    layout->addWidget(check);
    return row;
}

} // namespace

AccessibilityScreen::AccessibilityScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = QStringLiteral("Letra y contraste")}, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("accessibilityScreen"));
    QVBoxLayout* layout = scrollingColumn(kColumnWidth, QMargins(16, 16, 16, 16));
    layout->setSpacing(16);

    addIntro(
        layout,
        new ScreenIntro(QStringLiteral("accessibility"), VrIcons::visibility, QStringLiteral("Ver mejor"),
                        QStringLiteral("Elige el tamaño de la letra y, si lo necesitas, más contraste. Se "
                                       "guarda en este teléfono.")),
        QMargins());

    m_size = new SegmentedChoice(
        {QStringLiteral("Normal"), QStringLiteral("Grande"), QStringLiteral("Muy grande")});
    m_size->setObjectName(QStringLiteral("textSizeChoice"));
    connect(m_size, &SegmentedChoice::chosen, this, [this](int index) {
        m_watch.container().notifier(accessibilityProvider).setScale(kScales[size_t(index)]);
    });
    layout->addWidget(new GroupedSection({m_size}, true, QStringLiteral("Tamaño de letra")));

    // A row of the kit: the switch keeps its room whatever the text size, and carries the title as its name.
    auto* contrast = new SwitchRow(SettingsRowSpec{VrIcon{}, std::nullopt, QStringLiteral("Alto contraste")});
    m_contrast = contrast->toggle();
    m_contrast->setObjectName(QStringLiteral("highContrastSwitch"));
    connect(m_contrast, &QCheckBox::clicked, this,
            [this](bool on) { m_watch.container().notifier(accessibilityProvider).setContrast(on); });
    layout->addWidget(new GroupedSection(
        {contrast}, true, QStringLiteral("Contraste"),
        QStringLiteral("Oscurece los textos grises y los bordes para que se vean más claros.")));

    layout->addWidget(new GroupedSection({previewRow()}, true, QStringLiteral("Vista previa")));
    layout->addStretch(1);
    refresh();
}

void AccessibilityScreen::refresh() {
    const auto state = m_watch.watch(accessibilityProvider);
    const A11y a11y = state.valueOrNull().value_or(A11y{});
    m_size->setSelected(scaleIndex(a11y.textScale));
    m_contrast->setChecked(a11y.highContrast);
}

UiModeSwitch::UiModeSwitch(ProviderContainer& container, QWidget* parent)
    : SegmentedChoice({QStringLiteral("Sencillo"), QStringLiteral("Completo")}, parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("uiModeSwitch"));
    connect(this, &SegmentedChoice::chosen, this, [this](int index) {
        m_watch.container().notifier(uiModeProvider).set(index == 0 ? kBasicMode : kFullMode);
    });
    refresh();
}

void UiModeSwitch::refresh() {
    setSelected(m_watch.watch(isBasicModeProvider) ? 0 : 1);
}

} // namespace verallo
