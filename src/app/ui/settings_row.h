#pragma once

#include "app/theme/vr_icons.h"
#include "app/ui/fold_header.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace verallo {

class TextBlock;
class VeralloLoader;

// What a settings row shows: the tinted icon square (none for a row of text alone), the title, the subtitle
// under it (`subtitleLines` 0: as many lines as it takes) and, for rows that open a page, a chevron. A danger
// row draws its icon and title in the danger colour; a centred one is a lone action ("Cerrar sesión").
struct SettingsRowSpec {
    SettingsRowSpec(VrIcon icon = {}, std::optional<QColor> tint = std::nullopt, QString title = {},
                    QString subtitle = {}, int subtitleLines = 0, bool chevron = false, bool danger = false,
                    bool centred = false)
        : icon(icon), tint(std::move(tint)), title(std::move(title)), subtitle(std::move(subtitle)),
          subtitleLines(subtitleLines), chevron(chevron), danger(danger), centred(centred) {}

    VrIcon icon;
    std::optional<QColor> tint;
    QString title;
    QString subtitle;
    int subtitleLines;
    bool chevron;
    bool danger;
    bool centred;
};

// The texts of a row, shared by the three kinds below.
class RowTexts {
public:
    virtual ~RowTexts() = default;
    QString title() const;
    QString subtitle() const;
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Only a row made with a chevron has one to show or hide.
    void setChevronVisible(bool visible);

protected:
    // Lays out `row` with the spec, and `trailing` (owned by the row) at its end.
    void build(QWidget* row, const SettingsRowSpec& spec, QWidget* trailing);
    void restyle();
    // After a text changed: a row read out by its texts says them anew.
    virtual void textsChanged() {}

private:
    SettingsRowSpec m_spec;
    TextBlock* m_title = nullptr;
    TextBlock* m_subtitle = nullptr;
    QWidget* m_chevron = nullptr;
};

// A glyph of the icon font `size` px high in the danger colour, at the head of a warning dialog.
QLabel* dangerGlyph(VrIcon icon, int size);

// The text of a warning dialog `cardWidth` wide (a DialogCard's column): as tall as it is up to 440 px, and
// scrolling beyond, so that a long warning never pushes the dialog's buttons off a small window.
QWidget* scrollingText(QWidget* text, int cardWidth);

// A row that does something when tapped (Enter or Space too): one button for screen readers. While busy it
// shows a small loader at its end and ignores taps.
class SettingsRow : public FoldHeader, public RowTexts {
    Q_OBJECT
public:
    SettingsRow(SettingsRowSpec spec, std::function<void()> onTap, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    std::optional<bool> accessibleNodeExpanded() const override { return std::nullopt; }
    bool accessibleNodePress() override;

protected:
    void changeEvent(QEvent* event) override;
    void textsChanged() override { describe(); }

private:
    void describe();

    VeralloLoader* m_loader;
    bool m_busy = false;
};

// A row that only tells something: no action, no focus.
class InfoRow : public QWidget, public RowTexts {
    Q_OBJECT
public:
    InfoRow(SettingsRowSpec spec, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};

// A row with a switch at its end: the switch is the control (it carries the title as its name).
class SwitchRow : public QWidget, public RowTexts {
    Q_OBJECT
public:
    SwitchRow(SettingsRowSpec spec, QWidget* parent = nullptr);

    QCheckBox* toggle() const { return m_toggle; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCheckBox* m_toggle;
};

} // namespace verallo
