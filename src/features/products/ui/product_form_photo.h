#pragma once

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace verallo {

class ProductFormFlow;
class ProductThumb;
class TextBlock;

// The photo at the top of the product form: the thumbnail as one button with a camera on its corner, the
// caption under it and "Mejorar foto" while a photo not stored yet can be enhanced.
class ProductFormPhoto : public QWidget {
    Q_OBJECT
public:
    ProductFormPhoto(ProductFormFlow* flow, std::function<void()> onPick, std::function<void()> onEnhance,
                     QWidget* parent = nullptr);

    ProductThumb* thumb() const { return m_thumb; }
    QWidget* button() const { return m_button; }
    TextBlock* caption() const { return m_caption; }
    QPushButton* enhanceButton() const { return m_enhance; }

    // Shows the flow's photo and name; a photo is decoded only when it is a new one.
    void refresh();

private:
    ProductFormFlow* m_flow;
    ProductThumb* m_thumb = nullptr;
    QWidget* m_button = nullptr;
    TextBlock* m_caption = nullptr;
    QPushButton* m_enhance = nullptr;
    std::optional<QByteArray> m_shownBytes;
};

} // namespace verallo
