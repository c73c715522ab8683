/*
 * Builds the export page and keeps it in step with an ExportFlow, which holds the chosen kind, the
 * period, the format and the busy state. The controls write a choice to the flow; the flow's
 * changed signal then runs refresh(), which reads the state back and updates the widgets, so the
 * flow is the source of truth and the page keeps just what it last drew. The button starts a
 * coroutine that runs the flow's export with a save sheet and tells the outcome in a message. The
 * constructor has to create the parts before refresh() runs, because refresh() uses them without
 * null checks.
 */
#include "features/exports/ui/export_screen.h"

#include "app/messages/message_bar.h"
#include "app/notifications/save_as_share_sheet.h"
#include "app/notifications/save_file_dialog.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/focus_stops.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/padded.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/async/fire_and_forget.h"
#include "features/exports/data/export_flow.h"
#include "features/exports/data/exports_log.h"
#include "features/exports/ui/export_kind_row.h"
#include "app/ui/hub_page_bar.h"
#include "features/reports/ui/period_selector.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 640;
constexpr int kSide = 16;
// Used twice for the period block: as the duration it is built with, and in refresh() to ask
// motionDur() whether to animate at all.
constexpr int kPeriodMs = 280;
constexpr VrIcon kShare{0xE07A};

// The switch has no default, so a compiler with switch warnings on can point at a new kind that
// has no picture. The empty icon after it is for a value outside the cases.
VrIcon kindIcon(ExportKind kind) {
    switch (kind) {
    case ExportKind::sales:
        return VrIcon{0xE074};
    case ExportKind::products:
        return VrIcon{0xE08B};
    case ExportKind::inventory:
        return VrIcon{0xE064};
    case ExportKind::expenses:
        return VrIcon{0xE09A};
    case ExportKind::report:
        return VrIcon{0xE01D};
    case ExportKind::ipv:
        return VrIcon{0xE088};
    }
    return {};
}

// A format added to exportFormats() needs a case here too, or its segment gets the empty icon.
VrIcon formatIcon(ExportFormat format) {
    switch (format) {
    case ExportFormat::xlsx:
        return VrIcon{0xE265};
    case ExportFormat::csv:
        return VrIcon{0xE873};
    case ExportFormat::pdf:
        return VrIcon{0xE415};
    }
    return {};
}

// A step's title over its block, in the style of a section's header; it follows the theme of the moment.
class StepLabel : public TextBlock {
public:
    // The base gets an empty style because restyle() sets the real one at once, so construction
    // and theme changes share one piece of code.
    explicit StepLabel(const QString& text) : TextBlock(text, {}) { restyle(); }

protected:
    void changeEvent(QEvent* event) override {
        TextBlock::changeEvent(event);
        // Qt sends the first event when the application's palette changes and the second when this
        // widget's own does; either can mean new text colours.
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
            restyle();
    }

private:
    void restyle() {
        // This is a copy, so the letter spacing added below stays out of the shared text theme.
        TextStyle style = appTextTheme().labelMedium;
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        setStyle(style);
    }
};

} // namespace

