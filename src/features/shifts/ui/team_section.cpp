/*
 * Shows an administrator two shop settings and the list of recent shifts. refresh() copies the
 * watched providers into the switches, the loader, the note and the rows; the rows are rebuilt
 * only when the shifts or the names changed. A click on a switch goes through TeamSectionFlow, and
 * the switch keeps its old position until the setting itself comes back changed. A tap on a row
 * opens that shift's detail by its index. The section also listens to the unsent operations, so
 * that the list is read again once a start or close of this device has gone out.
 */
#include "features/shifts/ui/team_section.h"

#include "app/messages/message_bar.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/focus_stops.h"
#include "app/ui/fold_header.h"
#include "app/ui/key_card.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "features/shifts/data/shift_forms.h"
#include "features/shifts/data/shift_gate.h"
#include "features/shifts/data/shift_summary.h"
#include "features/shifts/ui/shift_icons.h"
#include "features/shifts/ui/shift_widgets.h"
#include "features/shifts/ui/summary_dialogs.h"
#include "features/shifts/ui/team_section_flow.h"
#include "features/team/data/member_names.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kOffline = QStringLiteral("Sin conexión. Los turnos se ven con internet.");
const QString kNone = QStringLiteral("Todavía no hay turnos.");

// A dot in the success colour, the shift still open, in the room a closed shift's icon takes: it holds that
// glyph, unpainted, so that the names of both line up at every text size.
class OpenDot : public QLabel {
public:
    explicit OpenDot(int size) {
        setTextFormat(Qt::PlainText);
        setTextStyle(this, VrIcons::font(size), AppColors::success());
        setText(shift_icons::closed.text());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::success());
        // The dot takes 0.6 of the glyph's pixel size: at 20 pixels it is 12 across, so
        // drawEllipse() gets radii of 6 around the centre.
        const qreal diameter = 0.6 * font().pixelSize();
        painter.drawEllipse(QRectF(rect()).center(), diameter / 2, diameter / 2);
    }
};

// A switch card: title and explanation on the left, the switch on the right.
QWidget* switchCard(QCheckBox* box, const QString& title, const QString& subtitle) {
    const AppTextTheme text = appTextTheme();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new TextBlock(title, withWeight(text.bodyLarge, 600)));
    texts->addWidget(new TextBlock(subtitle, withSecondaryColor(text.bodySmall)));
    row->addLayout(texts, 1);
    // The title is a separate text block, so the check box has no text of its own for a screen
    // reader to announce.
    box->setAccessibleName(title);
    // Drawn by the theme as a switch, not a tick box: it turns a setting of the shop on and off.
    box->setProperty("switch", true);
    row->addWidget(box, 0, Qt::AlignVCenter);
    return new KeyCard(body, {}, QMargins(16, 14, 16, 14), QMargins(16, 0, 16, 10));
}

QWidget* shiftRow(const TeamShiftLine& line, std::function<void()> onTap) {
    auto* row = new FoldHeader(12, std::move(onTap));
    // The row is one tappable control, so its two texts are joined into a single label for
    // assistive tools.
    row->setAccessibleLabel(line.title + QStringLiteral(", ") + line.subtitle);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(12);
    // The dot and the icon are both built at size 20, which keeps the texts beside them in one
    // line down the list.
    if (line.open) {
        layout->addWidget(new OpenDot(20));
    } else {
        layout->addWidget(iconLabel(shift_icons::closed, 20, AppColors::secondaryLabel()));
    }
    const AppTextTheme text = appTextTheme();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextBlock(line.title, withWeight(text.bodyMedium, 600), 1));
    texts->addWidget(new TextBlock(line.subtitle, withSecondaryColor(text.bodySmall), 1));
    layout->addLayout(texts, 1);
    layout->addWidget(iconLabel(shift_icons::chevron, 20, AppColors::secondaryLabel()));
    return row;
}

