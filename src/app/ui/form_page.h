#pragma once

#include "app/theme/theme.h"

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace verallo {

class TextBlock;

// The padding that centres a form column at most `column` wide in `width` (taken as at most 2,400): at least
// 24 at the sides, 24 above and below.
QMargins formPaddingFor(double width, double column = 420);

// The bar at the top of the account pages: an optional leading control, the title, an optional trailing
// control.
class FormTitleBar : public QWidget {
    Q_OBJECT
public:
    FormTitleBar(const QString& title, QWidget* leading, QWidget* trailing, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    void setTitle(const QString& title);

private:
    QString m_title;
    TextBlock* m_label;
};

// A scrolling page whose column of content, at most `columnWidth` wide, keeps the form padding of its width.
class FormColumn : public QWidget {
    Q_OBJECT
public:
    explicit FormColumn(QWidget* parent = nullptr, int columnWidth = 420);
    QVBoxLayout* column() const { return m_column; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_columnWidth;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_column;
};

class Router;

// `given`, or else the router that shows `screen` (a screen is built before the route table can hand it
// the router); null when there is none.
Router* routerOf(QWidget* screen, Router* given);

} // namespace verallo
