/*
 * Shows a shop's advice on one scrolling page of five cards: today's sales, what to restock, who
 * owes money, stock that doesn't sell and when sales are strongest. The constructor builds the
 * widgets once, and refresh() then fills them from watched providers and runs again when one of
 * those changes. Each show method picks between loading, failure, empty and filled states by
 * hiding or showing widgets that already exist. The restock and slow lists remember what they last
 * drew, so a refresh caused by another provider doesn't rebuild their rows. The share buttons
 * compose plain text from the current data and open a sharing sheet.
 */
#include "features/advice/ui/assistant_screen.h"

#include "app/notifications/text_share_sheet.h"
#include "app/router/open_location.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/key_card.h"
#include "app/ui/padded.h"
#include "app/ui/screen_intro.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "app/ui/verallo_loader.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/dashboard/dashboard_services.h"
#include "features/sales/data/receivables.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 680;
constexpr int kSide = 16;
// Limits the rows drawn, not the data: the shopping list and the day report still use the whole
// list.
constexpr int kRestockShown = 8;
constexpr int kSlowShown = 5;
// Bars stand on the line y = 56 and grow upwards. Labels start 4 pixels below it and take 18,
// which makes the fixed height 56 + 18 + 4 = 78.
constexpr int kBarArea = 56;
constexpr int kBarLabel = 18;
constexpr VrIcon kAssistant{0xE090};
constexpr VrIcon kToday{0xE026};
constexpr VrIcon kRestock{0xE064};
constexpr VrIcon kOwed{0xE05F};
constexpr VrIcon kTied{0xE09D};
constexpr VrIcon kPatterns{0xE090};
constexpr VrIcon kShare{0xE80D};

// Indexed from 0, while the view numbers days from 1, hence the "day - 1" where these are read.
// The accents make these UTF-8 texts, so they must be decoded with fromUtf8 and not as Latin-1.
const char* const kDayLabels[] = {"Lun", "Mar", "Mié", "Jue", "Vie", "Sáb", "Dom"};

// The slow and patterns notes join these two with a line break; the restock note has its own
// wording.
const QString kOffline1 = QStringLiteral("Aquí hace falta internet.");
const QString kOffline2 = QStringLiteral("Conéctate y vuelve a intentar.");

TextBlock* line(const TextStyle& style, const char* name, int maxLines = 0) {
    auto* block = new TextBlock(QString(), style, maxLines);
    block->setObjectName(QLatin1String(name));
    return block;
}

// A row of a section's list: the text on one line, cut with an ellipsis, and an optional figure at the right.
QWidget* listRow(QWidget* left, TextBlock* right) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The left side takes all the spare width, which keeps the figures aligned at the right edge.
    // The layout hands both widgets to the row, so deleting the row deletes them too.
    layout->addWidget(left, 1);
    if (right)
        layout->addWidget(right, 0, Qt::AlignVCenter);
    return row;
}

// Adds up exact decimals over every receivable. Without a loaded value the sum stays 0.
Decimal owedOf(const AsyncValue<Receivables>& state) {
    Decimal owed;
    if (const std::optional<Receivables>& receivables = state.valueOrNull())
        for (const Receivable& row : receivables->rows)
            owed += row.total;
    return owed;
}

// Gives 0 both for an empty list and when no value has been read, so callers can't tell the two
// apart from this number.
int owedRows(const AsyncValue<Receivables>& state) {
    const std::optional<Receivables>& receivables = state.valueOrNull();
    return receivables ? int(receivables->rows.size()) : 0;
}

} // namespace

