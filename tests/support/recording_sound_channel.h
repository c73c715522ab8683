#pragma once

#include "core/async/shared_future.h"
#include "core/feedback/feedback.h"
#include "core/feedback/sound_channel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace verallo::test {

// Records what reaches the native side of the cues and answers as each test sets it.
class RecordingSoundChannel : public SoundChannel {
public:
    QCoro::Task<bool> prepare() override;
    QCoro::Task<bool> play(QString name, double volume) override;
    QCoro::Task<> vibrate(QList<int> pattern) override;
    QCoro::Task<QVariantMap> status() override;

    // Answers.
    bool prepareAnswer = true;
    std::optional<Promise<void>> prepareGate; // preparing waits for it when set
    std::set<QString> silentSounds;           // "play" answers false for these
    std::set<QString> failingSounds;          // "play" throws for these
    QVariantMap statusAnswer;
    std::exception_ptr statusError;

    // Records.
    int prepareCalls = 0;
    std::vector<QString> played;
    std::vector<double> volumes;
    std::vector<QList<int>> vibrations;
};

class RecordingHaptics : public HapticEngine {
public:
    void request(HapticRequest kind) override;

    bool throws = false;
    std::vector<HapticRequest> requests;
};

// Installs recording fakes as the native side of the cues for a test, with both switches on; puts the
// platform's own back afterwards.
class ScopedFeedbackFakes {
public:
    ScopedFeedbackFakes();
    ~ScopedFeedbackFakes();
    ScopedFeedbackFakes(const ScopedFeedbackFakes&) = delete;
    ScopedFeedbackFakes& operator=(const ScopedFeedbackFakes&) = delete;

    std::shared_ptr<RecordingSoundChannel> channel = std::make_shared<RecordingSoundChannel>();
    std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
};

} // namespace verallo::test
