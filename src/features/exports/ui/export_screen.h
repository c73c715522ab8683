#pragma once

#include "core/state/state.h"
#include "features/exports/data/export_kinds.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

namespace verallo {

class AnimatedSize;
class ExportFlow;
class ExportKindRow;
class GroupedSection;
class KeyButton;
class PeriodSelector;
class SegmentedChoice;
class TextBlock;

// "/mas/exportar", "Exportar datos": what to export (an administrator chooses among six things, anybody
// else among the sales and the products), the period when it has one, the format (the report is always a
// PDF), and "Exportar y compartir", which asks where to save the file and then shows it in its folder. A
// failure gives the one message of the export.
class ExportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ExportFlow* flow() const { return m_flow; }
    // Runs the export as the button does; nothing while one runs.
    QCoro::Task<> exportNow();

    // --- parts, for tests and the gallery
    GroupedSection* kindSection() const { return m_kindSection; }
    // The rows shown, in their order.
    QList<ExportKindRow*> kindRows() const { return m_rows; }
    ExportKindRow* rowOf(ExportKind kind) const;
    AnimatedSize* periodBlock() const { return m_periodBlock; }
    PeriodSelector* selector() const { return m_selector; }
    TextBlock* formatLabel() const { return m_formatLabel; }
    SegmentedChoice* formats() const { return m_formats; }
    TextBlock* pdfNotice() const { return m_pdfNotice; }
    KeyButton* exportButton() const { return m_button; }
    TextBlock* helpText() const { return m_help; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuildKinds();
    // The formats' pictures in the colour of the theme in force.
    void paintFormatIcons();

    ProviderContainer& m_container;
    ExportFlow* m_flow;
    QWidget* m_body;
    QWidget* m_kindHolder;
    GroupedSection* m_kindSection = nullptr;
    QList<ExportKindRow*> m_rows;
    QList<ExportKind> m_shownKinds;
    AnimatedSize* m_periodBlock;
    PeriodSelector* m_selector;
    TextBlock* m_formatLabel;
    SegmentedChoice* m_formats;
    TextBlock* m_pdfNotice;
    KeyButton* m_button;
    TextBlock* m_help;
    bool m_shownBusy = false;
};

} // namespace verallo