WeekdayBars::WeekdayBars(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("weekdayBars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kBarArea + kBarLabel + 4);
    setAccessibleName(QStringLiteral("Ventas por día de la semana"));
}

// Keeps a copy of the view for later paints and spells the counts out for screen readers, as in
// "Lun 3, Mar 5", since the bars are only painted. dayCounts is read at positions 1 to 7.
void WeekdayBars::setView(const SalesPatternView& view) {
    m_view = view;
    QStringList days;
    for (int day = 1; day <= 7; ++day)
        days << QString::fromUtf8(kDayLabels[day - 1]) + QLatin1Char(' ') +
                    QString::number(view.dayCounts[day]);
    setAccessibleDescription(days.join(QStringLiteral(", ")));
    update();
}

// Proposes 7 × 40 = 280 pixels across; the expanding policy lets the layout give more, and
// painting uses the real width.
QSize WeekdayBars::sizeHint() const {
    return {7 * 40, kBarArea + kBarLabel + 4};
}

void WeekdayBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal gap = 10;
    // Seven bars share what six gaps of 10 leave. At 340 pixels each bar is (340 - 60) / 7 = 40
    // wide, Tuesday starts at x = 50 and Sunday ends exactly at 340.
    const qreal width = (this->width() - 6 * gap) / 7;
    const QColor accent = AppColors::accent().current();
    QColor faint = accent;
    // Scales the accent's own opacity instead of replacing it, so a translucent accent still gives
    // a fainter bar.
    faint.setAlphaF(accent.alphaF() * 0.25);
    const TextStyle label = withSecondaryColor(appTextTheme().labelMedium).current();
    painter.setFont(label.font);
    for (int day = 1; day <= 7; ++day) {
        const qreal x = (day - 1) * (width + gap);
        const qreal height = m_view.barHeight(day);
        QPainterPath bar;
        // The top is measured back from the base line, so a height of 20 starts at y = 36 and ends
        // at 56.
        bar.addRoundedRect(QRectF(x, kBarArea - height, width, height), 6, 6);
        // When there is no best day the comparison is false for all seven, and every bar is drawn
        // faint.
        painter.fillPath(bar, m_view.bestDay == day ? accent : faint);
        painter.setPen(label.color);
        painter.drawText(QRectF(x, kBarArea + 4, width, kBarLabel), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromUtf8(kDayLabels[day - 1]));
    }
}

