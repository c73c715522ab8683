#pragma once

#include "app/state/provider_watcher.h"
#include "app/ui/soft_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace verallo {

// The product form's category chooser, labelled "Categoría": "Sin categoría", the business's categories in
// their order and last "+ Nueva categoría…", which asks for a name, creates the category and chooses it.
// The entries are made again whenever the categories or the current id change; an id that is not among the
// categories shows as "Sin categoría". `onChanged` receives the chosen id, or none for no category; it never
// receives the reserved value of the creating entry. The wheel changes the choice only while the field has
// the focus: rolling the wheel over a form scrolls it.
class CategoryField : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNewEntry = QStringLiteral("__nueva__");

    CategoryField(ProviderContainer& container, std::optional<QString> currentId,
                  std::function<void(const std::optional<QString>& id)> onChanged, QWidget* parent = nullptr);

    std::optional<QString> currentId() const { return m_currentId; }
    void setCurrentId(const std::optional<QString>& id);
    QComboBox* combo() const { return m_combo; }
    // The dialog asking for a new category's name while it is open.
    SoftDialog* createDialog() const { return m_dialog; }

    // "+ Nueva categoría…": the dialog, then the creation; the category chosen once created.
    QCoro::Task<> createNew();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void choose(int index);

    ProviderWatcher m_watch;
    std::optional<QString> m_currentId;
    std::function<void(const std::optional<QString>&)> m_onChanged;
    QComboBox* m_combo;
    QPointer<SoftDialog> m_dialog;
    bool m_rebuilding = false;
};

} // namespace verallo
