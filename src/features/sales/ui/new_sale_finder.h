#pragma once

#include "features/products/data/product.h"
#include "features/sales/data/sale_catalogue.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace verallo {

class FilterDrawer;
class KeyButton;
class NewSaleController;
class ProviderContainer;
class SaleSearchField;
class ScreenIntro;
class VrPill;
struct NewSaleOutcome;

// What the finder's controls do on the screen.
struct NewSaleFinderActions {
    // Enter in the search: the code or the only product that matches is added.
    std::function<void(const QString& text)> submit;
    std::function<void()> scan;
    std::function<void(const Product& product)> add;
    std::function<void(const NewSaleOutcome& outcome)> present;
};

// The top of the new-sale screen's product side: its intro, the search (a USB scanner types into it), the
// filter panel with the orders and the categories, and the quick row with "Repetir última venta" and the
// products sold most. Its widgets go into the column it is given; the controller holds what they show.
class NewSaleFinder : public QObject {
    Q_OBJECT
public:
    NewSaleFinder(NewSaleController* controller, ProviderContainer& container, NewSaleFinderActions actions,
                  QVBoxLayout* column, QObject* parent = nullptr);

    ScreenIntro* intro() const { return m_intro; }
    SaleSearchField* search() const { return m_search; }
    FilterDrawer* filters() const { return m_filters; }
    QScrollArea* quickRow() const { return m_quickScroll; }
    VrPill* sortChip(SaleSort sort) const;
    // The category chip labelled `label` ("Todos" or a category's name); null when there is none.
    VrPill* categoryChip(const QString& label) const;
    // "Repetir última venta", while offered; null otherwise.
    KeyButton* repeatButton() const;
    // The quick row's product buttons, in order.
    QList<KeyButton*> quickButtons() const;

    // The chips, the filter summary and the quick row as the controller has them; the rows are made again
    // only when what they list changed.
    void refresh();
    // The quick row's height: the wide layout's buttons are lower.
    void setWide(bool wide);

private:
    void rebuildCategoryChips();
    void rebuildQuickRow();

    NewSaleController* m_controller;
    NewSaleFinderActions m_actions;
    ScreenIntro* m_intro = nullptr;
    SaleSearchField* m_search = nullptr;
    FilterDrawer* m_filters = nullptr;
    QList<VrPill*> m_sortChips;
    QWidget* m_categoryRow = nullptr;
    QScrollArea* m_categoryScroll = nullptr;
    QStringList m_categorySignature;
    QScrollArea* m_quickScroll = nullptr;
    QWidget* m_quickContent = nullptr;
    QStringList m_quickSignature;
};

} // namespace verallo
