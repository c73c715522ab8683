#pragma once

#include <QStackedWidget>

#include <functional>

namespace verallo {

// One screen in two layouts: `narrow` while the switch is narrower than `wideFrom` px, `wide` from there.
// When it turns while the focus is in the layout that goes, `focusOf` of the layout that comes takes the
// focus (the search the user was typing in); `onShown` is told of the layout that comes, to bring it up to
// date. The switch owns both layouts.
class WidthSwitch : public QStackedWidget {
    Q_OBJECT
public:
    WidthSwitch(QWidget* narrow, QWidget* wide, int wideFrom,
                std::function<QWidget*(QWidget* layout)> focusOf,
                std::function<void(QWidget* layout)> onShown = {}, QWidget* parent = nullptr);

    bool isWide() const { return currentWidget() == m_wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose();

    QWidget* m_narrow;
    QWidget* m_wide;
    int m_wideFrom;
    std::function<QWidget*(QWidget*)> m_focusOf;
    std::function<void(QWidget*)> m_onShown;
};

} // namespace verallo
