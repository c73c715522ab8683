/*
 * Shows one business day's inventory sheet, lets the user move between days and exports the rows
 * at hand. A change of day goes through setDay() to subscribe(), which listens to that day's
 * provider, takes its present value into m_rows and calls present(). present() turns m_rows into
 * one of four states and passes rows that differ from m_shownRows to showTable(), which builds the
 * cards and the grid anew. pick() and share() are coroutines that may outlast the screen, so they
 * check a QPointer after waiting, before they touch it.
 */
#include "features/statistics/ui/ipv_screen.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/notifications/save_as_share_sheet.h"
#include "app/notifications/save_file_dialog.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/date_range_picker.h"
#include "app/ui/empty_state.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_card.h"
#include "app/ui/screen_intro.h"
#include "app/ui/stat_card.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vr_menu.h"
#include "core/async/fire_and_forget.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/notifications/share_file.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "features/exports/data/export_data.h"
#include "features/exports/data/export_flow.h"
#include "features/statistics/data/ipv.h"
#include "features/statistics/ui/stat_pair.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kSide = 16;
constexpr VrIcon kShareIcon{0xE80D};
constexpr VrIcon kChecklistIcon{0xE6B1};
constexpr VrIcon kCloudOffIcon{0xE2C1};
constexpr VrIcon kPrevious{0xE5CB};
constexpr VrIcon kNext{0xE5CC};
constexpr int kColumnGap = 18;
constexpr int kHeadingHeight = 40;
constexpr int kNameWidth = 160;

// One column of the table: its heading, the field it reads from a row and the way the value is
// written. The headings are UTF-8 literals, which is why showTable() reads them with fromUtf8().
struct Column {
    const char* heading;
    const char* key;
    // Chooses the formatter in cellText(). BoldQty is written just like Qty there and differs only
    // in the weight showTable() gives its cell.
    enum class Form { Name, Qty, BoldQty, Amount } form;
};

// The order here is the order on screen. The name has to stay first, because showTable()
// left-aligns and narrows column 0 by its index and not by its Form. Headings and cells both come
// from looping over this list, so an entry added here appears in both.
const std::vector<Column>& columns() {
    static const std::vector<Column> all{
        {"Producto", "name", Column::Form::Name},
        {"Inicial", "initial_qty", Column::Form::Qty},
        {"Entradas", "entries_qty", Column::Form::Qty},
        {"Ventas", "sales_qty", Column::Form::Qty},
        {"Ajustes", "adjust_qty", Column::Form::Qty},
        {"Merma", "waste_qty", Column::Form::Qty},
        {"Final", "final_qty", Column::Form::BoldQty},
        {"Precio", "price_cup", Column::Form::Amount},
        {"Costo unit.", "cost_cup", Column::Form::Amount},
        {"Importe", "revenue_cup", Column::Form::Amount},
        {"Costo de ventas", "sales_cost_cup", Column::Form::Amount},
        {"Costo de merma", "waste_cost_cup", Column::Form::Amount},
        {"Valor final (costo)", "final_cost_cup", Column::Form::Amount},
    };
    return all;
}

// Writes one cell of a row. A name that is not a string gives an empty cell; quantities and
// amounts are parsed first, and whatever that throws is caught cell by cell in showTable().
QString cellText(const Json& row, const Column& column) {
    const Json& value = fieldOrNull(row, column.key);
    switch (column.form) {
    case Column::Form::Name:
        return value.is_string() ? qstr(value.get<std::string>()) : QString();
    case Column::Form::Qty:
    case Column::Form::BoldQty:
        return Money::qty(Money::parse(value));
    case Column::Form::Amount:
        return Money::amount(Money::parse(value));
    }
    // No Form listed above gets here; the line gives the function a result after a switch without
    // a default.
    return QString();
}

} // namespace

