#include "features/notices/ui/notice_settings_section.h"

#include "app/messages/time_picker.h"
#include "app/theme/theme.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/grouped_section.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/notices/data/notice_center.h"
#include "features/notices/data/notice_texts.h"
#include "features/notices/ui/notice_card.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kMoon{0xE060};
constexpr VrIcon kSun{0xE087};

// A row with a tinted icon, a title and, when given, a subtitle, and at its end `trailing`.
QWidget* rowBody(QWidget* row, VrIcon icon, std::optional<ThemeColor> tint, const QString& title,
                 const QString& subtitle, QWidget* trailing) {
    const AppTextTheme text = appTextTheme();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(new TileIcon(icon, tint), 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    // A title alone sits in the middle of the row, beside its icon.
    words->addStretch(1);
    words->addWidget(new TextBlock(title, text.bodyLarge));
    if (!subtitle.isEmpty())
        words->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall)));
    words->addStretch(1);
    layout->addLayout(words, 1);
    layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

QCheckBox* newSwitch(const QString& name) {
    auto* box = new QCheckBox;
    // Drawn by the theme as a switch: it turns a setting on and off.
    box->setProperty("switch", true);
    box->setAccessibleName(name);
    return box;
}

// A row that opens the time picker; one button for screen readers, with its time.
class TimeRow : public FoldHeader {
public:
    TimeRow(std::function<void()> onTap) : FoldHeader(12, std::move(onTap)) {}
    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }
};

void persist(QCoro::Task<> saving) {
    fireAndForget(std::move(saving), lcDatabase(), QStringLiteral("storing the notice preferences"));
}

} // namespace

NoticeSettingsSection::NoticeSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("noticeSettingsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_kindsHolder = new QVBoxLayout;
    m_kindsHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_kindsHolder);

    m_quiet = newSwitch(QStringLiteral("No molestar de noche"));
    m_quiet->setObjectName(QStringLiteral("quietSwitch"));
    connect(m_quiet, &QCheckBox::clicked, this,
            [this](bool on) { persist(m_watch.container().notifier(noticePrefsProvider).setQuiet(on)); });
    auto* quietRow =
        rowBody(new QWidget, kMoon, std::nullopt, QStringLiteral("No molestar de noche"), {}, m_quiet);

    const AppTextTheme text = appTextTheme();
    m_fromValue = new TextBlock(QString(), withSecondaryColor(text.bodyLarge));
    m_toValue = new TextBlock(QString(), withSecondaryColor(text.bodyLarge));
    m_from =
        rowBody(new TimeRow([this] { fireAndForget(pick(true), lcApp(), QStringLiteral("picking a time")); }),
                kMoon, std::nullopt, QStringLiteral("Desde"), {}, m_fromValue);
    m_from->setObjectName(QStringLiteral("quietFrom"));
    m_to = rowBody(
        new TimeRow([this] { fireAndForget(pick(false), lcApp(), QStringLiteral("picking a time")); }), kSun,
        std::nullopt, QStringLiteral("Hasta"), {}, m_toValue);
    m_to->setObjectName(QStringLiteral("quietTo"));
    m_quietGroup = new GroupedSection(
        {quietRow, m_from, m_to}, true, QStringLiteral("Horas de silencio"),
        QStringLiteral("En ese horario los avisos se guardan en la campana pero el teléfono no te molesta."));
    column->addWidget(m_quietGroup);
    refresh();
}

void NoticeSettingsSection::buildKinds(bool isAdmin) {
    m_builtFor = isAdmin;
    if (m_kinds) {
        m_kindsHolder->removeWidget(m_kinds);
        m_kinds->deleteLater();
    }
    m_switches.clear();
    m_order = noticeTypesFor(isAdmin);
    QList<QWidget*> rows;
    for (const NoticeType type : m_order) {
        const NoticeKind& kind = noticeKind(type);
        const QString label = QString::fromUtf8(kind.label);
        QCheckBox* box = newSwitch(label);
        box->setObjectName(QStringLiteral("switch-") + noticeTypeName(type));
        connect(box, &QCheckBox::clicked, this, [this, type](bool on) {
            persist(m_watch.container().notifier(noticePrefsProvider).setEnabled(type, on));
        });
        m_switches[type] = box;
        rows << rowBody(new QWidget, VrIcon{kind.icon}, noticeToneColor(kind.tone), label,
                        QString::fromUtf8(kind.description), box);
    }
    m_kinds = new GroupedSection(
        rows, true, QStringLiteral("Avisos"),
        QStringLiteral(
            "Todo llega siempre a la campana de Inicio. Estos interruptores deciden cuáles también "
            "suenan como notificación del teléfono, que llega mientras la app está abierta o en "
            "segundo plano reciente."));
    m_kindsHolder->addWidget(m_kinds);
    // Made after the quiet hours: Tab still goes down the section as drawn.
    chainTabs({m_kinds, m_quietGroup});
}

void NoticeSettingsSection::refresh() {
    const auto membership = m_watch.watch(membershipProvider).valueOrNull();
    const bool isAdmin = membership && *membership && (*membership)->isAdmin();
    if (m_builtFor != isAdmin)
        buildKinds(isAdmin);
    const NoticePrefs prefs = m_watch.watch(noticePrefsProvider).valueOrNull().value_or(NoticePrefs{});
    for (const auto& [type, box] : m_switches) {
        const QSignalBlocker quiet(box);
        box->setChecked(prefs.isOn(type));
    }
    {
        const QSignalBlocker quiet(m_quiet);
        m_quiet->setChecked(prefs.quiet);
    }
    m_from->setVisible(prefs.quiet);
    m_to->setVisible(prefs.quiet);
    m_fromValue->setText(hhmm(prefs.fromMin));
    m_toValue->setText(hhmm(prefs.toMin));
    static_cast<FoldHeader*>(m_from)->setAccessibleLabel(QStringLiteral("Desde, ") + hhmm(prefs.fromMin));
    static_cast<FoldHeader*>(m_to)->setAccessibleLabel(QStringLiteral("Hasta, ") + hhmm(prefs.toMin));
}

QList<QCheckBox*> NoticeSettingsSection::kindSwitches() const {
    QList<QCheckBox*> boxes;
    for (const NoticeType type : m_order)
        boxes << m_switches.at(type);
    return boxes;
}

QCheckBox* NoticeSettingsSection::switchOf(NoticeType type) const {
    const auto found = m_switches.find(type);
    return found == m_switches.end() ? nullptr : found->second;
}

QString NoticeSettingsSection::fromText() const {
    return m_fromValue->text();
}

QString NoticeSettingsSection::toText() const {
    return m_toValue->text();
}

QCoro::Task<> NoticeSettingsSection::pick(bool from) {
    QPointer<NoticeSettingsSection> self(this);
    const NoticePrefs prefs = m_watch.container().notifier(noticePrefsProvider).current();
    const int current = from ? prefs.fromMin : prefs.toMin;
    const std::optional<QTime> picked = co_await pickTime(
        this, timeOfMin(current), from ? QStringLiteral("Silencio desde") : QStringLiteral("Silencio hasta"));
    if (!self || !picked)
        co_return;
    const int minutes = picked->hour() * 60 + picked->minute();
    NoticePrefsController& controller = self->m_watch.container().notifier(noticePrefsProvider);
    co_await (from ? controller.setRange(minutes, std::nullopt) : controller.setRange(std::nullopt, minutes));
}

} // namespace verallo
