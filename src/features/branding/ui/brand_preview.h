#pragma once

#include "app/theme/vr_icons.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace verallo {

class ProductImageCache;

// The preview of one image of the brand: the picture at its public address, fetched through the image cache
// (which fetches only the backend's own public objects, so an address from anywhere else never leaves the
// program), round or with rounded corners; the placeholder icon while there is none, while it loads and when
// it cannot be loaded.
class BrandPreview : public QWidget {
    Q_OBJECT
public:
    BrandPreview(QSize size, bool round, std::shared_ptr<ProductImageCache> cache, QWidget* parent = nullptr);

    void setAddress(const std::optional<QString>& address);
    const std::optional<QString>& address() const { return m_address; }
    // Whether the picture is drawn, not the placeholder.
    bool showsPicture() const;

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture() const;

    QSize m_size;
    bool m_round;
    std::shared_ptr<ProductImageCache> m_cache;
    std::optional<QString> m_address;
};

} // namespace verallo
