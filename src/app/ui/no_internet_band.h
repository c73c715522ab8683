#pragma once

#include "core/async/cancel_handle.h"

#include <QWidget>

namespace verallo {

// A warm band across the page while the last sync found the server unreachable; takes no space otherwise.
class NoInternetBand : public QWidget {
    Q_OBJECT
public:
    static inline const QString kText =
        QStringLiteral("Estás sin internet: puedes seguir vendiendo, se enviará solo");

    explicit NoInternetBand(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect(int width) const;

    CancelHandle m_listening;
};

} // namespace verallo
