/*
 * Provides the stored design of the member's business and the photo picker through the provider
 * container, so that both can be watched or replaced there.
 */
#include "features/catalog_design/data/design_providers.h"

#include "core/errors.h"
#include "core/providers.h"
#include "features/catalog/data/catalog_v2_repository.h"
#include "features/products/ui/product_photo_picker.h"

#include <QPointer>
#include <QWidget>

namespace verallo {

namespace {

QCoro::Task<ThemeBundle> loadThemeBundle(Ref& ref) {
    std::shared_ptr<CatalogV2Repository> repository = ref.watch(catalogV2Provider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    // The membership has been awaited, so an empty one means there is none, not that it is still
    // loading.
    if (!membership)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    co_return ThemeBundle::fromJson(co_await repository->loadTheme(membership->businessId()));
}

} // namespace

const FutureProvider<ThemeBundle> catalogThemeProvider{"catalogTheme", loadThemeBundle,
                                                       Lifetime::autoDispose};

const Provider<CatalogPhotoPicker> catalogPhotoPickerProvider{
    "catalogPhotoPicker", [](Ref& ref) -> CatalogPhotoPicker {
        // The returned function outlives this call, so it keeps the container and not `ref`. The
        // container must outlive the picker.
        ProviderContainer* container = &ref.container();
        return [container](QWidget* context, bool canRemove) {
            return pickProductPhoto(context, *container, canRemove);
        };
    }};

} // namespace verallo
