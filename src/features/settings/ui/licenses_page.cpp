/*
 * Builds the licence page in one pass and opens it in a dialog that fills its host. The
 * constructor lays out a title bar, the program's name and version, and one folding section for
 * each entry of licenses(), noting the package names as it goes. The opener passes the dialog to
 * the page so that the bar's arrow can close it.
 */
#include "features/settings/ui/licenses_page.h"

#include "app/root/licenses.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/accordion_section.h"
#include "app/ui/hub_page_bar.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_page.h"
#include "core/config/env.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kColumnWidth = 720;
constexpr VrIcon kLicence{0xE24D};

} // namespace

LicensesPage::LicensesPage(SoftDialog& dialog, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("licensesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar's handler holds a guarded pointer, so pressing the arrow once the dialog is gone
    // does nothing.
    QPointer<SoftDialog> guarded(&dialog);
    m_bar = new HubPageBar(QStringLiteral("Licencias de software"), [guarded] {
        if (guarded)
            guarded->pop();
    });
    layout->addWidget(m_bar);

    const AppTextTheme text = appTextTheme();
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(8);
    QLabel* name = plainLabel(QStringLiteral("Verallo"), text.headlineSmall);
    name->setAlignment(Qt::AlignHCenter);
    list->addWidget(name);
    QLabel* version = plainLabel(Env::version(), withSecondaryColor(text.bodyMedium));
    version->setAlignment(Qt::AlignHCenter);
    list->addWidget(version);
    list->addSpacing(8);
    for (const LicenseEntry& entry : licenses()) {
        m_packages << entry.package;
        // The text comes from a callable that an entry may leave unset; such an entry still gets
        // its section, with an empty body. The callables run here, while the page is built, and
        // not when a section is unfolded.
        QLabel* body = plainLabel(entry.text ? entry.text() : QString(), withSecondaryColor(text.bodySmall));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(16, 0, 16, 12);
        holderLayout->addWidget(body);
        list->addWidget(new AccordionSection(QStringLiteral("licence:") + entry.package, entry.package,
                                             kLicence, {holder}, QString()));
    }
    list->addStretch(1);
    layout->addWidget(new VrColumn(verticalScroll(column), kColumnWidth), 1);
}

void LicensesPage::paintEvent(QPaintEvent*) {
    // The page covers whatever the dialog host shows.
    QPainter(this).fillRect(rect(), AppColors::background());
}

QStringList LicensesPage::packages() const {
    return m_packages;
}

// The page needs the dialog in its constructor, so it is made by a factory that receives the
// dialog. The placement is set on the dialog once it has been opened.
SoftDialog* openLicensesPage(QWidget* context) {
    auto* dialog = openSoftDialog(context, [](SoftDialog& dialog) { return new LicensesPage(dialog); });
    dialog->setPlacement(SoftDialog::Placement::Fill);
    return dialog;
}

} // namespace verallo
