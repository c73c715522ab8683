#pragma once

#include "core/state/state.h"
#include "features/inventory/data/receive_goods_flow.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QToolButton;
class QVBoxLayout;

namespace verallo {

class FormFieldBox;
class HapticEngine;
class KeyButton;
class TextBlock;

// Shows `text` with a check mark in a message bar of the page of `context` for 3 s.
void showSaved(QWidget* context, const QString& text);

// "/inventario/recibir": the supplier and what was paid, the notes, one card per product received with its
// cost in CUP, USD or EUR, its new price and the cost change notice, and the total with "Registrar
// recepción". A view over its ReceiveGoodsFlow.
class ReceiveGoodsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReceiveGoodsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ReceiveGoodsScreen() override;

    ReceiveGoodsFlow* flow() const { return m_flow; }

    // --- what the user does besides typing
    QCoro::Task<> pickProduct();
    QCoro::Task<> scan();
    QCoro::Task<> chooseSupplier();
    QCoro::Task<> save();
    // Asks before leaving lines behind; refuses while a save runs. True to let the screen go.
    QCoro::Task<bool> confirmLeave();

    // --- parts, for tests and the gallery
    KeyButton* saveButton() const { return m_save; }
    FormFieldBox* field(int line, const char* which) const;
    QToolButton* currencyButton(int line) const;
    // The notice's texts of a line, in order, as shown.
    QStringList noticeTexts(int line) const;
    KeyButton* suggestionButton(int line) const;
    TextBlock* totalText() const { return m_total; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct LineParts {
        QString productId;
        FormFieldBox* packs = nullptr;
        FormFieldBox* quantity = nullptr;
        FormFieldBox* cost = nullptr;
        FormFieldBox* price = nullptr;
        QToolButton* currency = nullptr;
        TextBlock* converted = nullptr;
        TextBlock* change = nullptr;
        KeyButton* suggestion = nullptr;
        TextBlock* average = nullptr;
        TextBlock* below = nullptr;
    };

    void refresh();
    void rebuild();
    // Gives the keys to the first field of the line of `productId`, when there is one.
    void focusLineOf(const QString& productId);
    QString structureKey() const;
    QWidget* buildSupplier();
    QWidget* buildLine(int index);
    void refreshLine(int index);
    QToolButton* makeCurrencyButton(int index);
    void close();
    QCoro::Task<> backRequested();

    ProviderContainer& m_container;
    ReceiveGoodsFlow* m_flow;
    std::unique_ptr<HapticEngine> m_haptics;
    QVBoxLayout* m_top = nullptr;
    QVBoxLayout* m_linesBox = nullptr;
    QWidget* m_supplierBox = nullptr;
    FormFieldBox* m_paid = nullptr;
    FormFieldBox* m_notes = nullptr;
    KeyButton* m_add = nullptr;
    // The controls that stay, in the order they are drawn around what rebuild() makes again.
    QWidget* m_back = nullptr;
    QList<QWidget*> m_afterAdd;
    QWidget* m_totalRow = nullptr;
    TextBlock* m_total = nullptr;
    KeyButton* m_save = nullptr;
    QList<LineParts> m_lines;
    QString m_structure;
    bool m_guarded = false;
};

QWidget* makeReceiveGoodsScreen(ProviderContainer& container);

} // namespace verallo
