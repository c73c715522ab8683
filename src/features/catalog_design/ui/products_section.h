#pragma once

#include "features/products/data/product.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace verallo {

class CustomizeCatalogFlow;
class DesignSection;
class ReorderList;

// The products sheet of the editor: the given products that `excludedIds` leaves, by name; the id of the one
// tapped, none when dismissed.
QCoro::Task<std::optional<QString>> pickProduct(QWidget* context, QList<Product> products,
                                                QStringList excludedIds);

// "Productos destacados", "Etiquetas" and, with two categories or more, "Orden de las categorías".
class ProductsSection : public QWidget {
    Q_OBJECT
public:
    explicit ProductsSection(CustomizeCatalogFlow& flow, QWidget* parent = nullptr);
    void refresh();

    ReorderList* featuredList() const { return m_featured; }
    QLabel* featuredEmpty() const { return m_featuredEmpty; }
    QPushButton* featureButton() const { return m_feature; }
    QWidget* tagBlocks() const { return m_tags; }
    QPushButton* tagButton() const { return m_tag; }
    QWidget* categorySection() const { return m_categorySection; }
    ReorderList* categoryList() const { return m_categories; }
    QPushButton* alphabeticalButton() const { return m_alphabetical; }

    // The parts Tab visits, in the order drawn: rows made after the rest of the page come first where they
    // stand.
    QList<QWidget*> tabAreas() const;

    QCoro::Task<> feature();
    QCoro::Task<> tag();

private:
    void rebuildTags();

    CustomizeCatalogFlow& m_flow;
    ReorderList* m_featured;
    QLabel* m_featuredEmpty;
    QLabel* m_featuredError;
    QPushButton* m_feature;
    QWidget* m_tags;
    QVBoxLayout* m_tagColumn;
    QStringList m_tagKeys;
    QLabel* m_tagsError;
    QPushButton* m_tag;
    QWidget* m_categorySection;
    ReorderList* m_categories;
    QPushButton* m_alphabetical;
};

} // namespace verallo
