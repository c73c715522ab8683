#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/products/ui/product_discount_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace verallo {

class Chevron;
class FoldHeader;
class FormFieldBox;
class IconButton;
class KeyButton;
class SegmentedChoice;
class TextBlock;

// The product form's editor of the catalogue discount: a row, closed at first, with the discount's state as
// its subtitle, that opens onto the kind, the value, the last day, the final catalogue price and the save
// and remove buttons. Its content is built anew each time it opens; the edited values live in its flow.
class ProductDiscountSection : public QWidget, public DiscountSectionHost {
    Q_OBJECT
public:
    ProductDiscountSection(ProviderContainer& container, QString productId, Decimal normalPrice,
                           QWidget* parent = nullptr);

    ProductDiscountFlow* flow() const { return m_flow; }
    void toggle();
    QCoro::Task<> pickDate();

    // --- DiscountSectionHost
    void showMessage(const QString& text, bool error) override;
    QCoro::Task<bool> confirmBelowCost() override;

    // --- parts, for tests and the gallery; the body's are null while the row is closed
    FoldHeader* header() const { return m_header; }
    TextBlock* subtitle() const { return m_subtitle; }
    QWidget* body() const { return m_body; }
    SegmentedChoice* kindChoice() const { return m_kind; }
    FormFieldBox* valueField() const { return m_value; }
    TextBlock* lastDayText() const { return m_lastDay; }
    QPushButton* dateButton() const { return m_dateButton; }
    IconButton* clearDateButton() const { return m_clearDate; }
    QWidget* finalLine() const { return m_finalLine; }
    TextBlock* finalPrice() const { return m_finalPrice; }
    TextBlock* expiryWarning() const { return m_expiry; }
    KeyButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }

private:
    void buildBody();
    void dropBody();
    void refresh();

    ProductDiscountFlow* m_flow;
    FoldHeader* m_header = nullptr;
    TextBlock* m_subtitle = nullptr;
    Chevron* m_chevron = nullptr;
    QPointer<QWidget> m_body;
    SegmentedChoice* m_kind = nullptr;
    FormFieldBox* m_value = nullptr;
    TextBlock* m_lastDay = nullptr;
    QPushButton* m_dateButton = nullptr;
    IconButton* m_clearDate = nullptr;
    QWidget* m_finalLine = nullptr;
    TextBlock* m_finalPrice = nullptr;
    TextBlock* m_normalPrice = nullptr;
    TextBlock* m_expiry = nullptr;
    KeyButton* m_save = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace verallo
