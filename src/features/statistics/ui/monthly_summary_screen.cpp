/*
 * Shows an administrator one month's income, expenses and result, and exports them as PDF or
 * Excel. shift() changes m_month and subscribe() then listens to that month's provider, copies its
 * value into m_summary and calls present(). present() first decides by membership between the
 * notice page and the figures, then shows the loader, the failure or the body, and calls
 * showSummary() when the summary differs from m_shown. exportAs() works from m_shown, the summary
 * the body was last built from, and shares m_busy with showSummary() so that buttons made during
 * an export start disabled.
 */
#include "features/statistics/ui/monthly_summary_screen.h"

#include "app/messages/message_bar.h"
#include "app/notifications/save_as_share_sheet.h"
#include "app/notifications/save_file_dialog.h"
#include "app/state/intro_store.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/empty_state.h"
#include "app/ui/grouped_section.h"
#include "app/ui/icon_button.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/screen_intro.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/notifications/share_file.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "features/exports/data/export_flow.h"
#include "features/statistics/ui/stat_pair.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr int kColumnWidth = 720;
constexpr VrIcon kIntroIcon{0xE916};
constexpr VrIcon kLockIcon{0xE897};
constexpr VrIcon kCloudOffIcon{0xE2C1};
constexpr VrIcon kPrevious{0xE5CB};
constexpr VrIcon kNext{0xE5CC};

const QString kMonthlyExportFailed =
    QStringLiteral("No se pudo exportar. Necesita conexión: revísala e inténtalo de nuevo.");

// Reads one figure of the summary. It may throw on a value that does not parse; showSummary()
// calls it inside its try block for that reason.
Decimal amountOf(const Json& object, const char* key) {
    return Money::parse(fieldOrNull(object, key));
}

// A line of a section: a label at the left and a value at the right.
QWidget* lineRow(const QString& label, const QString& value, const TextStyle& valueStyle) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new TextBlock(label, text.bodyMedium), 1);
    // An empty value adds no second block, so the label has the full width. The sentences shown in
    // place of an empty list use this.
    if (!value.isEmpty())
        layout->addWidget(new TextBlock(value, valueStyle, 1, Qt::AlignRight), 0, Qt::AlignVCenter);
    return row;
}

// A method's line: its label over what it collected in its own currency, the base amount at the right.
QWidget* methodRow(const QString& title, const QString& subtitle, const QString& value) {
    const AppTextTheme text = appTextTheme();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextBlock(title, text.bodyLarge, 1));
    words->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall), 1));
    layout->addLayout(words, 1);
    layout->addWidget(new TextBlock(value, withWeight(text.bodyLarge, 700), 1, Qt::AlignRight), 0,
                      Qt::AlignVCenter);
    return row;
}

} // namespace

