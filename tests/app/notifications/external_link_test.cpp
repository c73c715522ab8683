/*
 * Checks which links may leave the program and that openExternalLink hands over no others. The
 * provider of share targets is overridden with a recorder, so the links handed over can be counted
 * and a refusal can be played.
 */
#include "app/notifications/external_link.h"

#include "core/state/state.h"
#include "support/recording_share_targets.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

struct LinkCase {
    const char* link;
    bool allowed;
};

TEST(ExternalLink, OnlyWebPagesOverHttpsAndEmailsLeaveTheProgram) {
    auto targets = std::make_shared<RecordingShareTargets>();
    // The cast gives the override the provider's own pointer type, while the test keeps its typed
    // pointer to read the recorded links.
    ProviderContainer container(
        {textShareTargetsProvider.overrideWithValue(std::static_pointer_cast<TextShareTargets>(targets))});
    // A permitted scheme is not enough: an https link without a host and a mailto without an
    // address are refused too. Capitals in the scheme make no difference.
    const QList<LinkCase> cases{
        {"https://wa.me/5355550123", true},
        {"HTTPS://www.instagram.com/verallo.app", true},
        {"mailto:soporte@verallo.app?subject=Hola", true},
        {"http://www.facebook.com/verallo.app", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"whatsapp://send?phone=5355550123", false},
        {"https:///sin-servidor", false},
        {"mailto:", false},
        {"", false},
    };
    for (const LinkCase& each : cases) {
        const QUrl link(QString::fromLatin1(each.link));
        EXPECT_EQ(isAllowedExternalLink(link), each.allowed) << each.link;
        // Emptied for each case, so that the count below belongs to this link alone.
        targets->links.clear();
        EXPECT_EQ(openExternalLink(container, link), each.allowed) << each.link;
        EXPECT_EQ(targets->links.size(), each.allowed ? 1 : 0) << each.link;
    }
}

TEST(ExternalLink, SaysSoWhenNothingTookTheLink) {
    auto targets = std::make_shared<RecordingShareTargets>();
    // The link is allowed and handed over once, but nothing opens it, and the caller must hear
    // that as false.
    targets->opens = false;
    ProviderContainer container(
        {textShareTargetsProvider.overrideWithValue(std::static_pointer_cast<TextShareTargets>(targets))});
    EXPECT_FALSE(openExternalLink(container, QUrl(QStringLiteral("https://wa.me/5355550123"))));
    EXPECT_EQ(targets->links.size(), 1);
}

} // namespace