// An empty result means there is nothing to report. The section is tested after the await, because
// it may have been closed while the switch was on its way.
QCoro::Task<> runSwitch(QPointer<TeamSection> section, QCoro::Task<std::optional<QString>> switching) {
    const std::optional<QString> failure = co_await std::move(switching);
    if (section && failure)
        showMessage(section, *failure, true);
}

} // namespace

TeamSection::TeamSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { refresh(); }),
      m_flow(new TeamSectionFlow(container, this)), m_require(new QCheckBox), m_withdraw(new QCheckBox),
      m_list(new QVBoxLayout), m_loader(new VeralloLoader(VeralloSize::Medium)),
      m_note(new TextBlock(QString(), withSecondaryColor(appTextTheme().bodyMedium))) {
    setObjectName(QStringLiteral("teamSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    const AppTextTheme text = appTextTheme();
    const auto heading = [&](const QString& title) {
        auto* label = new TextBlock(title, withWeight(text.titleMedium, 700));
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(20, 12, 20, 8);
        layout->addWidget(label);
        column->addWidget(box);
    };
    heading(QStringLiteral("Equipo"));
    m_require->setObjectName(QStringLiteral("requireShift"));
    // Uses clicked and not toggled: refresh() calls setChecked(), which can emit toggled but not
    // clicked, so showing a setting does not send it back as a change.
    connect(m_require, &QCheckBox::clicked, this, [this](bool value) { switchRequirement(value); });
    column->addWidget(
        switchCard(m_require, QStringLiteral("Exigir turno a los vendedores"),
                   QStringLiteral("Sin turno iniciado, un vendedor no puede vender. Actívalo cuando "
                                  "todos tengan la versión nueva de la app.")));
    m_withdraw->setObjectName(QStringLiteral("sellersCanWithdraw"));
    connect(m_withdraw, &QCheckBox::clicked, this, [this](bool value) { switchWithdraw(value); });
    column->addWidget(
        switchCard(m_withdraw, QStringLiteral("Los vendedores pueden sacar dinero de la caja"),
                   QStringLiteral("Para pagar mercancía, transporte u otros gastos. Queda anotado en el "
                                  "cuadre.")));
    heading(QStringLiteral("Turnos recientes"));
    auto* listBody = new QWidget;
    auto* listLayout = new QVBoxLayout(listBody);
    listLayout->setContentsMargins(0, 4, 0, 4);
    listLayout->setSpacing(0);
    // Loader, note and rows share one card, and refresh() decides which of them is seen.
    listLayout->addWidget(m_loader, 0, Qt::AlignHCenter);
    auto* noteBox = new QWidget;
    auto* noteLayout = new QVBoxLayout(noteBox);
    noteLayout->setContentsMargins(16, 8, 16, 8);
    noteLayout->addWidget(m_note);
    m_note->setObjectName(QStringLiteral("shiftsNote"));
    listLayout->addWidget(noteBox);
    m_list->setSpacing(0);
    listLayout->addLayout(m_list);
    column->addWidget(new KeyCard(listBody, {}, QMargins(0, 6, 0, 6), QMargins(16, 0, 16, 12)));
    // The flow's switching state decides whether the boxes are enabled and is not a provider, so
    // its signal has to ask for the update.
    connect(m_flow, &TeamSectionFlow::changed, this, [this] { m_watch.scheduleUpdate(); });
    // A start or a close of this device that reaches the server changes the recent shifts.
    const auto waiting = [](const AsyncValue<QList<OutboxOp>>& ops) {
        // No value yet counts as an empty list, so the sum of waiting starts and closes is then 0.
        const QList<OutboxOp> list = ops.valueOrNull().value_or(QList<OutboxOp>{});
        return waitingOps(list, QStringLiteral("start_shift")) +
               waitingOps(list, QStringLiteral("close_shift"));
    };
    // The starting count is taken before the listener is set, so that its first call has something
    // to compare with.
    m_waitingShiftOps = waiting(container.read(unsyncedOpsProvider));
    m_watch.listen(unsyncedOpsProvider, [this, waiting](const AsyncValue<QList<OutboxOp>>& ops) {
        const int now = waiting(ops);
        // A lower count is taken as an operation having gone out. From 2 to 1 the recent shifts
        // are invalidated; from 1 to 2 a new operation was queued, and only the count is stored.
        const bool sent = now < m_waitingShiftOps;
        m_waitingShiftOps = now;
        if (sent)
            m_watch.container().invalidate(teamShiftsProvider);
    });
    refresh();
}

// Runs on every change of what it watches, so the cheap parts are set each time and the rows are
// compared first.
void TeamSection::refresh() {
    m_require->setChecked(m_watch.watch(requireShiftProvider).valueOrNull().value_or(false));
    m_require->setEnabled(!m_flow->isSwitchingRequirement());
    const auto config = m_watch.watch(paymentConfigProvider).valueOrNull();
    // Without a set-up value the box is unchecked, the same as when withdrawals are not allowed.
    m_withdraw->setChecked(config && config->sellersCanWithdraw);
    m_withdraw->setEnabled(!m_flow->isSwitchingWithdraw());

    const AsyncValue<QList<ShiftEntry>> shifts = m_watch.watch(teamShiftsProvider);
    const std::map<QString, QString> names =
        m_watch.watch(memberNamesProvider).valueOrNull().value_or(std::map<QString, QString>{});
    // Loading means neither a value nor an error. A reload that still carries the previous value
    // therefore keeps the rows and shows no loader.
    const bool loading = !shifts.hasValue() && !shifts.hasError();
    m_loader->setVisible(loading);
    // An error empties the list even if older shifts were shown, which lets the offline note take
    // their place.
    const QList<ShiftEntry> entries =
        shifts.hasError() ? QList<ShiftEntry>{} : shifts.valueOrNull().value_or(QList<ShiftEntry>{});
    m_note->setText(shifts.hasError() ? kOffline : kNone);
    // Hides the box around the note and not just the text, so that its margins take no room above
    // the rows.
    m_note->parentWidget()->setVisible(!loading && entries.isEmpty());
    // The names are compared too, because a name that arrives later changes the titles although
    // the shifts are the same.
    if (m_shownEntries == entries && m_shownNames == names)
        return;
    m_shownEntries = entries;
    m_shownNames = names;
    for (QWidget* row : m_rows)
        row->deleteLater();
    m_rows.clear();
    // The entries and the titles are parallel lists: position i in both belongs to row i. They
    // have to be replaced together with the rows.
    m_entries = entries;
    m_names.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TeamShiftLine line = teamShiftLine(entries[i], names);
        m_names << line.title;
        // The row remembers its position and not the shift, which holds because the old rows are
        // discarded whenever the lists are replaced.
        QWidget* row = shiftRow(line, [this, i] { openShift(int(i)); });
        m_rows << row;
        m_list->addWidget(row);
    }
    // New rows are created after the rest of the section, so they are linked behind the second
    // switch in list order.
    chainTabs(QList<QWidget*>{m_withdraw} << m_rows);
}

// An index outside the list is ignored, so the call needs no check by its caller.
void TeamSection::openShift(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    // Passes the title already worked out for the row, so the sheet is headed by the same name as
    // the list.
    openShiftDetail(this, m_watch.container(), m_entries[index], m_names[index]);
}

void TeamSection::switchRequirement(bool value) {
    // The switch shows the setting read back: it moves once the server took the change.
    m_require->setChecked(!value);
    // The section is passed as a guarded pointer and the task runs on by itself; a refusal comes
    // back as text for the message.
    fireAndForget(runSwitch(this, m_flow->setRequireShift(value)), lcApp(),
                  QStringLiteral("switching the shift rule"));
}

void TeamSection::switchWithdraw(bool value) {
    // Qt has already flipped the box when clicked arrives. With value true it is put back to
    // unchecked here, and refresh() checks it once the payment set-up says so.
    m_withdraw->setChecked(!value);
    fireAndForget(runSwitch(this, m_flow->setSellersCanWithdraw(value)), lcApp(),
                  QStringLiteral("switching the sellers' withdrawals"));
}

} // namespace verallo