// Builds the two pages and everything in them once; later changes touch only texts, visibility and
// the content of m_bodyBox.
MonthlySummaryScreen::MonthlySummaryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { present(); }),
      // The month before the shop's own, whatever month the computer's clock is in.
      m_month(startingMonth(businessNow().date())), m_pages(new QStackedWidget) {
    setObjectName(QStringLiteral("monthlySummaryScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);

    // Added first, so the stack starts on this page and the figures are not shown before present()
    // has looked at the membership.
    m_notForYou = new EmptyState(
        kLockIcon, QStringLiteral("Este resumen solo lo ve el dueño o administrador del negocio."));
    m_pages->addWidget(m_notForYou);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 8, kSide, 24);
    column->setSpacing(0);
    auto* intro =
        new ScreenIntro(QStringLiteral("resumen-mes"), kIntroIcon, QStringLiteral("Resumen del mes"),
                        QStringLiteral("Lo que entró, lo que gastaste y lo que te quedó en el mes. Te "
                                       "sirve para tus cuentas y tu declaración."),
                        QStringLiteral("resumen-mes"));
    bindScreenIntro(intro, container);
    column->addWidget(intro);
    column->addSpacing(8);

    auto* months = new QHBoxLayout;
    months->setSpacing(8);
    m_previous = new IconButton(kPrevious, 24, QStringLiteral("Mes anterior"));
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    connect(m_previous, &QToolButton::clicked, this, [this] { shift(-1); });
    m_title = new TextBlock(QString(), withWeight(appTextTheme().titleLarge, 700), 1, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("monthTitle"));
    m_next = new IconButton(kNext, 24, QStringLiteral("Mes siguiente"));
    m_next->setObjectName(QStringLiteral("nextMonth"));
    connect(m_next, &QToolButton::clicked, this, [this] { shift(1); });
    months->addWidget(m_previous);
    months->addWidget(m_title, 1, Qt::AlignVCenter);
    months->addWidget(m_next);
    column->addLayout(months);
    column->addSpacing(8);

    // The loader sits in a box of its own so that its wide margins disappear with it; present()
    // and loader() therefore deal with the box.
    m_loaderBox = new QWidget;
    auto* loaderLayout = new QVBoxLayout(m_loaderBox);
    loaderLayout->setContentsMargins(48, 48, 48, 48);
    m_loader = new VeralloLoader(VeralloSize::Medium);
    loaderLayout->addWidget(m_loader, 0, Qt::AlignHCenter);
    column->addWidget(m_loaderBox);
    // Stands inside the scrolled content, so the pull its text asks for works while it shows.
    m_failure =
        new EmptyState(kCloudOffIcon, QStringLiteral("Este resumen necesita internet.\nConéctate y desliza "
                                                     "hacia abajo para intentarlo de nuevo."));
    m_failure->setFixedHeight(300);
    column->addWidget(m_failure);
    // Outlives the bodies put in it: showSummary() replaces the widget inside, and present() shows
    // or hides this one.
    m_bodyBox = new QWidget;
    auto* bodyLayout = new QVBoxLayout(m_bodyBox);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bodyBox);
    column->addStretch(1);

    QScrollArea* scroll = verticalScroll(content);
    new PullToRefresh(scroll, [this] { refresh(); });
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is in this screen or one of its children, which leaves it
    // free for other screens in the same window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { refresh(); });
    m_admin = new VrColumn(scroll, kColumnWidth);
    m_pages->addWidget(m_admin);
    // Last on purpose: it runs present(), which needs both pages, the month row and the three
    // boxes to exist.
    subscribe();
}

// Asks the stack which page is current, since QStackedWidget shows and hides its pages itself.
EmptyState* MonthlySummaryScreen::notForYou() const {
    return m_pages->currentWidget() == m_notForYou ? m_notForYou : nullptr;
}

// The page is checked as well as the box. present() returns early for a user who is not an
// administrator, so the boxes keep the flags of an earlier turn and would otherwise still report a
// loader. failure() and body() need the same check.
VeralloLoader* MonthlySummaryScreen::loader() const {
    return notForYou() || m_loaderBox->isHidden() ? nullptr : m_loader;
}

EmptyState* MonthlySummaryScreen::failure() const {
    return notForYou() || m_failure->isHidden() ? nullptr : m_failure;
}

QWidget* MonthlySummaryScreen::body() const {
    return notForYou() || m_bodyBox->isHidden() ? nullptr : m_body;
}

// Moves by whole months, -1 for the left arrow and 1 for the right one. No target, or the month
// already shown, leaves the screen and its subscription alone.
void MonthlySummaryScreen::shift(int by) {
    const std::optional<YearMonth> target = shiftedMonth(m_month, by, businessNow().date());
    if (!target || *target == m_month)
        return;
    m_month = *target;
    subscribe();
}

// Only marks the current month's value as out of date. The new value arrives through the listener
// set in subscribe(), so nothing is presented here.
void MonthlySummaryScreen::refresh() {
    m_watch.container().invalidate(monthlySummaryProvider(m_month));
}

// Must follow each change of m_month, because the provider is picked by the month at the time of
// the call. The assignment puts the new month's subscription in the place of the earlier one.
void MonthlySummaryScreen::subscribe() {
    m_subscription = m_watch.container().listen(monthlySummaryProvider(m_month), [this](const auto& next) {
        m_summary = next;
        m_watch.scheduleUpdate();
    });
    // Takes the value as it stands now, be it loading, failed or ready, so the new month's title
    // and state appear at once and not with the first change.
    m_summary = m_watch.container().read(monthlySummaryProvider(m_month));
    present();
}

