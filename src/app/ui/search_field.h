#pragma once

#include <QLineEdit>

#include <functional>

class QAction;

namespace verallo {

// A search field: a magnifier glyph of `iconSize` in front (in the secondary colour of the theme of the
// moment), the placeholder, a clear button. Each edit of the user goes to `onChanged`. Its object name is
// "search".
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    SearchField(const QString& placeholder, const QString& accessibleName, int iconSize,
                std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

    // Shows `text` without telling `onChanged` (a search set elsewhere, such as the other layout); does
    // nothing when it is what the field holds.
    void showText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_iconSize;
    QAction* m_icon;
    std::function<void(const QString&)> m_onChanged;
};

} // namespace verallo
