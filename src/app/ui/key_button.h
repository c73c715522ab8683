#pragma once

#include "app/theme/fonts.h"
#include "app/ui/press_surface.h"
#include "app/ui/verallo_loader.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace verallo {

// Danger: for the action that takes something back for good ("Anular"), filled in the danger red.
enum class KeyVariant { Primary, Success, Secondary, Quiet, Danger };

// Everything a key button shows, apart from a leading picture (setLeading).
struct KeyButtonSpec {
    QString label;
    std::function<void()> onPressed;
    VrIcon icon;
    KeyVariant variant = KeyVariant::Primary;
    bool loading = false;
    bool expand = false;
    bool compact = false;
    bool iconOnly = false;
};

// The one action button of every screen.
class KeyButton : public Surface {
    Q_OBJECT
public:
    explicit KeyButton(KeyButtonSpec spec, QWidget* parent = nullptr);

    void setSpec(KeyButtonSpec spec);
    const KeyButtonSpec& spec() const { return m_spec; }
    void setLabel(const QString& label);
    void setOnPressed(std::function<void()> onPressed);
    void setLoading(bool loading);
    void setVariant(KeyVariant variant);
    // A small picture shown before the label instead of the icon; the button takes ownership.
    void setLeading(QWidget* leading);
    QWidget* leading() const { return m_leading; }

    // Enabled: has an action and is not loading. Inert: no action and not loading.
    bool isEnabledButton() const { return m_spec.onPressed && !m_spec.loading; }
    bool isInert() const { return !m_spec.onPressed && !m_spec.loading; }

    // What the button shows, by precedence.
    enum class Content { Loader, IconOnly, Row };
    Content content() const;
    // The colours of the current state.
    QColor foregroundColor() const;
    VeralloLoader* loader() const { return m_loader; }
    // The label as drawn (elided to the room there is).
    QString shownLabel() const;
    bool showsIcon() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RowLayout {
        QRectF leading;
        QRectF icon;
        QRectF label;
        QString text;
    };
    // The label's font and measures, worked out once per label and theme: layouts ask for the size hint
    // many times per pass, and each measure shapes the text again.
    struct LabelMetrics {
        QFont font;
        QString label;
        qreal width = 0;
        qreal height = 0;
        qreal ellipsis = 0;
    };

    void refresh();
    void layoutChildren();
    RowLayout rowLayout() const;
    const LabelMetrics& labelMetrics() const;
    QSize leadingSize() const;
    int horizontalPadding() const;

    KeyButtonSpec m_spec;
    QPointer<QWidget> m_leading;
    QPointer<VeralloLoader> m_loader;
    mutable std::optional<LabelMetrics> m_metrics;
    // The hints the layout was last told of: a change of state that keeps them asks for no new layout.
    QSize m_toldHint, m_toldMinimum;
};

} // namespace verallo