// Sets the page, the arrow, the title and the visible box from the current state. It is both the
// watcher's callback and the last step of subscribe().
void MonthlySummaryScreen::present() {
    // Watched and not just read, so a change of membership or role brings the screen back here.
    // value_or() flattens the two optionals: no value yet and no membership both give nullopt, and
    // so the notice page.
    const std::optional<Membership> membership =
        m_watch.watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    if (!membership || !membership->isAdmin()) {
        m_pages->setCurrentWidget(m_notForYou);
        return;
    }
    m_pages->setCurrentWidget(m_admin);
    // Checked at every turn: a screen left open into a new month lets the month before it be left.
    m_next->setEnabled(!isCurrentMonth(m_month, businessNow().date()));
    m_title->setText(monthName(m_month));
    enum class Shown { Loading, Failed, Empty, Summary };
    // An empty summary matches none of the three boxes below, so all of them are hidden and only
    // the introduction and the month row remain.
    const Shown shown =
        m_summary.when([](const Json& summary) { return summary.empty() ? Shown::Empty : Shown::Summary; },
                       [] { return Shown::Loading; }, [](std::exception_ptr) { return Shown::Failed; });
    m_loaderBox->setVisible(shown == Shown::Loading);
    m_failure->setVisible(shown == Shown::Failed);
    m_bodyBox->setVisible(shown == Shown::Summary);
    // Skips the rebuild when a refresh brings the same figures. m_shown is unset until the first
    // summary, which therefore always gets built.
    if (shown == Shown::Summary && m_shown != *m_summary.valueOrNull())
        showSummary(*m_summary.valueOrNull());
}

