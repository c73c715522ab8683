#pragma once

#include "app/ui/icon_button.h"

namespace verallo {

class ProviderContainer;

// The bell of the hub and home headers: opens the notices above the page that holds it.
class NoticeBell : public IconButton {
    Q_OBJECT
public:
    static inline const QString kNoticesLocation = QStringLiteral("/mas/avisos");

    explicit NoticeBell(ProviderContainer& container, QWidget* parent = nullptr);

private:
    ProviderContainer& m_container;
};

} // namespace verallo
