/*
 * Opens the two bottom sheets that show a shift's summary. The one for a shift just closed already
 * has its data and draws it at once. The one for a team member's shift starts the request first,
 * opens with a loader, and swaps in the summary or a failure text when the shared future
 * completes. Both keep a pointer to the provider container for the views they build, so the
 * container must outlive the sheets.
 */
#include "features/shifts/ui/summary_dialogs.h"

#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/sheet_card.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "app/ui/verallo_loader.h"
#include "core/providers.h"
#include "features/shifts/data/shift_repository.h"
#include "features/shifts/data/shift_summary.h"
#include "features/shifts/ui/shift_widgets.h"
#include "features/shifts/ui/summary_view.h"

#include <QPointer>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kDetailFailed = QStringLiteral("No pude cargar. Revisa la conexión y lo intentamos de nuevo.");

} // namespace

SoftDialog* showClosedShiftSummary(QWidget* context, ProviderContainer& container, Json summary) {
    ProviderContainer* scope = &container;
    SoftDialog* dialog = openSoftDialog(context, [scope, summary](SoftDialog& dialog) -> QWidget* {
        // The press handler can check this pointer before closing, so a press that arrives once
        // the dialog is gone does nothing.
        QPointer<SoftDialog> guarded(&dialog);
        // "Listo" stays in sight however long the summary is.
        auto* done = new KeyButton({.label = QStringLiteral("Listo"),
                                    .onPressed =
                                        [guarded] {
                                            if (guarded)
                                                guarded->pop();
                                        },
                                    .expand = true});
        done->setObjectName(QStringLiteral("done"));
        // The button is handed over apart from the column, which is what keeps it out of the
        // summary's own content.
        return sheetCard(
            [&](QVBoxLayout* column) {
                column->addWidget(
                    new TextBlock(QStringLiteral("Turno terminado"), appTextTheme().titleLarge));
                column->addWidget(new SummaryView(*scope, summary, false));
            },
            440, done);
    });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

SoftDialog* openShiftDetail(QWidget* context, ProviderContainer& container, ShiftEntry shift, QString name) {
    // The provider's value is itself optional. Having no value yet and having a value without a
    // membership both end up as an empty optional, so one test covers the two.
    const std::optional<Membership> membership =
        container.read(membershipProvider).valueOrNull().value_or(std::nullopt);
    if (!membership)
        return nullptr;
    // Asked before the sheet opens, once per opening.
    const SharedFuture<Json> summary = SharedFuture<Json>::start(
        container.read(shiftRepositoryProvider)
            ->summary(membership->businessId(), shift.id, ShiftRepository::kDetailLimit));
    ProviderContainer* scope = &container;
    // The line builder looks names up by user id, so the single name is wrapped in a map holding
    // just this shift's member.
    const TeamShiftLine line = teamShiftLine(shift, {{shift.userId, name}});
    SoftDialog* dialog =
        openSoftDialog(context, [scope, summary, shift, name, line](SoftDialog&) -> QWidget* {
            return sheetCard([&](QVBoxLayout* column) {
                const AppTextTheme text = appTextTheme();
                column->addWidget(new TextBlock(name, text.titleLarge));
                const TextStyle secondary = withSecondaryColor(text.bodyMedium);
                column->addWidget(new TextBlock(line.subtitle, secondary));
                auto* holder = new QWidget;
                holder->setObjectName(QStringLiteral("detailBody"));
                // Gives the sheet some height while the loader is its sole content; with the
                // summary in place the sheet is fitted again.
                holder->setMinimumHeight(120);
                auto* body = new QVBoxLayout(holder);
                body->setContentsMargins(0, 8, 0, 8);
                auto* loader = new VeralloLoader(VeralloSize::Medium);
                body->addWidget(loader, 0, Qt::AlignHCenter);
                column->addWidget(holder);
                // The reply can come after the sheet was closed. The loader and the body layout
                // belong to this holder, so testing the holder covers them as well.
                QPointer<QWidget> guarded(holder);
                // A shift without an end time is still open, and its summary is drawn as a running
                // one.
                const bool live = !shift.endedAt.has_value();
                // Captures by value, because the builder has returned by the time a later reply
                // arrives and its local variables are gone.
                summary.onComplete([guarded, summary, scope, live, body, loader, secondary] {
                    if (!guarded)
                        return;
                    // Hidden rather than deleted: it stays a child of the holder and goes with it,
                    // while the layout gives it no room.
                    loader->hide();
                    if (summary.hasError())
                        body->addWidget(new TextBlock(kDetailFailed, secondary));
                    else
                        body->addWidget(new SummaryView(*scope, summary.result(), live));
                    // Comes after the new content is added, so that the sheet is measured with it
                    // and not with the loader.
                    fitSheetAround(guarded);
                });
            });
        });
    dialog->setPlacement(SoftDialog::Placement::Bottom);
    return dialog;
}

} // namespace verallo
