/*
 * Shows the platform's usage figures: four cards, a choice of period, a chip for each counter, a
 * chart of its days, and the totals. StatsFlow holds the figures, the period, the selected counter
 * and the failure; the controls only call it, and its changed signal leads to refresh(). That
 * picks the loader, the failure page or the content, and lets fill() write the figures into
 * widgets built once in the constructor. Only the chips and the lower sections are made anew.
 */
#include "features/platform_admin/ui/stats_admin_screen.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/choice_chip.h"
#include "app/ui/empty_state.h"
#include "app/ui/flow_layout.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_label.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/tone_card.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"
#include "features/platform_admin/ui/admin_flows.h"
#include "features/reports/ui/bar_chart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcUsage, "verallo.platform.usage")

constexpr VrIcon kErrorIcon{0xE02A};
constexpr VrIcon kUsers{0xE093};
constexpr VrIcon kShops{0xE086};
constexpr VrIcon kSelling{0xE01C};
constexpr VrIcon kSales{0xE074};
constexpr int kColumnWidth = 760;
constexpr int kPeriods[] = {7, 30, 90};

QString count(qint64 value) {
    return Money::amount(Decimal(static_cast<long long>(value)));
}

// The label takes the spare width and may wrap, while the value keeps to one line at the right
// edge.
QWidget* totalRow(const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(new TextBlock(label, appTextTheme().bodyLarge), 1);
    layout->addWidget(new TextBlock(value, withWeight(appTextTheme().bodyLarge, 600), 1, Qt::AlignRight));
    return row;
}

} // namespace