// Builds the body anew from top to bottom: cards, methods, other figures, weeks, then the export
// buttons and the note. m_lines collects the text of the rows in the same order, with a bar
// between the parts, and is emptied first together with m_cards, whose cards go away with the old
// body.
void MonthlySummaryScreen::showSummary(const Json& summary) {
    const AppTextTheme text = appTextTheme();
    auto* next = new QWidget;
    auto* layout = new QVBoxLayout(next);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_cards.clear();
    m_lines.clear();
    // One block covers all the figures, so a value that does not read ends them at that point. The
    // sections already in the layout stay, and the buttons and the note after the block are still
    // added.
    try {
        const Decimal expensesUsd = amountOf(summary, "expenses_usd");
        const Decimal net = amountOf(summary, "net_cup");
        auto* collected = new StatCard(
            QStringLiteral("Ingresos cobrados"), Money::cup(amountOf(summary, "revenue_cup")),
            countText(fieldOrNull(summary, "sales_count")) + QStringLiteral(" ventas"), AppColors::success());
        auto* cost =
            new StatCard(QStringLiteral("Costo de ventas"), Money::cup(amountOf(summary, "cost_cup")));
        // Expenses in dollars are not added to the main amount but noted beside it: an
        // expenses_usd of 25 gives a caption with a plus sign and those 25 dollars, while 0 gives
        // no caption.
        auto* expenses = new StatCard(
            QStringLiteral("Gastos"), Money::cup(amountOf(summary, "expenses_cup")),
            expensesUsd > Decimal(0)
                ? std::optional(QStringLiteral("+ ") + Money::usd(expensesUsd) + QStringLiteral(" aparte"))
                : std::nullopt,
            AppColors::warning());
        // Only a result below zero takes the danger colour: -1 is shown as a loss, and a month
        // that ends at exactly 0 has the same colour as a gain.
        auto* result = new StatCard(QStringLiteral("Resultado"), Money::cup(net),
                                    QStringLiteral("Ganancia bruta ") +
                                        Money::cup(amountOf(summary, "gross_profit_cup")),
                                    net < Decimal(0) ? AppColors::danger() : AppColors::success());
        m_cards << collected << cost << expenses << result;
        layout->addWidget(statPair(collected, cost));
        layout->addSpacing(12);
        layout->addWidget(statPair(expenses, result));
        layout->addSpacing(16);

        QList<QWidget*> methods;
        const Json& byMethod = fieldOrNull(summary, "by_method");
        // A field that is not an array is treated like an empty one: the loop is skipped and the
        // sentence for an empty list takes its place. by_week below is read the same way.
        if (byMethod.is_array())
            for (const Json& method : byMethod) {
                const QString sales = countText(fieldOrNull(method, "sales"));
                const QString title = methodLabel(jsonTextField(method, "method"));
                // Joins the count with what was collected in the method's own currency. The count
                // is compared as text, so 1 gives the singular and 0 or 3 the plural. The
                // base-currency amount is kept apart, for the right side of the row.
                const QString subtitle =
                    sales +
                    (sales == QLatin1String("1") ? QStringLiteral(" venta") : QStringLiteral(" ventas")) +
                    QStringLiteral(" · ") + Money::amount(amountOf(method, "paid_in_currency")) +
                    QLatin1Char(' ') + jsonTextField(method, "currency").value_or(QString());
                const QString value = Money::cup(amountOf(method, "revenue_cup"));
                methods << methodRow(title, subtitle, value);
                m_lines << title + QLatin1Char('|') + subtitle + QLatin1Char('|') + value;
            }
        // Puts one row in the list, so the section has content in a month without payments;
        // m_lines gets the same sentence.
        if (methods.isEmpty()) {
            methods << lineRow(QStringLiteral("Sin cobros en este mes."), QString(), text.bodyMedium);
            m_lines << QStringLiteral("Sin cobros en este mes.");
        }
        layout->addWidget(new GroupedSection(methods, false, QStringLiteral("Cobrado por método de pago")));
        layout->addSpacing(16);

        const TextStyle bold = withWeight(text.bodyMedium, 700);
        QList<QWidget*> others;
        // Adds the row and its text together, which keeps m_lines in step with what is shown.
        const auto line = [&](const QString& label, const QString& value, const TextStyle& style) {
            others << lineRow(label, value, style);
            m_lines << label + QLatin1Char('|') + value;
        };
        line(QStringLiteral("Devoluciones"), Money::cup(amountOf(summary, "returns_cup")), bold);
        line(QStringLiteral("Descuentos"), Money::cup(amountOf(summary, "discounts_cup")), bold);
        line(QStringLiteral("Mermas (a costo)"), Money::cup(amountOf(summary, "waste_cost_cup")), bold);
        // Kept in a variable because it is used twice: for the text and for the colour, which
        // turns to the warning one only above zero.
        const Decimal pending = amountOf(summary, "pending_cup");
        line(QStringLiteral("Por cobrar al cierre del mes"),
             Money::cup(pending) + QStringLiteral(" · ") + countText(fieldOrNull(summary, "pending_count")),
             pending > Decimal(0) ? withColor(bold, AppColors::warning()) : bold);
        const Json& best = fieldOrNull(summary, "best_day");
        // A month without a best day gets no such line, in contrast to the figures above, whose
        // lines are added in any case.
        if (best.is_object())
            line(QStringLiteral("Mejor día"),
                 summaryDay(fieldOrNull(best, "date")) + QStringLiteral(" · ") +
                     Money::cup(amountOf(best, "revenue_cup")),
                 bold);
        layout->addWidget(new GroupedSection(others, false, QStringLiteral("Otros datos")));
        layout->addSpacing(16);

        QList<QWidget*> weeks;
        const Json& byWeek = fieldOrNull(summary, "by_week");
        if (byWeek.is_array())
            for (const Json& week : byWeek) {
                // The count of sales goes in brackets after the week's first day, so a week with
                // 12 sales has a label ending in (12).
                const QString label = QStringLiteral("Semana del ") +
                                      summaryDay(fieldOrNull(week, "week_start")) + QStringLiteral(" (") +
                                      countText(fieldOrNull(week, "sales")) + QLatin1Char(')');
                const QString value = Money::cup(amountOf(week, "revenue_cup"));
                weeks << lineRow(label, value, bold);
                m_lines << label + QLatin1Char('|') + value;
            }
        if (weeks.isEmpty()) {
            weeks << lineRow(QStringLiteral("Sin ventas cobradas."), QString(), text.bodyMedium);
            m_lines << QStringLiteral("Sin ventas cobradas.");
        }
        layout->addWidget(new GroupedSection(weeks, false, QStringLiteral("Por semana")));
        layout->addSpacing(16);
    } catch (...) {
        qCWarning(lcApp).noquote() << "A monthly summary does not read:"
                                   << errorLogText(std::current_exception());
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPointer<MonthlySummaryScreen> self(this);
    const auto button = [&](const QString& label, ExportFormat format) {
        auto* made = new QPushButton(label);
        made->setProperty("variant", QStringLiteral("outlined"));
        made->setCursor(Qt::PointingHandCursor);
        // The body can be rebuilt while an export is still running. Its new buttons then start
        // disabled and are enabled by that export's end, which goes through m_pdf and m_excel and
        // so reaches the new ones.
        made->setEnabled(!m_busy);
        // Starts the coroutine without waiting for it. The handler holds a QPointer and a copy of
        // the format, since the helper's own references are gone once this method returns.
        connect(made, &QPushButton::clicked, this, [self, format] {
            if (self)
                fireAndForget(self->exportAs(format), lcApp(),
                              QStringLiteral("exporting the monthly summary"));
        });
        buttons->addWidget(made, 1);
        return made;
    };
    m_pdf = button(QStringLiteral("PDF"), ExportFormat::pdf);
    m_excel = button(QStringLiteral("Excel"), ExportFormat::xlsx);
    layout->addLayout(buttons);
    layout->addSpacing(12);
    const Json& note = fieldOrNull(summary, "note");
    // A null note becomes an empty text instead of being written out as a value; the block is
    // added either way.
    auto* noteText =
        new TextBlock(note.is_null() ? QString() : jsonText(note), withSecondaryColor(text.bodySmall));
    noteText->setObjectName(QStringLiteral("note"));
    layout->addWidget(noteText);
    layout->addSpacing(8);
    layout->addWidget(new TextBlock(kMonthlyDisclaimer, withWeight(text.bodySmall, 600)));

    // The old body is hidden now and deleted once the event loop runs again, as its own buttons
    // may be the source of the call in progress. A hidden widget takes no room in the layout and
    // leaves it when deleted, so the new one can simply be added.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_bodyBox->layout()->addWidget(next);
    m_body = next;
    // Recorded even if part of the summary did not read, so the same data is not built again at
    // each turn. From here on it is also what exportAs() writes.
    m_shown = summary;
}

// Writes the summary last built into the body and passes the file to the sheet. It returns at once
// while another export runs or before any summary has been shown. The caller sees no exception:
// every failure is logged and shown as the same message.
QCoro::Task<> MonthlySummaryScreen::exportAs(ExportFormat format, std::shared_ptr<ShareSheet> sheet) {
    QPointer<MonthlySummaryScreen> self(this);
    if (m_busy || !m_shown)
        co_return;
    // Summary and month are copied before the first wait, because the arrows or a refresh can
    // change both members while the file is being made.
    const Json summary = *m_shown;
    const YearMonth month = m_month;
    const std::optional<Membership> membership = loadedMembership(m_watch.container());
    // The name is only a heading in the file, so a membership that is not loaded does not stop the
    // export; a general name stands in.
    const QString business = membership ? membership->name() : QStringLiteral("Mi negocio");
    if (!sheet)
        sheet = std::make_shared<SaveAsShareSheet>(m_watch.container().read(saveFileDialogProvider), this);
    // Keeps the flag and both buttons in agreement. It captures the screen itself, so after a wait
    // it may be called only once self has been checked.
    const auto setBusy = [this](bool busy) {
        m_busy = busy;
        for (QPushButton* each : {m_pdf, m_excel})
            if (each)
                each->setEnabled(!busy);
    };
    setBusy(true);
    try {
        ExportTable table = monthlyTable(summary);
        // Taken before the table is moved into exportFileBytes(), since a moved-from table need
        // not keep its title.
        const QString subject = table.title;
        QByteArray bytes = co_await exportFileBytes(std::move(table), format, business, monthName(month));
        co_await shareFileBytes(sheet, std::move(bytes),
                                monthlyFileBase(month) + QLatin1Char('.') + exportExtension(format),
                                exportMimeType(format), subject);
    } catch (...) {
        qCWarning(lcApp).noquote() << "The monthly summary was not exported:"
                                   << errorLogText(std::current_exception());
        if (self)
            showMessage(self, kMonthlyExportFailed);
    }
    // Reached after success and failure alike. If the screen was closed during the export there is
    // nothing to enable, and touching its members would be invalid.
    if (self)
        setBusy(false);
}

} // namespace verallo
