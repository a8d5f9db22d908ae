/*
 * Drives a standalone processor through device starts and stops and checks what reaches the crash
 * reporter and the log. The first test hands the processor a recording reporter, then alternates
 * device starts or polls with draining the record, so each expectation covers just the tags sent
 * since the last drain. The second runs with no reporter and captures log lines instead.
 */
#include "core/log/Log.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/standalone/StandaloneWorkflow.h"

#include <gmock/gmock.h>

namespace bt6::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Tag = std::pair<std::string, std::string>;

class TagRecorder : public CrashReporter {
public:
    bool isActive() const noexcept override { return active; }
    void setTag(const std::string& key, const std::string& value) override { tags.emplace_back(key, value); }

    // Empties the record as it returns it; a second call with nothing sent between gives an empty
    // vector.
    std::vector<Tag> take() { return std::exchange(tags, {}); }

    bool active = false;

private:
    std::vector<Tag> tags;
};

std::unique_ptr<Brontal6AudioProcessor> standaloneWith(std::shared_ptr<CrashReporter> reporter)
{
    // JUCE's base constructor reads this type, so it must be set before the processor is built,
    // and reset afterwards lest later processors also count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<Brontal6AudioProcessor>(Extensions{.crashReporter = std::move(reporter)});
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

TEST(StandaloneStateTags, GoToTheCrashReporterOnceItRunsAndThenOnlyAsTheyChange)
{
    const auto reporter = std::make_shared<TagRecorder>();
    const auto processor = standaloneWith(reporter);
    auto& workflow = processor->standalone();
    processor->prepareToPlay(44100.2, 256);
    workflow.poll();
    EXPECT_TRUE(reporter->take().empty()) << "the client does not run yet";

    // Tags held back while the reporter was inactive must all arrive on the next poll.
    reporter->active = true;
    workflow.poll();
    EXPECT_THAT(reporter->take(),
                ElementsAre(Tag{"mode", "drum"}, Tag{"export_running", "no"}, Tag{"analysis_running", "no"},
                            Tag{"transport", "stopped"}, Tag{"device_starts", "1"}, Tag{"device_rate", "44100"},
                            Tag{"device_block", "256"}));
    workflow.poll();
    EXPECT_TRUE(reporter->take().empty());

    // 44100.4 and the earlier 44100.2 both give "44100", so just the start count changes; no poll
    // is needed here.
    processor->prepareToPlay(44100.4, 256);
    EXPECT_THAT(reporter->take(), ElementsAre(Tag{"device_starts", "2"}));
    processor->prepareToPlay(48000.0, 512);
    EXPECT_THAT(reporter->take(),
                ElementsAre(Tag{"device_starts", "3"}, Tag{"device_rate", "48000"}, Tag{"device_block", "512"}));
}

TEST(StandaloneStateTags, EveryDeviceRunIsTracedWithWhatTheProgramWasDoing)
{
    const auto processor = standaloneWith(nullptr);
    std::string observed;
    log::setLineObserver([&](std::string_view line) { observed += line; });
    processor->prepareToPlay(48000.0, 512);
    processor->releaseResources();
    // The observer refers to the local string, which is destroyed before the processor, so it is
    // removed first.
    log::setLineObserver({});

    EXPECT_THAT(observed, HasSubstr("0x0A08 1 1 0 48000 512 0 0\n"));
    EXPECT_THAT(observed, HasSubstr("0x0A08 0 1 1 0 0 0 0\n"));
}

} // namespace
} // namespace bt6::test
