#pragma once

#include "app/ui/reduced_motion.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace verallo {
class AppDatabase;
class SoftDialog;
} // namespace verallo

namespace verallo::test {

// Screens over providers that answer with the values a gallery gives and a local database in a temporary
// folder, on a fake clock at `now`, without motion and in the light theme: for the galleries of screens that
// need no backend.
class ScreenGallery : public ::testing::Test {
protected:
    explicit ScreenGallery(const QDateTime& now) : clock(now) {}

    // A container over the database for the user "u-1" of the galleries' shop, its administrator or a seller,
    // with the gallery's own overrides.
    std::unique_ptr<ProviderContainer> containerOver(bool admin, std::vector<Override> overrides);

    void SetUp() override;
    void TearDown() override;

    // Lets `container` bring the screens up to date and what they started on the database land; the intros
    // of the screens under `page`, when given, jump to their end.
    void settle(ProviderContainer& container, QWidget* page = nullptr);

    // Shows the page `make` builds over `container` at `size`, lets `open` put a dialog over it, and shoots
    // it light, then dark after a switch while it is up, as `name`; only the dialog's texts are checked when
    // there is one. The container is disposed of at the end.
    void shootPage(std::unique_ptr<ProviderContainer> container, const QString& name, QSize size,
                   const std::function<QWidget*(ProviderContainer&)>& make,
                   const std::function<SoftDialog*(QWidget*, ProviderContainer&)>& open = {});

    ScopedReduceMotion still{true};
    FakeClock clock;
    ScopedClock scopedClock{clock};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    QTemporaryDir folder;
    std::shared_ptr<AppDatabase> database;
};

} // namespace verallo::test