// Builds each part empty, then connects, draws and reads, in that order: refresh() needs the
// widgets, and the read's changes need the connection.
StatsBody::StatsBody(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_flow(new StatsFlow(container, this)), m_parts(new QStackedWidget) {
    setObjectName(QStringLiteral("statsBody"));
    const AppTextTheme text = appTextTheme();
    // The one way to read the figures again, shared by both retry buttons, the pull, the refresh
    // key and the first read.
    const auto load = [this] {
        fireAndForget(m_flow->load(), lcUsage(), QStringLiteral("reading usage figures"));
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_parts);
    m_loader = loaderPage();
    m_loader->setObjectName(QStringLiteral("loader"));
    m_error = new EmptyState(kErrorIcon, QString(), QStringLiteral("Reintentar"), load);
    m_error->setObjectName(QStringLiteral("error"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);

    auto* warningBox = new QWidget;
    auto* warningRow = new QHBoxLayout(warningBox);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(12);
    warningRow->addWidget(iconLabel(kErrorIcon, 22, AppColors::warning()), 0, Qt::AlignTop);
    m_warningText = new TextBlock(QString(), text.bodyMedium);
    warningRow->addWidget(m_warningText, 1);
    auto* retry = new QPushButton(QStringLiteral("Reintentar"));
    retry->setObjectName(QStringLiteral("retry"));
    retry->setProperty("variant", QStringLiteral("text"));
    connect(retry, &QPushButton::clicked, this, load);
    warningRow->addWidget(retry, 0, Qt::AlignVCenter);
    // For a failure that comes when there are already figures: they stay on screen under this
    // card, where the failure page would hide them.
    m_warning = new ToneCard(warningBox, CardTone::Warning);
    m_warning->setObjectName(QStringLiteral("warning"));
    column->addWidget(m_warning);

    const std::pair<const char*, VrIcon> figures[] = {{"Usuarios", kUsers},
                                                      {"Negocios", kShops},
                                                      {"Negocios que venden hoy", kSelling},
                                                      {"Ventas de hoy", kSales}};
    // Pair 0 takes figures 0 and 1, pair 1 takes 2 and 3. m_cards so ends up in the order of
    // `figures`, which fill() relies on when it writes the values by index.
    for (int pair = 0; pair < 2; ++pair) {
        QList<QWidget*> cards;
        for (int i = pair * 2; i < pair * 2 + 2; ++i) {
            auto* card = new StatCard(QString::fromUtf8(figures[i].first), QStringLiteral("0"), std::nullopt,
                                      std::nullopt, figures[i].second);
            // Two columns of one width, whatever their labels.
            card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_cards << card;
            // True only for the second card of a pair, so each row is card, 12-pixel gap, card.
            if (!cards.isEmpty()) {
                auto* gap = new QWidget;
                gap->setFixedWidth(12);
                cards << gap;
            }
            cards << card;
        }
        column->addWidget(new StatRow(cards));
    }
    column->addWidget(new TextBlock(
        QString::fromUtf8(
            "Las ventas y los negocios de hoy pueden ser parciales: solo se cuentan los 40 negocios "
            "más recientes. Los días se miden en hora UTC."),
        withSecondaryColor(text.bodySmall)));

    m_period = new SegmentedChoice(
        {QString::fromUtf8("7 días"), QString::fromUtf8("30 días"), QString::fromUtf8("90 días")});
    m_period->setObjectName(QStringLiteral("period"));
    m_period->setAccessibleName(QString::fromUtf8("Período"));
    // Index 1 is the 30 days of kPeriods. It is set before the signal is connected, so it cannot
    // start a read by itself.
    m_period->setSelected(1);
    connect(m_period, &SegmentedChoice::chosen, this, [this](int index) {
        // The labels and kPeriods go by the same index, so a new period needs both and a wider
        // clamp. The clamp keeps the lookup inside the array: -1 would give 7 days and 3 would
        // give 90.
        fireAndForget(m_flow->setPeriod(kPeriods[std::clamp(index, 0, 2)]), lcUsage(),
                      QStringLiteral("reading another period"));
    });
    column->addWidget(m_period);

    m_chipsBox = new QWidget;
    // Given its parent, the layout installs itself on the box; fill() reaches it through
    // m_chipsBox->layout().
    new FlowLayout(8, 8, m_chipsBox);
    column->addWidget(m_chipsBox);

    m_chartBox = new QWidget;
    auto* chartColumn = new QVBoxLayout(m_chartBox);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(4);
    m_chart = new BarChart({}, {}, {}, QStringLiteral("Uso diario"));
    chartColumn->addWidget(m_chart);
    auto* ends = new QHBoxLayout;
    m_firstDay = new TextBlock(QString(), withSecondaryColor(text.bodySmall), 1);
    m_lastDay = new TextBlock(QString(), withSecondaryColor(text.bodySmall), 1, Qt::AlignRight);
    ends->addWidget(m_firstDay, 1);
    ends->addWidget(m_lastDay, 1);
    chartColumn->addLayout(ends);
    column->addWidget(m_chartBox);

    // A layout of its own, so that fill() can append the totals and the versions and still have
    // them land between the chart and the closing stretch.
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(16);
    column->addLayout(m_sections);
    column->addStretch(1);

    auto* scroll = verticalScroll(content);
    scroll->setObjectName(QStringLiteral("content"));
    new PullToRefresh(scroll, load);
    m_content = new VrColumn(scroll, kColumnWidth);
    for (QWidget* part : {m_loader, static_cast<QWidget*>(m_error), m_content})
        m_parts->addWidget(part);
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, load);
    connect(m_flow, &StatsFlow::changed, this, [this] { refresh(); });
    refresh();
    load();
}

QWidget* StatsBody::shownPart() const {
    return m_parts->currentWidget();
}

// Figures that were read once win over everything else: loading then only dims the chart and a
// failure shows as the warning. Without figures, the failure page waits until no read is running,
// so a retry goes back to the loader.
void StatsBody::refresh() {
    if (!m_flow->stats()) {
        if (m_flow->error() && !m_flow->isLoading()) {
            m_error->setMessage(*m_flow->error());
            m_parts->setCurrentWidget(m_error);
        } else {
            m_parts->setCurrentWidget(m_loader);
        }
        return;
    }
    fill();
    m_parts->setCurrentWidget(m_content);
}

// Needs figures to be there; refresh() checks that before it calls. It runs on every change of the
// flow, so each part must be correct when written over an earlier state.
void StatsBody::fill() {
    const AdminStats& stats = *m_flow->stats();
    m_warning->setVisible(m_flow->error().has_value());
    m_warningText->setText(m_flow->error().value_or(QString()));
    // The same order as the cards made in the constructor: users, businesses, businesses selling
    // today, sales today.
    const qint64 values[] = {stats.users, stats.businesses, stats.businessesSellingToday, stats.salesToday};
    for (int i = 0; i < 4; ++i)
        m_cards[i]->setValue(count(values[i]));

    // The chips are made again only when the counters change: the focus stays on the one pressed.
    const QStringList keys = stats.counterKeys();
    if (keys != m_chipKeys) {
        for (ChoiceChip* chip : m_chips) {
            m_chipsBox->layout()->removeWidget(chip);
            // Later, not at once, since this can run from inside a chip's own press.
            chip->deleteLater();
        }
        m_chips.clear();
        m_chipKeys = keys;
        for (const QString& key : keys) {
            auto* chip = new ChoiceChip(
                statsKeyName(key), [this, key] { return m_flow->selectedKey() == key; },
                [this, key] { m_flow->select(key); });
            m_chips << chip;
            m_chipsBox->layout()->addWidget(chip);
        }
    }
    // Done on every pass, because another counter can be selected while the set of chips stays the
    // same.
    for (ChoiceChip* chip : m_chips)
        chip->sync();
    m_chipsBox->setVisible(!keys.isEmpty());
    // Chips made later still come between the period and the chart, as drawn.
    QWidget* before = m_period;
    // Links the focus in a chain: period, first chip, second chip and so on, then the chart.
    // Without chips the chart follows the period directly.
    for (ChoiceChip* chip : m_chips) {
        QWidget::setTabOrder(before, chip);
        before = chip;
    }
    QWidget::setTabOrder(before, m_chart);

    const QString key = m_flow->selectedKey();
    const QList<QPair<QDate, double>> daily = stats.daily(key);
    // A counter without days hides the chart with its two end dates and leaves their old contents
    // unread.
    m_chartBox->setVisible(!daily.isEmpty());
    if (!daily.isEmpty()) {
        QList<double> counts;
        QStringList labels;
        for (const auto& [day, n] : daily) {
            counts << n;
            // Up to 7 bars get weekday names; with 30 or 90 each bar gets an empty label, so
            // labels and counts keep the same length.
            labels << (daily.size() <= 7 ? spanishShortWeekdayName(day.dayOfWeek()) : QString());
        }
        // The chart asks for this text after fill() has returned, so the function keeps its own
        // copy of the days. Index 2 gives the third day and its count.
        m_chart->setData(counts, labels, [daily](int index) {
            return spanishShortDay(daily[index].first) + QStringLiteral(": ") +
                   count(qint64(daily[index].second));
        });
        // Looked up with find() because the selected counter may have no total in these figures;
        // it is then spoken as 0.
        const auto total = stats.totals.find(key);
        m_chart->setSpokenLabel(statsKeyName(key) + QStringLiteral(", ") +
                                QString::number(total == stats.totals.end() ? 0 : total->second) +
                                QStringLiteral(" en ") + QString::number(stats.days) +
                                QString::fromUtf8(" días. Toca una barra para ver el día."));
        m_firstDay->setText(spanishShortDay(daily.first().first));
        m_lastDay->setText(spanishShortDay(daily.last().first));
    }
    m_chart->setDimmed(m_flow->isLoading());

    // `old` is a copy of each pointer, so the fields still point to the removed sections after the
    // loop and are cleared below. Without that, m_versions would dangle when the new figures have
    // no versions.
    for (QWidget* old : {m_totals, m_versions})
        if (old) {
            m_sections->removeWidget(old);
            old->deleteLater();
        }
    m_totals = nullptr;
    m_versions = nullptr;
    if (!keys.isEmpty()) {
        QList<QWidget*> rows;
        // at() throws for a missing key, so every key that counterKeys() gives must have a total.
        for (const QString& each : keys)
            rows << totalRow(statsKeyName(each), count(stats.totals.at(each)));
        m_totals = new GroupedSection(rows, false,
                                      QStringLiteral("Totales de ") + QString::number(m_flow->period()) +
                                          QString::fromUtf8(" días"));
    } else {
        m_totals = new TextBlock(QString::fromUtf8("Todavía no hay eventos en este período."),
                                 withSecondaryColor(appTextTheme().bodyMedium));
    }
    m_totals->setObjectName(QStringLiteral("totals"));
    m_sections->addWidget(m_totals);
    const QList<QPair<QString, qint64>> versions = stats.topVersions();
    // Without versions there is no section at all, and m_versions stays null for the next pass.
    if (!versions.isEmpty()) {
        QList<QWidget*> rows;
        for (const auto& [version, n] : versions)
            rows << totalRow(version, count(n));
        m_versions = new GroupedSection(rows, false, QString::fromUtf8("Aperturas por versión"));
        m_versions->setObjectName(QStringLiteral("versions"));
        m_sections->addWidget(m_versions);
    }
}

// As the last step, start() runs the check, which may build the StatsBody and so begin its first
// read. The container is captured by pointer and must outlive the screen.
StatsAdminScreen::StatsAdminScreen(ProviderContainer& container, QWidget* parent)
    : PlatformAdminFrame(
          container, QString::fromUtf8("Estadísticas de uso"),
          [scope = &container] { return new StatsBody(*scope); }, parent) {
    setObjectName(QStringLiteral("statsAdminScreen"));
    start();
}

} // namespace verallo
