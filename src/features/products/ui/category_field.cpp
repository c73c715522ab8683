/*
 * Offers the categories in a combo box whose entries are remade from the watched list and the
 * current id. The current id is the source of truth and the combo only reflects it, so code that
 * changes the id calls rebuild afterwards, except where the user's own pick already shows it. A
 * pick goes through choose, which either reports the id or starts createNew; the latter reports
 * the new id in the same way.
 */
#include "features/products/ui/category_field.h"

#include "app/errors/friendly_error.h"
#include "app/messages/message_bar.h"
#include "app/messages/text_prompt.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/combo_field.h"
#include "app/ui/labeled_field.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/text/visible.h"
#include "features/products/data/products_providers.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace verallo {

CategoryField::CategoryField(ProviderContainer& container, std::optional<QString> currentId,
                             std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent)
    : QWidget(parent), m_watch(container, this, [this] { rebuild(); }), m_currentId(std::move(currentId)),
      m_onChanged(std::move(onChanged)), m_combo(new ComboField) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_combo->setObjectName(QStringLiteral("category"));
    m_combo->setPlaceholderText(QStringLiteral("Elige una o crea una nueva"));
    column->addWidget(new LabeledField(QStringLiteral("Categoría"), m_combo));
    // The activated signal comes from a user's pick and not from setCurrentIndex, so rebuilding
    // the entries does not count as a choice.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { choose(index); });
    rebuild();
}

// Sets the choice from outside without calling the change callback; that is kept for picks and for
// newly created categories.
void CategoryField::setCurrentId(const std::optional<QString>& id) {
    if (id == m_currentId)
        return;
    m_currentId = id;
    rebuild();
}

void CategoryField::rebuild() {
    // While the categories have not arrived the list is empty and the field shows "Sin categoría",
    // but the current id is kept, so the right entry is selected once they do.
    const QList<ProductCategory> categories =
        m_watch.watch(categoriesProvider).valueOrNull().value_or(QList<ProductCategory>{});
    m_rebuilding = true;
    m_combo->clear();
    m_combo->addItem(QStringLiteral("Sin categoría"), QVariant());
    int selected = 0;
    for (const ProductCategory& category : categories) {
        m_combo->addItem(category.name, category.id);
        // The entry just added is the last one. With categories A and B and B current, the count
        // is 3 after adding B, so index 2 is selected; index 0 is "Sin categoría".
        if (m_currentId && category.id == *m_currentId)
            selected = m_combo->count() - 1;
    }
    m_combo->addItem(QStringLiteral("+ Nueva categoría…"), kNewEntry);
    m_combo->setItemData(m_combo->count() - 1, AppColors::accent(), Qt::ForegroundRole);
    m_combo->setCurrentIndex(selected);
    m_rebuilding = false;
}

void CategoryField::choose(int index) {
    if (m_rebuilding || index < 0)
        return;
    const QVariant value = m_combo->itemData(index);
    if (value.toString() == kNewEntry) {
        // The creating entry is never a choice of its own: the field shows what it showed before.
        rebuild();
        fireAndForget(createNew(), lcApp(), QStringLiteral("creating a category"));
        return;
    }
    // "Sin categoría" carries an invalid variant, which becomes no id here rather than an empty
    // string.
    const std::optional<QString> id =
        value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    m_currentId = id;
    if (m_onChanged)
        m_onChanged(id);
}

QCoro::Task<> CategoryField::createNew() {
    QPointer<CategoryField> self(this);
    // Taken before the first wait, so the creation does not reach the container through a widget
    // that may be destroyed meanwhile.
    ProviderContainer* container = &m_watch.container();
    m_dialog = openTextPrompt(this, TextPromptSpec{.title = QStringLiteral("Nueva categoría"),
                                                   .hint = QStringLiteral("Ej.: Bebidas, Repuestos, Aseo"),
                                                   .acceptLabel = QStringLiteral("Crear"),
                                                   .fieldName = QStringLiteral("categoryName"),
                                                   .acceptName = QStringLiteral("create")});
    const QVariant result = co_await m_dialog->result();
    const QString name = result.toString().trimmed();
    if (!self || rendersAsNothing(name))
        co_return;
    try {
        const QString id = co_await createCategory(*container, name);
        if (!self)
            co_return;
        // The id is set before rebuilding so that the new category is the one selected. If the
        // list does not hold it yet, a later rebuild selects it.
        self->m_currentId = id;
        self->rebuild();
        if (self->m_onChanged)
            self->m_onChanged(id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // An error text with 23505, the SQL state for a unique violation, is told as a duplicate
        // name; other failures get the friendly text. Nothing is shown when the field is gone.
        if (self)
            showMessage(self, errorText(error).contains(QLatin1String("23505"))
                                  ? QStringLiteral("Ya existe una categoría con ese nombre.")
                                  : friendlyError(error));
    }
}

void CategoryField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The accent colour is stored in the item as a fixed value, so it has to be set again when the
    // palette changes. This relies on rebuild putting the creating entry last.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        m_combo->setItemData(m_combo->count() - 1, AppColors::accent(), Qt::ForegroundRole);
}

} // namespace verallo
