#pragma once

#include <QList>
#include <QWidget>

#include <optional>

namespace verallo {

class KeyCard;
class TextBlock;

// Settings-style rows on one card, divided by hairlines past the rows' icons, under an optional header and
// over an optional footer.
class GroupedSection : public QWidget {
    Q_OBJECT
public:
    GroupedSection(QList<QWidget*> children, bool inset = true, std::optional<QString> header = std::nullopt,
                   std::optional<QString> footer = std::nullopt, QWidget* parent = nullptr);

    KeyCard* card() const { return m_card; }
    // The footer's text; empty without a footer.
    QString footer() const;
    // Changes the footer's text (an empty one hides it); only a section made with a footer has one to change.
    void setFooter(const QString& footer);
    int dividerCount() const { return m_dividers; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    KeyCard* m_card;
    TextBlock* m_header = nullptr;
    TextBlock* m_footer = nullptr;
    int m_dividers = 0;
};

} // namespace verallo