// The flow is made in the initializer list because the body already reads its period, and it is a
// child of the page, so it goes when the page goes.
ExportScreen::ExportScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_flow(new ExportFlow(container, this)) {
    setObjectName(QStringLiteral("exportScreen"));
    const AppTextTheme text = appTextTheme();

    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 12, 0, 24);
    column->setSpacing(0);

    // An empty holder keeps the first place in the column, so rebuildKinds() can swap the section
    // inside it without touching the steps below.
    m_kindHolder = new QWidget;
    auto* kinds = new QVBoxLayout(m_kindHolder);
    kinds->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_kindHolder);

    auto* period = new QWidget;
    auto* periodColumn = new QVBoxLayout(period);
    periodColumn->setContentsMargins(kSide, 0, kSide, 24);
    periodColumn->setSpacing(6);
    periodColumn->addWidget(padded(new StepLabel(QStringLiteral("2. PERÍODO")), QMargins(16, 0, 16, 0)));
    m_selector = new PeriodSelector(m_flow->period());
    connect(m_selector, &PeriodSelector::periodChosen, this,
            [this](const Period& chosen) { m_flow->setPeriod(chosen); });
    periodColumn->addWidget(m_selector);
    m_periodBlock = new AnimatedSize(period, kPeriodMs);
    m_periodBlock->setObjectName(QStringLiteral("periodBlock"));
    column->addWidget(m_periodBlock);

    auto* format = new QWidget;
    auto* formatColumn = new QVBoxLayout(format);
    formatColumn->setContentsMargins(kSide, 0, kSide, 24);
    formatColumn->setSpacing(6);
    // Empty for now: the step's number comes from the flow, and refresh() fills it in before the
    // constructor ends.
    m_formatLabel = new StepLabel(QString());
    m_formatLabel->setObjectName(QStringLiteral("formatLabel"));
    formatColumn->addWidget(padded(m_formatLabel, QMargins(16, 0, 16, 0)));
    // Labels, segments and icons all follow the order of exportFormats(), so a segment's index is
    // also the index of its format. The chosen handler and setSelected() in refresh() both count
    // on this.
    QStringList labels;
    for (const ExportFormat each : exportFormats())
        labels << exportFormatLabel(each);
    m_formats = new SegmentedChoice(labels);
    m_formats->setObjectName(QStringLiteral("formats"));
    for (int i = 0; i < int(exportFormats().size()); ++i)
        m_formats->segment(i)->setAccessibleName(QStringLiteral("Formato ") + labels[i]);
    paintFormatIcons();
    // An index outside the list falls back to xlsx, since value() returns its second argument
    // then.
    connect(m_formats, &SegmentedChoice::chosen, this,
            [this](int index) { m_flow->setFormat(exportFormats().value(index, ExportFormat::xlsx)); });
    formatColumn->addWidget(m_formats);
    m_pdfNotice = new TextBlock(QStringLiteral("El reporte se genera en PDF, listo para imprimir o enviar."),
                                withSecondaryColor(text.bodyMedium));
    m_pdfNotice->setObjectName(QStringLiteral("pdfNotice"));
    formatColumn->addWidget(padded(m_pdfNotice, QMargins(16, 0, 16, 0)));
    column->addWidget(format);

    // The button's callback holds this weak pointer rather than the page itself; it turns null
    // when the page is destroyed, and a press then does nothing.
    QPointer<ExportScreen> self(this);
    m_button =
        new KeyButton({.label = QStringLiteral("Exportar y compartir"),
                       .onPressed =
                           [self] {
                               if (self)
                                   fireAndForget(self->exportNow(), lcExports(), QStringLiteral("exporting"));
                           },
                       .icon = kShare,
                       .expand = true});
    m_button->setObjectName(QStringLiteral("exportButton"));
    m_button->setSemanticLabel(QStringLiteral("Exportar y compartir"));
    column->addWidget(padded(m_button, QMargins(kSide, 0, kSide, 10)));
    // Desktops have no share menu: the file is saved where the user says, then shown in its folder.
    m_help =
        new TextBlock(QStringLiteral("Elige dónde guardar el archivo en tu computadora; después se abre su "
                                     "carpeta para que lo envíes por WhatsApp, correo o Drive."),
                      withSecondaryColor(text.bodySmall), 0, Qt::AlignHCenter);
    m_help->setObjectName(QStringLiteral("exportHelp"));
    column->addWidget(padded(m_help, QMargins(kSide + 8, 0, kSide + 8, 0)));
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new HubPageBar(container, QStringLiteral("Exportar datos")));
    outer->addWidget(new VrColumn(verticalScroll(m_body), kColumnWidth), 1);

    connect(m_flow, &ExportFlow::changed, this, [this] { refresh(); });
    // Sets the first state without animation and before refresh(), which would otherwise find a
    // difference and animate the block as the page opens.
    m_periodBlock->setOpen(m_flow->showsPeriod(), false);
    refresh();
}

// m_shownKinds and m_rows run in parallel, so a kind's position in one is its row's position in
// the other. Gives null for a kind that is not on offer.
ExportKindRow* ExportScreen::rowOf(ExportKind kind) const {
    const qsizetype index = m_shownKinds.indexOf(kind);
    return index < 0 ? nullptr : m_rows[index];
}

void ExportScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Opened from the hub's search, the page takes the keys rather than the search it covers.
    QWidget* focused = window()->focusWidget();
    // Focus already inside the page is left where it is, so showing the page again does not throw
    // the user back to its first control.
    if (!focused || !isAncestorOf(focused))
        focusFirstIn(this);
}

void ExportScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icons are made with a fixed colour, so a new theme needs new icons.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        paintFormatIcons();
}

void ExportScreen::paintFormatIcons() {
    for (int i = 0; i < int(exportFormats().size()); ++i)
        m_formats->segment(i)->setIcon(
            glyphIcon(formatIcon(exportFormats()[i]), 18, AppColors::secondaryLabel()));
}