// Builds all the cards empty, in the order they appear, and leaves the contents to refresh(). The
// callbacks passed to the base class and to m_watch capture this before the members exist, so they
// must not be run during construction.
AssistantScreen::AssistantScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Asistente"),
               .buttons = {refreshBarButton([this] { reload(); }, 44)},
               .onRefresh = [this] { reload(); }},
              parent),
      m_watch(container, this, [this] { refresh(); }) {
    setObjectName(QStringLiteral("assistantScreen"));
    const AppTextTheme text = appTextTheme();
    QVBoxLayout* column = scrollingColumn(kColumnWidth, QMargins(0, kSide, 0, 24));
    m_intro =
        new ScreenIntro(QStringLiteral("asistente"), kAssistant, QStringLiteral("Asistente del negocio"),
                        QStringLiteral("Mira tus ventas y te dice qué productos reponer, a quién cobrar y a "
                                       "qué hora vendes más."));
    addIntro(column, m_intro, QMargins(kSide, 0, kSide, 12));
    auto* lead = new TextBlock(QStringLiteral("Esto es lo que tus ventas dicen que hagas hoy."),
                               withSecondaryColor(text.bodyMedium));
    column->addWidget(padded(lead, QMargins(kSide, 0, kSide, 12)));

    const TextStyle big = soraStyle(text.headlineSmall, 28, -0.4);
    const TextStyle plain = text.bodyMedium;
    const TextStyle small = withSecondaryColor(text.bodySmall);
    // addSection() points this at the new card's own layout, so the widgets added after a call
    // land in that section until the next call moves it.
    QVBoxLayout* body = nullptr;

    addSection(column, Section::Today, kToday, AppColors::accent(), QStringLiteral("Resumen de hoy"), body);
    m_todayTotal = line(big, "todayTotal");
    body->addWidget(m_todayTotal);
    m_todayCount = line(small, "todayCount");
    body->addWidget(m_todayCount);
    m_shareDay = new KeyButton({.label = QStringLiteral("Enviar resumen por WhatsApp"),
                                .onPressed = [this] { shareDay(); },
                                .icon = kShare,
                                .variant = KeyVariant::Secondary,
                                .expand = true});
    m_shareDay->setObjectName(QStringLiteral("shareDay"));
    body->addWidget(m_shareDay);

    addSection(column, Section::Restock, kRestock, AppColors::warning(), QStringLiteral("Por reponer"), body);
    m_restockLoader = new VeralloLoader(VeralloSize::Medium);
    body->addWidget(m_restockLoader, 0, Qt::AlignHCenter);
    m_restockNote = line(plain, "restockNote");
    body->addWidget(m_restockNote);
    // The rows get a widget of their own so that the whole list can be hidden at once through the
    // layout's parent, without touching the loader, note or buttons around it.
    auto* restockRows = new QWidget;
    m_restockRows = new QVBoxLayout(restockRows);
    m_restockRows->setContentsMargins(0, 0, 0, 0);
    m_restockRows->setSpacing(8);
    body->addWidget(restockRows);
    m_restockMore = line(small, "restockMore");
    body->addWidget(m_restockMore);
    m_restockButtons = new QWidget;
    auto* buttons = new QHBoxLayout(m_restockButtons);
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    m_shopping = new KeyButton({.label = QStringLiteral("Lista de compra"),
                                .onPressed = [this] { shareShoppingList(); },
                                .variant = KeyVariant::Secondary,
                                .expand = true});
    m_shopping->setObjectName(QStringLiteral("shoppingList"));
    // Opening another screen needs just the container, so these buttons capture it instead of the
    // screen. It has to outlive them.
    ProviderContainer* scope = &container;
    m_receive =
        new KeyButton({.label = QStringLiteral("Recibir"),
                       .onPressed = [scope] { openLocation(*scope, QStringLiteral("/inventario/recibir")); },
                       .variant = KeyVariant::Secondary,
                       .expand = true});
    m_receive->setObjectName(QStringLiteral("receive"));
    buttons->addWidget(m_shopping, 1);
    buttons->addWidget(m_receive, 1);
    body->addWidget(m_restockButtons);

    addSection(column, Section::Receivables, kOwed, AppColors::success(), QStringLiteral("Por cobrar"), body);
    m_owedNone = line(plain, "owedNone");
    // This text never changes, so it is set once here; showReceivables() only shows or hides it.
    m_owedNone->setText(QStringLiteral("Nadie te debe nada. ✓"));
    body->addWidget(m_owedNone);
    m_owedTotal = line(big, "owedTotal");
    body->addWidget(m_owedTotal);
    m_owedCount = line(small, "owedCount");
    body->addWidget(m_owedCount);
    m_collect =
        new KeyButton({.label = QStringLiteral("Ver y cobrar"),
                       .onPressed = [scope] { openLocation(*scope, QStringLiteral("/mas/por-cobrar")); },
                       .variant = KeyVariant::Secondary,
                       .expand = true});
    m_collect->setObjectName(QStringLiteral("collect"));
    body->addWidget(m_collect);

    addSection(column, Section::Slow, kTied, AppColors::danger(), QStringLiteral("Capital inmovilizado"),
               body);
    m_slowLoader = new VeralloLoader(VeralloSize::Medium);
    body->addWidget(m_slowLoader, 0, Qt::AlignHCenter);
    m_slowNote = line(plain, "slowNote");
    body->addWidget(m_slowNote);
    m_slowTotal = line(withWeight(plain, 600), "slowTotal");
    body->addWidget(m_slowTotal);
    auto* slowRows = new QWidget;
    m_slowRows = new QVBoxLayout(slowRows);
    m_slowRows->setContentsMargins(0, 0, 0, 0);
    m_slowRows->setSpacing(6);
    body->addWidget(slowRows);
    m_slowIdea = line(small, "slowIdea");
    m_slowIdea->setText(QStringLiteral("Idea: ofrécelos en promoción para recuperar el capital."));
    body->addWidget(m_slowIdea);

    addSection(column, Section::Patterns, kPatterns, AppColors::accent(), QStringLiteral("Cuándo vendes más"),
               body);
    m_patternsLoader = new VeralloLoader(VeralloSize::Medium);
    body->addWidget(m_patternsLoader, 0, Qt::AlignHCenter);
    m_patternsNote = line(plain, "patternsNote");
    body->addWidget(m_patternsNote);
    m_hours = line(withWeight(plain, 600), "hours");
    body->addWidget(m_hours);
    m_bestDay = line(plain, "bestDay");
    body->addWidget(m_bestDay);
    m_barsBox = new QWidget;
    auto* barsLayout = new QVBoxLayout(m_barsBox);
    barsLayout->setContentsMargins(0, 6, 0, 0);
    m_bars = new WeekdayBars;
    barsLayout->addWidget(m_bars);
    body->addWidget(m_barsBox);

    column->addStretch(1);
    // Has to come last: it writes to the widgets created above, and it makes the first watches,
    // without which nothing would call refresh() again.
    refresh();
}

