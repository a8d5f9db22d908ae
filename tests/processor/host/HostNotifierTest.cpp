/*
 * Listens to its own processor as a host would, to check what the notifier lets through and when,
 * and how stored settings seed a new instance. The listener callbacks only record; the tests then
 * read the values and counts. Deferred notices go out on processor.timerCallback(), which the
 * tests call by hand, and the instance's clock moves only as they advance it. The settings tests
 * use no listener: they write a setting and read back what the instance or the file on disk holds.
 */
#include "processor/RunningInstance.h"
#include "processor/settings/StartupSettings.h"

#include <gtest/gtest.h>

namespace bt6::test {

namespace {

// RunningInstance is a base, so the processor exists before the constructor body registers the
// listener and still exists when the destructor body removes it.
struct HostNotifierTest : testing::Test, RunningInstance, juce::AudioProcessorListener {
    HostNotifierTest() { processor.addListener(this); }
    ~HostNotifierTest() override { processor.removeListener(this); }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float value) override { values.push_back(value); }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        stateNotices += details.nonParameterStateChanged;
    }

    std::vector<float> values;
    int gestures = 0, stateNotices = 0;
};

} // namespace

TEST_F(HostNotifierTest, MutedChangesReachTheHostLaterAndAsNoGesture)
{
    {
        const HostNotifier::MuteScope outer(context.notifier);
        {
            // The end of this inner scope must not lift the mute: the change to 25 after it is
            // still held back by the outer one.
            const HostNotifier::MuteScope inner(context.notifier);
            set("kick.blend", 10.0f);
        }
        set("kick.blend", 25.0f);
        EXPECT_EQ(context.rawValue("kick.blend"), 25.0f);
        EXPECT_TRUE(values.empty());

        // A scope opened on a second thread while this one holds the mute does not mute that
        // thread's change.
        std::jthread([this] {
            const HostNotifier::MuteScope refused(context.notifier);
            set("snare.blend", 50.0f);
        }).join();
    }
    processor.timerCallback();
    // The snare's 50 arrives first, as 0.5 and with the one gesture. The kick's two muted changes
    // follow as a single value, the last: 25 as 0.25, while 10 is never sent.
    EXPECT_EQ(values, (std::vector{0.5f, 0.25f}));
    EXPECT_EQ(gestures, 1);
}

TEST_F(HostNotifierTest, ChangesOfStateAreAnnouncedAtMostOnceASecond)
{
    for (int tick = 0; tick < 25; ++tick) {
        context.notifier.noteStateChanged(2);
        processor.timerCallback();
        clock.advanceMs(100.0);
    }
    // The ticks fall at 0, 100, up to 2400 ms, so notices go out at 0, 1000 and 2000 ms.
    EXPECT_EQ(stateNotices, 3);
}

TEST(StartupSettings, TheUsersSettingsSeedANewInstance)
{
    ui::UiSettings file;
    file.setString("duck.mode", "receive");
    file.setString("bleed.mode", "Send");
    file.setString("duck.group", "z");
    file.setValue("trigger.handTimingMs", 2500);
    file.setValue("autohh.threshold", 1.0);

    RunningInstance instance;
    // The file has to be written before the instance is built. Text is matched by case, so "Send"
    // ends as 0, and numbers are held in range: 2500 becomes 1000 and a threshold of 1.0 becomes
    // 0.99.
    for (const auto& [id, expected] : std::map<std::string, float>{{"duck.mode", 2}, {"bleed.mode", 0}, {"duck.group", 3},
                                                                   {"global.handtiming", 1000}, {"duck.level", -12}})
        EXPECT_FLOAT_EQ(instance.context.rawValue(id), expected) << id;
    EXPECT_EQ(instance.context.engine.laneBank().autoHatThreshold(), 0.99f);
    EXPECT_FLOAT_EQ(settings::chokeToSeconds(0.5f), 1.6f);
}

TEST(StartupSettings, ThePortSwitchIsInTheSettingsFileAtOnce)
{
    RunningInstance instance;
    for (const bool on : {false, true}) {
        settings::writeVirtualMidiOutputSetting(instance.context, on);
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // A second reader opens the file itself, so a value that was still only in memory would
        // fail here.
        const juce::PropertiesFile onDisk(ui::UiSettings::settingsFile(), options);
        EXPECT_TRUE(onDisk.containsKey("virtualMidiOutput")) << on;
        // The fallback is the opposite of the expected value, so an unreadable entry cannot pass
        // by luck.
        EXPECT_EQ(onDisk.getBoolValue("virtualMidiOutput", !on), on);
    }
}

} // namespace bt6::test