void ExportScreen::rebuildKinds() {
    const QList<ExportKind> kinds = m_flow->kinds();
    // refresh() comes here on each change of the flow. An unchanged list keeps its rows, and with
    // them the keyboard focus and any check still fading.
    if (kinds == m_shownKinds)
        return;
    m_shownKinds = kinds;
    m_rows.clear();
    // A second list of the same rows, because a QList of ExportKindRow pointers does not convert
    // to a QList of QWidget pointers.
    QList<QWidget*> rows;
    for (const ExportKind kind : kinds) {
        auto* row =
            new ExportKindRow(kindIcon(kind), exportKindLabel(kind), [this, kind] { m_flow->setKind(kind); });
        row->setObjectName(QStringLiteral("kind_") + exportTitle(kind));
        // New rows show their check at once; only a later change of choice fades, through
        // refresh().
        row->setChosen(kind == m_flow->kind(), false);
        m_rows.append(row);
        rows.append(row);
    }
    auto* next = new GroupedSection(rows, true, QStringLiteral("1. ¿Qué quieres exportar?"));
    next->setObjectName(QStringLiteral("kindSection"));
    if (m_kindSection) {
        // replaceWidget() hands back the old layout item, which the caller owns. This deletes that
        // item, not the section inside it.
        delete m_kindHolder->layout()->replaceWidget(m_kindSection, next);
        m_kindSection->hide();
        // Deleted later because a click on one of its rows may have led here through setKind() and
        // refresh(), and that row must outlive its own handler. Until then it is hidden, so it
        // does not show over the new section.
        m_kindSection->deleteLater();
    } else {
        m_kindHolder->layout()->addWidget(next);
    }
    m_kindSection = next;
    // The new rows come first when Tab goes down the page, as they are drawn.
    chainTabs({m_kindHolder, m_periodBlock, m_formats, m_button});
}

void ExportScreen::refresh() {
    // Comes first so that m_rows and m_shownKinds match the flow before the loop pairs them by
    // index.
    rebuildKinds();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setChosen(m_shownKinds[i] == m_flow->kind());
    // A period picked in the selector comes back here through the flow; the test keeps it from
    // being set on the selector again.
    if (m_selector->period() != m_flow->period())
        m_selector->setPeriod(m_flow->period());
    if (m_periodBlock->isOpen() != m_flow->showsPeriod())
        m_periodBlock->setOpen(m_flow->showsPeriod(), motionDur(kPeriodMs) > 0);
    // A formatStep() of 2 gives "2. FORMATO", and 3 gives "3. FORMATO".
    m_formatLabel->setText(QString::number(m_flow->formatStep()) + QStringLiteral(". FORMATO"));
    m_formats->setVisible(m_flow->offersFormats());
    m_pdfNotice->setVisible(!m_flow->offersFormats());
    // The padded wrapper is hidden with its text, or the empty wrapper would still cost the column
    // its 6 pixels of spacing.
    m_pdfNotice->parentWidget()->setVisible(!m_flow->offersFormats());
    m_formats->setSelected(int(exportFormats().indexOf(m_flow->format())));

    const bool busy = m_flow->isBusy();
    // refresh() also runs for changes that leave the busy state alone; without this test each one
    // during an export would make another loader.
    if (busy != m_shownBusy) {
        m_shownBusy = busy;
        // The button keeps its colour while the export runs; a press then does nothing (exportNow).
        m_button->setLabel(busy ? QStringLiteral("Preparando…") : QStringLiteral("Exportar y compartir"));
        m_button->setLeading(busy ? new VeralloLoader(VeralloSize::Small, AppColors::onAccent()) : nullptr);
    }
}

QCoro::Task<> ExportScreen::exportNow() {
    if (m_flow->isBusy())
        co_return;
    // Taken before the first co_await: the user may close the page while the export waits, and
    // after that no member may be touched until this pointer has been checked.
    QPointer<ExportScreen> self(this);
    // Shared with the flow, and kept here too so that savedPath() can still be read once the
    // export is over.
    auto sheet = std::make_shared<SaveAsShareSheet>(m_container.read(saveFileDialogProvider), this);
    const ExportOutcome outcome = co_await m_flow->exportNow(sheet);
    if (!self)
        co_return;
    // A failure shows its message, and a saved file shows its name without the folder: a path
    // ending in "datos/ventas.csv" reads "Guardado en ventas.csv". Any other outcome, or a sheet
    // with no saved path, ends in silence.
    if (outcome.kind == ExportOutcome::Kind::Failed)
        showMessage(self, outcome.message);
    else if (outcome.kind == ExportOutcome::Kind::Shared && sheet->savedPath())
        showMessage(self, QStringLiteral("Guardado en ") + QFileInfo(*sheet->savedPath()).fileName());
}

} // namespace verallo