// Makes a card with an icon and a title, and returns through `body` the empty layout below the
// heading for the caller to fill. The card is also filed under its section, where section() finds
// it.
QWidget* AssistantScreen::addSection(QVBoxLayout* column, Section section, VrIcon icon, ThemeColor color,
                                     const QString& title, QVBoxLayout*& body) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new TileIcon(icon, color), 0, Qt::AlignVCenter);
    auto* heading = new TextBlock(title, withWeight(appTextTheme().titleMedium, 700));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    head->addWidget(heading, 1, Qt::AlignVCenter);
    layout->addLayout(head);
    body = new QVBoxLayout;
    body->setSpacing(6);
    layout->addLayout(body);
    auto* card = new KeyCard(content, {}, QMargins(16, 14, 16, 16), QMargins(kSide, 0, kSide, 12), title);
    card->setObjectName(QStringLiteral("section"));
    column->addWidget(card);
    // The list is indexed by the section's value and grows as needed, so sections may be added in
    // any order. With 2 cards held, value 4 grows it to 5 and leaves positions 2 and 3 null until
    // they are filled.
    if (m_sections.size() <= int(section))
        m_sections.resize(int(section) + 1);
    m_sections[int(section)] = card;
    return card;
}

// A section that was never added gives null instead of an index error.
QWidget* AssistantScreen::section(Section section) const {
    return m_sections.value(int(section));
}

