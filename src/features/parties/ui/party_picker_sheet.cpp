/*
 * Builds the sheet's widgets once and then only refreshes them. Typed text goes to the flow, the
 * flow's `changed` signal runs showState, and showState pulls the state and the rows through the
 * picking's callbacks. Person rows are reused and belong to a position, not to a person, so a
 * click asks `chosen` who stands there now. Results from person rows, the row for nobody and the
 * editor all leave through pop.
 */
#include "features/parties/ui/party_picker_sheet.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/hub_search_field.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kWidth = 440;

// The handle at the top of a sheet.
class Handle : public QWidget {
public:
    Handle() { setFixedHeight(14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::separator());
        // Centred across the widget: at a width of 408 the bar runs from 184 to 224. The radius is
        // half the height of 5, which makes the ends round.
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 4, 40, 5), 2.5, 2.5);
    }
};

} // namespace

PartyPickerSheet::PartyPickerSheet(SoftDialog& dialog, QWidget* opener, PartySearchFlow& flow,
                                   PartyPickerLook look, bool canCreate, bool offersNone,
                                   PartyPicking picking, int height)
    : m_dialog(dialog), m_opener(opener), m_flow(&flow), m_look(std::move(look)),
      m_picking(std::move(picking)) {
    // `look` and `picking` have been moved from by now, so the body reads the members instead.
    setObjectName(m_look.objectName);
    auto* card = new DialogCard;
    card->setFixedSize(kWidth, std::max(kMinHeight, height));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 6, 16, 16);
    column->setSpacing(8);
    column->addWidget(new Handle);

    m_search = new HubSearchField;
    m_search->setHint(m_look.searchHint);
    m_search->lineEdit()->setAccessibleName(m_look.searchHint);
    PartySearchFlow* searched = &flow;
    connect(m_search, &HubSearchField::textChanged, this,
            [searched](const QString& typed) { searched->setSearch(typed); });
    column->addWidget(m_search);

    if (canCreate) {
        // Without `canCreate` this row is never made and newRow() stays null; noneRow() behaves
        // likewise without `offersNone`.
        m_new = new PickerRow([this] { createPerson(); });
        m_new->setObjectName(m_look.newName);
        m_new->set(m_look.newIcon, m_look.newLabel, {}, false);
        column->addWidget(m_new);
    }
    if (offersNone) {
        m_none = new PickerRow([this] { pop(m_picking.none); });
        m_none->setObjectName(m_look.noneName);
        m_none->set(m_look.noneIcon, m_look.noneLabel, {}, false);
        column->addWidget(m_none);
    }

    // Loader, message and rows each take the column's spare height, and showState hides those that
    // do not apply.
    m_loader = new VeralloLoader(VeralloSize::Medium);
    column->addWidget(m_loader, 1, Qt::AlignCenter);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("pickerMessage"));
    // Plain text keeps markup characters in the message from being interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    setTextStyle(m_message, appTextTheme().bodyMedium.font, AppColors::secondaryLabel());
    column->addWidget(m_message, 1);

    m_rowsBox = new QWidget;
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch stays last and holds a short list at the top; person rows are inserted before
    // it.
    rows->addStretch(1);
    QScrollArea* scroll = verticalScroll(m_rowsBox);
    // The rows lie on the sheet's card (setting the widget turned its background on).
    m_rowsBox->setAutoFillBackground(false);
    m_rowsScroll = scroll;
    column->addWidget(m_rowsScroll, 1);

    connect(&flow, &PartySearchFlow::changed, this, [this] { showState(); });
    m_search->setFocus();
    // The flow may have its data already and send no signal, so the first state is shown by hand.
    showState();
}

QList<PickerRow*> PartyPickerSheet::personRows() const {
    QList<PickerRow*> shown;
    for (PickerRow* row : m_rows)
        if (!row->isHidden())
            shown << row;
    return shown;
}

void PartyPickerSheet::pop(const QVariant& result) {
    if (!m_dialog.isClosing())
        m_dialog.pop(result);
}

void PartyPickerSheet::createPerson() {
    // A second press while the editor is open is ignored, so one sheet opens one editor at a time.
    if (m_creating || m_dialog.isClosing())
        return;
    fireAndForget(createThenChoose(), lcApp(), m_look.creating);
}

QCoro::Task<> PartyPickerSheet::createThenChoose() {
    // Taken before the await, since the sheet can be destroyed while the editor is open; no member
    // may be touched afterwards until this is checked.
    QPointer<PartyPickerSheet> self(this);
    QWidget* context = m_opener ? m_opener.data() : static_cast<QWidget*>(this);
    m_creating = true;
    const std::optional<QVariant> saved = co_await m_picking.create(context);
    if (!self)
        co_return;
    // Cleared for a cancelled editor too, so the row for a new person works again.
    m_creating = false;
    if (saved)
        pop(*saved);
}

void PartyPickerSheet::showState() {
    const PartyPicking::State now = m_picking.state();
    m_loader->setVisible(now.loading);
    m_message->setVisible(!now.loading && !now.rows);
    m_message->setText(now.rows ? QString() : now.message);
    m_rowsScroll->setVisible(now.rows);

    const qsizetype count = now.rows ? now.count : 0;
    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // The pool grows and never shrinks: going from 5 people to 2 hides three rows, and going on to
    // 4 shows two of them again. The captured index equals the row's place in m_rows and in the
    // layout.
    while (m_rows.size() < count) {
        const qsizetype index = m_rows.size();
        auto* row = new PickerRow([this, index] {
            if (const std::optional<QVariant> result = m_picking.chosen(index))
                pop(*result);
        });
        layout->insertWidget(int(m_rows.size()), row);
        m_rows << row;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setVisible(i < count);
        if (i < count) {
            // Asked only below `count`, as the picking's `row` does not check its index.
            const PartyPicking::Row shown = m_picking.row(i);
            m_rows[i]->set({}, shown.title, shown.subtitle, shown.checked);
        }
    }
}

} // namespace verallo
