#pragma once

#include "features/catalog_design/data/theme_rules.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace verallo {

class CustomizeCatalogFlow;
class IconButton;
class ProductImageCache;

// One image of the catalogue: its thumbnail (the picture, or a placeholder), its label and "Elegir foto" or
// "Cambiar".
class ImageSlot : public QWidget {
    Q_OBJECT
public:
    ImageSlot(bool cover, std::shared_ptr<ProductImageCache> images, std::function<void()> onPick,
              QWidget* parent = nullptr);
    void refresh(const std::optional<QString>& address, bool uploading);
    QPushButton* button() const { return m_button; }

private:
    bool m_cover;
    QWidget* m_thumbnail;
    QPushButton* m_button;
};

// "Portada y logo".
class ImagesSection : public QWidget {
    Q_OBJECT
public:
    ImagesSection(CustomizeCatalogFlow& flow, std::shared_ptr<ProductImageCache> images,
                  std::function<void(bool cover)> onPhoto, QWidget* parent = nullptr);
    void refresh();
    ImageSlot* coverSlot() const { return m_cover; }
    ImageSlot* logoSlot() const { return m_logo; }

private:
    CustomizeCatalogFlow& m_flow;
    ImageSlot* m_cover;
    ImageSlot* m_logo;
};

// "Eslogan y anuncio": the description, the slogan, the announcement and its last day.
class TextsSection : public QWidget {
    Q_OBJECT
public:
    explicit TextsSection(CustomizeCatalogFlow& flow, QWidget* parent = nullptr);
    void refresh();
    void takeFields();
    // Asks for the announcement's last day.
    QCoro::Task<> pickDate();

    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* taglineField() const { return m_tagline; }
    QLineEdit* announcementField() const { return m_announcement; }
    QLabel* endDateText() const { return m_endText; }
    QPushButton* setDateButton() const { return m_setDate; }
    IconButton* clearDateButton() const { return m_clearDate; }

private:
    CustomizeCatalogFlow& m_flow;
    QPlainTextEdit* m_description;
    QLabel* m_descriptionCount;
    QLineEdit* m_tagline;
    QLabel* m_taglineCount;
    QLabel* m_taglineError;
    QLineEdit* m_announcement;
    QLabel* m_announcementCount;
    QLabel* m_announcementError;
    QLabel* m_endText;
    QPushButton* m_setDate;
    IconButton* m_clearDate;
};

// "Horario": whether the hours show, and each day's hours or "Cerrado".
class HoursSection : public QWidget {
    Q_OBJECT
public:
    explicit HoursSection(CustomizeCatalogFlow& flow, QWidget* parent = nullptr);
    void refresh();
    // Asks for a day's opening (`open`) or closing time.
    QCoro::Task<> pickTime(int day, bool open);

    QCheckBox* showSwitch() const { return m_show; }
    QCheckBox* closedSwitch(int day) const { return m_days[size_t(day)].closed; }
    QPushButton* timeButton(int day, bool open) const {
        return open ? m_days[size_t(day)].open : m_days[size_t(day)].close;
    }
    QWidget* dayRow(int day) const { return m_days[size_t(day)].row; }
    QLabel* errorLine() const { return m_error; }

private:
    struct Day {
        QWidget* row = nullptr;
        QLabel* closedText = nullptr;
        QWidget* times = nullptr;
        QPushButton* open = nullptr;
        QPushButton* close = nullptr;
        QCheckBox* closed = nullptr;
    };
    CustomizeCatalogFlow& m_flow;
    QCheckBox* m_show;
    QWidget* m_rows;
    std::array<Day, 7> m_days;
    QLabel* m_error;
};

// "Mensaje de WhatsApp" with its placeholders and its example, then "Tus redes".
class MessageSection : public QWidget {
    Q_OBJECT
public:
    explicit MessageSection(CustomizeCatalogFlow& flow, QWidget* parent = nullptr);
    void refresh();
    void takeFields();
    // Puts `placeholder` in place of the selection, at the cursor once the field had the keys, else at the
    // end.
    void insertPlaceholder(const QString& placeholder);

    QPlainTextEdit* messageField() const { return m_message; }
    QPushButton* placeholderChip(int index) const { return m_chips[size_t(index)]; }
    QLabel* example() const { return m_example; }
    QLabel* messageError() const { return m_messageError; }
    QLineEdit* socialField(int index) const { return m_social[size_t(index)]; }
    QLabel* socialError() const { return m_socialError; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CustomizeCatalogFlow& m_flow;
    QPlainTextEdit* m_message;
    QLabel* m_messageCount;
    std::array<QPushButton*, 3> m_chips{};
    QLabel* m_example;
    QLabel* m_messageError;
    std::array<QLineEdit*, 3> m_social{};
    QLabel* m_socialError;
    bool m_touched = false;
};

} // namespace verallo