IpvScreen::IpvScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container,
              {.title = QStringLiteral("Informe diario (IPV)"),
               .buttons = {HubPageButton{
                   kShareIcon, QStringLiteral("Compartir"), QStringLiteral("share"),
                   [this] {
                       auto* menu = new VrMenu(this);
                       // The menu deletes itself on closing, so each press makes a new one.
                       menu->setAttribute(Qt::WA_DeleteOnClose);
                       QPointer<IpvScreen> self(this);
                       // The helper runs only inside this handler, so it can capture by reference.
                       // The action it stores runs later and therefore holds self and format by
                       // value; if the screen is gone by then, the choice does nothing.
                       const auto entry = [&](const QString& label, ExportFormat format) {
                           menu->addEntry(label, [self, format] {
                               if (self)
                                   fireAndForget(self->share(format), lcApp(),
                                                 QStringLiteral("sharing the IPV"));
                           });
                       };
                       entry(QStringLiteral("Excel"), ExportFormat::xlsx);
                       entry(QStringLiteral("PDF"), ExportFormat::pdf);
                       entry(QStringLiteral("CSV"), ExportFormat::csv);
                       // Opens under the button: the point (0, height) is its lower left corner,
                       // turned into screen coordinates.
                       menu->popup(shareButton()->mapToGlobal(QPoint(0, shareButton()->height())));
                   }}}},
              parent),
      m_watch(container, this, [this] { present(); }),
      // The shop's day, whatever the computer's own clock says.
      m_day(businessNow().date()) {
    setObjectName(QStringLiteral("ipvScreen"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(kSide, 8, kSide, 16);
    column->setSpacing(12);
    addIntro(
        column,
        new ScreenIntro(QStringLiteral("ipv"), kChecklistIcon, QStringLiteral("Informe diario de inventario"),
                        QStringLiteral("Es la hoja diaria que cuenta lo que había, lo que entró, lo que se "
                                       "vendió y lo que quedó de cada producto."),
                        QStringLiteral("ipv")),
        QMargins());

    auto* days = new QHBoxLayout;
    days->setSpacing(8);
    m_previous = new IconButton(kPrevious, 24, QStringLiteral("Día anterior"));
    m_previous->setObjectName(QStringLiteral("previousDay"));
    connect(m_previous, &QToolButton::clicked, this, [this] { setDay(ipvPreviousDay(m_day)); });
    m_dayButton = textBarAction(QString(), QStringLiteral("dayButton"));
    m_dayButton->setCursor(Qt::PointingHandCursor);
    connect(m_dayButton, &QPushButton::clicked, this,
            [this] { fireAndForget(pick(), lcApp(), QStringLiteral("picking the IPV's day")); });
    m_next = new IconButton(kNext, 24, QStringLiteral("Día siguiente"));
    m_next->setObjectName(QStringLiteral("nextDay"));
    // The limit is the shop's date at the moment of the press, not the one the screen was opened
    // on.
    connect(m_next, &QToolButton::clicked, this, [this] { setDay(ipvNextDay(m_day, businessNow().date())); });
    days->addWidget(m_previous);
    days->addWidget(m_dayButton, 1);
    days->addWidget(m_next);
    column->addLayout(days);

    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    m_failure = new EmptyState(kCloudOffIcon, QString());
    column->addWidget(m_failure, 1);
    m_empty =
        new EmptyState(kChecklistIcon, QStringLiteral("Este día no hubo movimientos ni productos en el "
                                                      "inventario.\nUsa las flechas de arriba para mirar "
                                                      "otro día."));
    column->addWidget(m_empty, 1);
    // A lasting holder for the table: showTable() swaps the widget inside it, while present()
    // shows or hides the holder itself.
    m_tableBox = new QWidget;
    auto* tableLayout = new QVBoxLayout(m_tableBox);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(12);
    column->addWidget(m_tableBox, 1);
    addBody(column);
    // Has to come last: it calls present(), which uses the arrows, the day button and the state
    // widgets, and those pointers are set only by the lines above.
    subscribe();
}

// This and the next accessors ask isHidden() and not isVisible(): it reports the widget's own
// flag, as set by present(), so the answer is right even while the screen as a whole is not on
// display.
IconButton* IpvScreen::shareButton() const {
    IconButton* button = barButton(0);
    return button->isHidden() ? nullptr : button;
}

VeralloLoader* IpvScreen::loader() const {
    return m_loader->isHidden() ? nullptr : m_loader;
}

EmptyState* IpvScreen::failure() const {
    return m_failure->isHidden() ? nullptr : m_failure;
}

EmptyState* IpvScreen::emptyDay() const {
    return m_empty->isHidden() ? nullptr : m_empty;
}

// The holder is asked, not the table: a table built for an earlier day stays inside the hidden
// holder while another day loads.
QWidget* IpvScreen::table() const {
    return m_tableBox->isHidden() ? nullptr : m_table;
}

// Ignores an invalid date and the day already shown, so neither causes a new subscription. It does
// not apply the first and last day itself; the arrows and the picker bring dates already worked
// out against them.
void IpvScreen::setDay(const QDate& day) {
    if (!day.isValid() || day == m_day)
        return;
    m_day = day;
    subscribe();
}

// Ties the screen to m_day's provider. It must run after each change of m_day, since the provider
// is chosen by the day at the time of the call; the new subscription takes the place of the
// earlier day's in m_subscription.
void IpvScreen::subscribe() {
    m_subscription = m_watch.container().listen(ipvProvider(m_day), [this](const auto& next) {
        m_rows = next;
        m_watch.scheduleUpdate();
    });
    // The listener above serves later changes. Reading the value now and presenting it at once
    // replaces the earlier day's rows and title without waiting for the first change.
    m_rows = m_watch.container().read(ipvProvider(m_day));
    present();
}

// Brings every widget in line with m_day and m_rows. It builds nothing unless the rows have
// changed, so it can be called at any time after construction.
void IpvScreen::present() {
    const QDate today = businessNow().date();
    // Checked at every turn: a screen left open past midnight lets the next day be reached.
    m_next->setEnabled(m_day < today);
    m_previous->setEnabled(m_day > kIpvFirstDay);
    m_dayButton->setText(ipvDayTitle(m_day));
    m_dayButton->setAccessibleName(QStringLiteral("Elegir día: ") + ipvDayTitle(m_day));
    enum class Shown { Loading, Failed, Empty, Rows };
    // A successful read without rows is a state of its own: it shows the empty-day text, not a
    // table with only headings. Just one of the four values holds, so the four setVisible() calls
    // below leave a single widget showing.
    const Shown shown =
        m_rows.when([](const std::vector<Json>& rows) { return rows.empty() ? Shown::Empty : Shown::Rows; },
                    [] { return Shown::Loading; }, [](std::exception_ptr) { return Shown::Failed; });
    m_loader->setVisible(shown == Shown::Loading);
    m_failure->setVisible(shown == Shown::Failed);
    m_empty->setVisible(shown == Shown::Empty);
    m_tableBox->setVisible(shown == Shown::Rows);
    // The rows of an earlier read of this day stay at hand to share, also when reading it again failed.
    const bool rowsAtHand = m_rows.valueOrNull() && !m_rows.valueOrNull()->empty();
    barButton(0)->setVisible(rowsAtHand);
    if (shown == Shown::Failed)
        m_failure->setMessage(QStringLiteral("Este informe necesita internet.\n") +
                              friendlyError(m_rows.error()));
    // The comparison spares a rebuild when a read brings the same rows, which also keeps the
    // table's scroll position. m_shownRows is unset at first, so the first rows always differ.
    if (shown == Shown::Rows && m_shownRows != *m_rows.valueOrNull())
        showTable(*m_rows.valueOrNull());
}

// Builds the whole content in a new widget and puts it in place of the old one at the end. m_cards
// and m_cells are refilled along the way, so they describe the new table and hold no pointers to
// cards about to be deleted.
void IpvScreen::showTable(const std::vector<Json>& rows) {
    const AppTextTheme text = appTextTheme();
    IpvTotals totals;
    // If one row cannot be totalled, the assignment does not happen and the totals keep their
    // default values; the table below is still built.
    try {
        totals = ipvTotals(rows);
    } catch (...) {
        qCWarning(lcApp).noquote() << "An IPV row does not read:" << errorLogText(std::current_exception());
    }
    auto* next = new QWidget;
    auto* layout = new QVBoxLayout(next);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_cards.clear();
    // Makes two cards side by side and records them in m_cards from left to right, so two calls
    // give four cards in reading order.
    const auto pair = [&](const QString& a, const Decimal& x, const QString& b, const Decimal& y) {
        auto* left = new StatCard(a, Money::cup(x));
        auto* right = new StatCard(b, Money::cup(y));
        m_cards << left << right;
        layout->addWidget(statPair(left, right));
    };
    pair(QStringLiteral("Importe vendido"), totals.sold, QStringLiteral("Costo de ventas"), totals.salesCost);
    pair(QStringLiteral("Ganancia bruta"), totals.grossProfit, QStringLiteral("Merma"), totals.waste);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("ipvTable"));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(12, 0, 12, 12);
    cells->setHorizontalSpacing(kColumnGap);
    cells->setVerticalSpacing(10);
    m_cells.clear();
    QStringList headings;
    for (int c = 0; c < int(columns().size()); ++c) {
        const QString heading = QString::fromUtf8(columns()[size_t(c)].heading);
        headings << heading;
        auto* block = new TextBlock(heading, withSecondaryColor(withWeight(text.bodySmall, 600)), 1,
                                    c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        block->setFixedHeight(kHeadingHeight);
        cells->addWidget(block, 0, c);
    }
    m_cells << headings;
    // Row 0 of the grid holds the headings, so rows[0] goes to grid row 1; m_cells follows the
    // same numbering, and three rows give it four lists.
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList shown;
        for (int c = 0; c < int(columns().size()); ++c) {
            const Column& column = columns()[size_t(c)];
            QString value;
            // Caught for each cell: one unreadable value leaves its own cell empty and the rest of
            // the row intact. The empty text is still added, which keeps later values under their
            // headings.
            try {
                value = cellText(rows[r], column);
            } catch (...) {
                qCWarning(lcApp).noquote()
                    << "An IPV cell does not read:" << errorLogText(std::current_exception());
            }
            shown << value;
            const TextStyle style =
                column.form == Column::Form::BoldQty ? withWeight(text.bodyMedium, 700) : text.bodyMedium;
            auto* block = new TextBlock(value, style, 1, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
            // Keeps a long product name from pushing the figures far to the right; the other
            // columns have no such limit.
            if (c == 0)
                block->setMaximumWidth(kNameWidth);
            cells->addWidget(block, int(r) + 1, c);
        }
        m_cells << shown;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ipvScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // setWidget() turns the content's autoFillBackground on, so the call that turns it off has to
    // come after it.
    scroll->setWidget(grid);
    // On the card's own colour: the area would fill its content with the window's.
    grid->setAutoFillBackground(false);
    // The table keeps its own size instead of being squeezed to the area's, so wide or long tables
    // scroll. That is also why adjustSize() is needed once the cells are in.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setBackgroundRole(QPalette::NoRole);
    scroll->viewport()->setAutoFillBackground(false);
    grid->adjustSize();
    // The area does not size the table itself: grown letters need a wider table, or its figures are cut.
    followTheme(grid, [grid] { grid->adjustSize(); });
    layout->addWidget(new KeyCard(scroll, {}, QMargins(0, 4, 0, 4), QMargins()), 1);

    // replaceWidget() returns the old layout item, which belongs to the caller and is deleted; the
    // old widget is not deleted with it. It is hidden at once because deleteLater() acts only when
    // control is back in the event loop.
    if (m_table) {
        delete m_tableBox->layout()->replaceWidget(m_table, next);
        m_table->hide();
        m_table->deleteLater();
    } else {
        m_tableBox->layout()->addWidget(next);
    }
    m_table = next;
    m_shownRows = rows;
}

// Waits for the picker. A dismissed picker gives no date and the day stays; the screen may also be
// gone by the time it closes, hence the check on self.
QCoro::Task<> IpvScreen::pick() {
    QPointer<IpvScreen> self(this);
    const QDate today = businessNow().date();
    // std::max() keeps the range from turning upside down: with a clock set before the first day,
    // both ends become that first day.
    const std::optional<QDate> chosen =
        co_await pickDate(this, DatePickSpec{kIpvFirstDay, std::max(today, kIpvFirstDay),
                                             ipvPickerStart(m_day, today), QStringLiteral("Día del IPV")});
    if (self && chosen)
        self->setDay(*chosen);
}

// Builds the file and hands it to the sheet. It does nothing while another share is running,
// without rows at hand or without a membership, whose name goes into the file. Failures end here
// as a log line and a message, not as an exception for the caller.
QCoro::Task<> IpvScreen::share(ExportFormat format, std::shared_ptr<ShareSheet> sheet) {
    QPointer<IpvScreen> self(this);
    if (m_busy || !m_rows.valueOrNull())
        co_return;
    // Two levels of optional become one: a membership with no value to read and a value saying
    // there is none both end as nullopt.
    const std::optional<Membership> membership =
        m_watch.container().read(membershipProvider).valueOrNull().value_or(std::nullopt);
    if (!membership)
        co_return;
    // Copied before the first wait, since the arrows can change m_day and m_rows meanwhile. The
    // rows, the subtitle and the file name then all belong to the same day.
    const std::vector<Json> rows = *m_rows.valueOrNull();
    const QDate day = m_day;
    if (!sheet)
        sheet = std::make_shared<SaveAsShareSheet>(m_watch.container().read(saveFileDialogProvider), this);
    // Set before the first co_await, so a second choice from the menu finds it and returns. It is
    // cleared after the try block, on success and failure alike.
    m_busy = true;
    try {
        ExportTable table = ipvTable(rows);
        const QString subtitle = ipvSubtitle(day);
        QByteArray bytes = co_await exportFileBytes(std::move(table), format, membership->name(), subtitle);
        co_await shareFileBytes(sheet, std::move(bytes),
                                ipvFileBase(day) + QLatin1Char('.') + exportExtension(format),
                                exportMimeType(format), QStringLiteral("IPV · ") + subtitle);
    } catch (const FileNotShared& failed) {
        // This handler stands before the general one because the file exists but did not reach the
        // chosen place; the exception carries what keptFileText() needs to tell the user about it.
        qCWarning(lcApp).noquote() << "The IPV was not handed on:" << errorLogText(std::current_exception());
        if (self)
            showMessage(self, QStringLiteral("No se pudo guardar donde elegiste. ") + keptFileText(failed),
                        true);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcApp).noquote() << "The IPV was not shared:" << errorLogText(error);
        if (self)
            showMessage(self, friendlyError(error), true);
    }
    if (self)
        self->m_busy = false;
}

} // namespace verallo