// Lists the texts a user would see in one card, without its heading. The section must have been
// added, because its card is used without a null check.
QStringList AssistantScreen::shownTexts(Section which) const {
    QStringList texts;
    QWidget* card = section(which);
    for (TextBlock* block : card->findChildren<TextBlock*>()) {
        if (block->objectName() == QLatin1String("sectionTitle"))
            continue;
        // Hidden on purpose, here or above; a row just added is shown by its layout a moment later.
        bool hidden = false;
        // Climbs from the text to the card, since hiding a container such as the restock rows
        // hides what is inside it. The card itself and what lies above it aren't looked at, so the
        // result is the same when the page isn't on screen.
        for (QWidget* widget = block; widget && widget != card; widget = widget->parentWidget())
            hidden = hidden || (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
        if (!hidden)
            texts << block->text();
    }
    return texts;
}

QString AssistantScreen::shopName() const {
    if (const std::optional<Membership> membership = loadedMembership(m_watch.container()))
        return membership->name();
    return QStringLiteral("mi negocio");
}

// Takes the values as they are at this moment, without subscribing to them. Figures not loaded yet
// count as 0, so a report can always be composed.
QString AssistantScreen::dayReport() const {
    ProviderContainer& container = m_watch.container();
    // The value is an optional inside an optional: not loaded, and loaded without a summary.
    // value_or folds both into one empty result.
    const std::optional<TodaySummary> today =
        container.read(todaySummaryProvider).valueOrNull().value_or(std::nullopt);
    const AsyncValue<QList<RestockSuggestion>> restock = container.read(restockProvider);
    const int restockCount = restock.valueOrNull() ? int(restock.valueOrNull()->size()) : 0;
    return dayReportText(shopName(), owedOf(container.read(receivablesProvider)), today ? today->count : 0,
                         restockCount, today ? today->total : Decimal(0));
}

// Uses the last list drawn, in full: with 11 suggestions the screen shows 8 but the text receives
// 11. After a failed reading the list is empty.
QString AssistantScreen::shoppingList() const {
    return shoppingListText(m_restockShown.value_or(QList<RestockSuggestion>{}), shopName());
}

// The text is composed once and used both for the sheet and for the WhatsApp link, so the two
// can't differ if the data changes in between.
SoftDialog* AssistantScreen::shareDay() {
    const QString text = dayReport();
    return openTextShare(this, m_watch.container(),
                         TextShare{QStringLiteral("Enviar resumen"), text, QStringLiteral("resumen.txt"),
                                   whatsAppLink(text), QStringLiteral("Abrir en WhatsApp")});
}

SoftDialog* AssistantScreen::shareShoppingList() {
    const QString text = shoppingList();
    return openTextShare(this, m_watch.container(),
                         TextShare{QStringLiteral("Lista de compra"), text,
                                   QStringLiteral("lista-de-compra.txt"), whatsAppLink(text),
                                   QStringLiteral("Abrir en WhatsApp")});
}

// Marks the four readings behind the lower cards as stale and waits for none of them; the new
// values arrive through the watches made in the show methods.
void AssistantScreen::reload() {
    // The pull ends at once; today's figures have their own refresh.
    ProviderContainer& container = m_watch.container();
    container.invalidate(restockProvider);
    container.invalidate(slowProvider);
    container.invalidate(patternsProvider);
    container.invalidate(receivablesProvider);
}

// Redraws the whole page whichever provider changed, so everything called from here must be cheap
// to repeat when its own data is the same.
void AssistantScreen::refresh() {
    // The value isn't used here. The watch makes a change of membership refresh the page, while
    // shopName() reads the membership when a text is shared.
    m_watch.watch(membershipProvider);
    const std::optional<TodaySummary> today =
        m_watch.watch(todaySummaryProvider).valueOrNull().value_or(std::nullopt);
    // Until there is a summary the total shows "…" and the count stays blank, so missing figures
    // aren't mistaken for a day without sales.
    m_todayTotal->setText(today ? Money::cup(today->total) : QStringLiteral("…"));
    m_todayCount->setText(today
                              ? QString::number(today->count) +
                                    (today->count == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"))
                              : QString());
    showRestock();
    showReceivables();
    showSlow();
    showPatterns();
}

// Shows one of four states: the loader before any answer, a note after a failure, another note for
// an empty list, or the rows with their buttons. Rows from an earlier answer stay visible while a
// new one is being read.
void AssistantScreen::showRestock() {
    const AsyncValue<QList<RestockSuggestion>> state = m_watch.watch(restockProvider);
    const std::optional<QList<RestockSuggestion>>& rows = state.valueOrNull();
    // An error left over from the last attempt doesn't count while a new one is running, so after
    // a retry the failure note gives way to the loader or to the earlier rows.
    const bool failed = state.hasError() && !state.isLoading();
    m_restockLoader->setVisible(!rows && !failed);
    const bool listed = !failed && rows && !rows->isEmpty();
    m_restockNote->setVisible(failed || (rows && rows->isEmpty()));
    m_restockNote->setText(failed ? QStringLiteral("Necesita conexión. Desliza hacia abajo para reintentar.")
                                  : QStringLiteral("Todo bien surtido: nada se acaba pronto. ✓"));
    m_restockRows->parentWidget()->setVisible(listed);
    m_restockButtons->setVisible(listed);
    m_restockMore->setVisible(listed && rows->size() > kRestockShown);
    // A failure forgets the drawn list, so the next good answer is rebuilt even if it is
    // identical, and the shopping list has no old rows to offer. Plain loading keeps it.
    if (failed || !rows) {
        if (failed)
            m_restockShown.reset();
        return;
    }
    // With 11 suggestions this reads "… y 3 más"; with exactly 8 the line stays hidden.
    if (listed && rows->size() > kRestockShown)
        m_restockMore->setText(QStringLiteral("… y ") + QString::number(rows->size() - kRestockShown) +
                               QStringLiteral(" más"));
    // Nothing drawn yet is an empty optional, which never equals a list, so the first answer
    // always gets past this check, even an empty one.
    if (m_restockShown == *rows)
        return;
    m_restockShown = *rows;
    // The old rows are destroyed once control returns to the event loop. The list of pointers is
    // cleared at once, so a later rebuild can't touch rows that are already gone.
    for (QWidget* row : m_restockLines)
        row->deleteLater();
    m_restockLines.clear();
    const AppTextTheme text = appTextTheme();
    for (qsizetype i = 0; i < std::min<qsizetype>(kRestockShown, rows->size()); ++i) {
        const RestockSuggestion& row = (*rows)[i];
        auto* texts = new QWidget;
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(1);
        auto* name = new TextBlock(row.name, text.bodyMedium, 1);
        name->setObjectName(QStringLiteral("name"));
        lines->addWidget(name);
        // Stock above 0 is a warning; zero or negative stock takes the danger colour.
        auto* status =
            new TextBlock(restockStatusText(row),
                          withColor(withWeight(text.bodySmall, 600),
                                    row.stock.sign() > 0 ? AppColors::warning() : AppColors::danger()));
        status->setObjectName(QStringLiteral("status"));
        lines->addWidget(status);
        TextBlock* buy = nullptr;
        // Without a positive amount to buy, the figure is left out and the texts take the full
        // width of the row.
        if (row.suggestedQty.sign() > 0) {
            buy = new TextBlock(QStringLiteral("Comprar ") + Money::qty(row.suggestedQty),
                                withWeight(text.bodyMedium, 700), 1, Qt::AlignRight);
            buy->setObjectName(QStringLiteral("buy"));
        }
        QWidget* shown = listRow(texts, buy);
        m_restockRows->addWidget(shown);
        m_restockLines << shown;
    }
}

// Debts have no loader or failure note: the number of rows alone decides between the "nobody owes"
// line and the figures with their button.
void AssistantScreen::showReceivables() {
    const AsyncValue<Receivables> state = m_watch.watch(receivablesProvider);
    const int count = owedRows(state);
    m_owedNone->setVisible(count == 0);
    m_owedTotal->setVisible(count > 0);
    m_owedCount->setVisible(count > 0);
    m_collect->setVisible(count > 0);
    // The figures are hidden in this case, so their old texts can stay until there is something to
    // show.
    if (count == 0)
        return;
    m_owedTotal->setText(Money::cup(owedOf(state)));
    m_owedCount->setText(QString::number(count) +
                         (count == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas")) +
                         QStringLiteral(" sin cobrar"));
}

// Works through the same states as showRestock(), but the cards' headline is a total and no line
// says how many rows were cut.
void AssistantScreen::showSlow() {
    const AsyncValue<QList<SlowMover>> state = m_watch.watch(slowProvider);
    const std::optional<QList<SlowMover>>& rows = state.valueOrNull();
    const bool failed = state.hasError() && !state.isLoading();
    const bool listed = !failed && rows && !rows->isEmpty();
    m_slowLoader->setVisible(!rows && !failed);
    m_slowNote->setVisible(failed || (rows && rows->isEmpty()));
    m_slowNote->setText(failed ? kOffline1 + QLatin1Char('\n') + kOffline2
                               : QStringLiteral("Todo lo que tienes se está vendiendo. ✓"));
    m_slowTotal->setVisible(listed);
    m_slowRows->parentWidget()->setVisible(listed);
    m_slowIdea->setVisible(listed);
    // An empty answer leaves the drawn rows and m_slowShown as they are, merely hidden, so they
    // still match if the same list comes back. A failure forgets the list and forces a rebuild.
    if (!listed) {
        if (failed)
            m_slowShown.reset();
        return;
    }
    // Sums all the slow products, not just the five drawn below, so the total can be larger than
    // the visible amounts add up to.
    Decimal tied;
    for (const SlowMover& row : *rows)
        tied += row.tiedCup;
    m_slowTotal->setText(
        Money::cup(tied) +
        QStringLiteral(" de inventario inmovilizado (a costo): llevan 30 días sin venderse"));
    if (m_slowShown == *rows)
        return;
    m_slowShown = *rows;
    for (QWidget* row : m_slowLines)
        row->deleteLater();
    m_slowLines.clear();
    const AppTextTheme text = appTextTheme();
    // Takes the first five in the order received; nothing is sorted here.
    for (qsizetype i = 0; i < std::min<qsizetype>(kSlowShown, rows->size()); ++i) {
        const SlowMover& row = (*rows)[i];
        auto* name = new TextBlock(row.name + QStringLiteral(" · ") + Money::qty(row.stock) +
                                       QLatin1Char(' ') + row.unit,
                                   text.bodyMedium, 1);
        name->setObjectName(QStringLiteral("name"));
        auto* amount =
            new TextBlock(Money::cup(row.tiedCup), withWeight(text.bodyMedium, 600), 1, Qt::AlignRight);
        amount->setObjectName(QStringLiteral("tied"));
        QWidget* shown = listRow(name, amount);
        m_slowRows->addWidget(shown);
        m_slowLines << shown;
    }
}

// Updates fixed widgets in place, so unlike the two lists above it keeps no copy of what was last
// drawn.
void AssistantScreen::showPatterns() {
    const AsyncValue<QList<SalesPattern>> state = m_watch.watch(patternsProvider);
    const std::optional<QList<SalesPattern>>& rows = state.valueOrNull();
    const bool failed = state.hasError() && !state.isLoading();
    m_patternsLoader->setVisible(!rows && !failed);
    // After a failure the view is built from an empty list, so figures from an earlier answer
    // aren't presented as current.
    const SalesPatternView view =
        SalesPatternView::of(failed ? QList<SalesPattern>{} : rows.value_or(QList<SalesPattern>{}));
    // An answer without strong hours counts as too little data: the note replaces the hours, the
    // best day and the bars together.
    const bool drawn = !failed && rows && view.hasHours;
    m_patternsNote->setVisible(failed || (rows && !view.hasHours));
    m_patternsNote->setText(failed ? kOffline1 + QLatin1Char('\n') + kOffline2
                                   : QStringLiteral("Todavía no hay suficientes ventas para ver un patrón."));
    m_hours->setVisible(drawn);
    // The hours can be known without a best day; then this line is hidden while the bars remain,
    // all of them faint.
    m_bestDay->setVisible(drawn && view.bestDay.has_value());
    m_barsBox->setVisible(drawn);
    if (!drawn)
        return;
    m_hours->setText(view.strongHoursText());
    m_bestDay->setText(view.bestDayText());
    m_bars->setView(view);
}

} // namespace verallo
