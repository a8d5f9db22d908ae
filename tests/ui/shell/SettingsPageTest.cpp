/*
 * Drives the settings page through its visible controls and checks what reaches the parameters,
 * the folder list, the settings file and the card layout. The fixture plays the program behind the
 * page: its hooks build an EngineSettings record from the processor and write a changed record
 * back, so an edit travels from control to hook to parameter. Folder requests are logged or change
 * the shared locations. The hooks must be set before the page opens, and tests find controls by
 * title.
 */
#include "ShellFixture.h"
#include "params/host/ParameterTree.h"
#include "ui/widgets/sliders/B6Knob.h"
#include "ui/widgets/text/ValueText.h"

namespace bt6::ui::shell {
namespace {

using namespace test;
using settings::EngineSettings;
using testing::ElementsAre;
using LocationsView = SettingsServices::LibraryLocationsView;

// Reading and writing both loop over this table, so a field added here is carried in both
// directions.
constexpr std::pair<const char*, float EngineSettings::*> levelFields[] = {
    {"global.handtiming", &EngineSettings::handTimingMs},    {"global.stealth.level", &EngineSettings::stealthLevel},
    {"global.stealth.fade", &EngineSettings::stealthFadeMs}, {"global.autohh.threshold", &EngineSettings::autoHhThreshold},
    {"global.autohh.choke", &EngineSettings::autoHhChoke},   {"duck.level", &EngineSettings::duckLevelDb}};
// Whole-number settings need their own table because parameters hold floats: these are rounded
// when read and cast when written.
constexpr std::pair<const char*, int EngineSettings::*> choiceFields[] = {
    {"duck.mode", &EngineSettings::duckMode},
    {"duck.group", &EngineSettings::duckGroup},
    {"bleed.mode", &EngineSettings::bleedMode},
    {"global.resamplerquality", &EngineSettings::resamplerQuality}};

class Settings : public ShellFixture {
protected:
    Settings()
    {
        shell.engineSettings = [this] {
            EngineSettings record;
            for (const auto& [id, field] : levelFields)
                record.*field = processor.value(id);
            for (const auto& [id, field] : choiceFields)
                record.*field = juce::roundToInt(processor.value(id));
            return record;
        };
        // Keeps the record just as the page sent it, before the parameters take it over, so a test
        // can compare the exact value.
        shell.setEngineSettings = [this](const EngineSettings& record) {
            written = record;
            for (const auto& [id, field] : levelFields)
                params::setValueNotifying(processor.apvts, id, record.*field);
            for (const auto& [id, field] : choiceFields)
                params::setValueNotifying(processor.apvts, id, static_cast<float>(record.*field));
        };
        shell.libraryLocations = [this] { return locations; };
        shell.addLibraryLocation = [this] { requests.push_back("add"); };
        shell.relocateLibraryLocation = [this](const juce::String& path) { requests.push_back("relink " + path.toStdString()); };
        // Add and relink just log the request, but removal changes the list and refreshes the
        // page, so the row is gone once the click returns.
        shell.removeLibraryLocation = [this](const juce::String& path) {
            std::erase_if(locations.rows, [&](const auto& row) { return row.path == path; });
            shell.settingsPage()->refresh();
        };
        shell.isDuckReceiving = [this] { return processor.value("duck.mode") == 2.0f; };
        shell.updateStatusText = [] { return juce::String("Version 6.1.0 is available"); };
        shell.openSettings();
    }

    // Knob mode and auto-trim settings are static and outlive the shell. Without this reset, a
    // later test in the same process would start with the choices made here.
    ~Settings() override
    {
        widgets::B6Knob::setKnobMode(lib::KnobMode::Linear);
        lib::trim::setAutoTrimSettings({});
    }

    void pick(const std::string& row, const std::string& option) { choose(control<juce::ComboBox>(row), option); }
    std::string picked(const std::string& row) { return control<juce::ComboBox>(row).getText().toStdString(); }

    void type(const std::string& row, const std::string& text)
    {
        doubleClick(control(row + " value"));
        typeValue(stage, text);
    }

    std::vector<int> cardLefts()
    {
        std::vector<int> lefts;
        for (const auto card : control<SettingsCanvas>("Settings cards").cardBounds())
            lefts.push_back(card.getX());
        return lefts;
    }

    EngineSettings written;
    std::vector<std::string> requests;
    // The rows differ in what they offer: Qub Files has no Remove button, Sessions no Relink
    // button, and Tour, which is not found, has both.
    LocationsView locations{{{"Qub Files", "/home/ada/.local/share/Brontal 6/Qub Files", "6 QUBs and 2 samples", true, false},
                             {"Sessions", "/mnt/studio/archive/2019/clients/a rather long band name/drum sessions/takes/Sessions", "1,204 QUBs"},
                             {"Tour", "/media/usb/Tour", "Not found", false, true}},
                            "That folder is already in your sample library."};
};

TEST_F(Settings, EachEngineRowReachesItsParameterAsOneUndoStep)
{
    // The texts cover the parsing: a true minus sign with a unit (−20 dB is a gain of 10^(−20/20)
    // = 0.1), a comma as decimal point, and −99 held at the lower limit of −60. Auto HH choke runs
    // backwards, so 25 is stored as 1 − 0.25 = 0.75. Hand switching writes snare.hand, which is in
    // neither table above.
    const std::tuple<const char*, const char*, const char*, float> cases[] = {
        {"Hand timing", "500", "global.handtiming", 500.0f},
        {"Stealth response", "−20 dB", "global.stealth.level", 0.1f},
        {"Stealth crossfade", "12,5", "global.stealth.fade", 12.5f},
        {"Auto HH threshold", "50", "global.autohh.threshold", 0.505f},
        {"Auto HH choke", "25", "global.autohh.choke", 0.75f},
        {"Ducking level", "-99", "duck.level", -60.0f},
        {"Auto ducking", "RECEIVE", "duck.mode", 2.0f},
        {"Ducking group", "D", "duck.group", 3.0f},
        {"Bleed reduction", "SEND", "bleed.mode", 1.0f},
        {"Quality", "BEST", "global.resamplerquality", 1.0f},
        {"Hand switching", "OFF", "snare.hand", 0.0f},
    };
    for (const auto& [row, text, id, value] : cases) {
        // A row without a slider is a choice row, so a null here selects the combo box path below.
        auto* slider = findControl<juce::Slider>(stage, row);
        const auto shown = [&, &row = row] { return slider != nullptr ? widgets::formatValueText(slider->getValue(), 2) : picked(row); };
        const auto shownBefore = shown();
        const float before = processor.value(id);

        slider != nullptr ? type(row, text) : pick(row, text);
        EXPECT_NEAR(processor.value(id), value, 1e-3) << row;

        // One undo must bring back both the parameter and the shown text. If the edit had made two
        // steps, canUndo would still be true afterwards.
        shell.undoHost.undoOrRedo(false);
        pumpPending();
        EXPECT_NEAR(processor.value(id), before, 1e-4) << row;
        EXPECT_EQ(shown(), shownBefore) << row;
        EXPECT_FALSE(shell.undoHost.history.canUndo()) << row;
    }
}

TEST_F(Settings, AResetWritesTheExactDefaultAndARefreshSparesADrag)
{
    auto& slider = control<juce::Slider>("Stealth response");
    // While the press is held, a refresh must not pull the slider away from the user's hand, so it
    // stays at 0 dB. After the release the next refresh takes in the automated 0.5, which is
    // 20·log10(0.5) = −6.02 dB.
    Press press(slider, {213, 15});
    processor.automate("global.stealth.level", 0.5f);
    shell.settingsPage()->refresh();
    EXPECT_EQ(slider.getValue(), 0.0);
    press.release();
    shell.settingsPage()->refresh();
    EXPECT_NEAR(slider.getValue(), -6.02, 0.01);

    click(slider, altKey);
    // Compared without tolerance: the default is about −30.31 dB, and a reset that went through a
    // rounded decibel value would miss it.
    EXPECT_EQ(written.stealthLevel, 0.030517f);
}

TEST_F(Settings, PreferencesActAtOnceAndAreInTheFile)
{
    // Created before the pick, to prove that knobs already on screen change their style too.
    widgets::B6Knob knob;
    pick("Knob mode", "CIRCULAR");
    pick("Preview hits", "OFF");
    pick("Auto-trim end threshold", "−102 dB");
    pick("Auto-trim samples on import", "OFF");
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::Rotary);
    EXPECT_EQ(lib::trim::autoTrimSettings(), (lib::trim::AutoTrim{false, {-60, -102}}));
    EXPECT_FALSE(control("Auto-trim start threshold").isEnabled());
    EXPECT_FALSE(shell.undoHost.history.canUndo());

    // A second PropertiesFile reads from disk, as the next start would, so values held just in
    // memory fail here. The fallback of true makes a missing previewHits key fail as well.
    const juce::PropertiesFile nextStart(UiSettings::settingsFile(), {});
    EXPECT_EQ(nextStart.getValue("ui.knobMode"), "circular");
    EXPECT_FALSE(nextStart.getBoolValue("ui.previewHits", true));
    EXPECT_EQ(nextStart.getIntValue("ui.library.autoTrimEndDb"), -102);

    pressKey(*shell.settingsPage(), juce::KeyPress::escapeKey);
    EXPECT_EQ(shell.settingsPage(), nullptr);
    shell.openSettings();
    EXPECT_EQ(picked("Knob mode"), "CIRCULAR");
    EXPECT_EQ(picked("Auto-trim end threshold"), "−102 dB");
}

TEST_F(Settings, AFolderIsRemovedOnlyAfterConfirmation)
{
    const auto cardHeight = [&] { return control<SettingsCanvas>("Settings cards").cardBounds().back().getHeight(); };
    // This sum and the one at the end differ by 52, the height of one folder row: 472 px with
    // three folders, 420 with two.
    EXPECT_EQ(cardHeight(), 62 + 248 + 3 * 54);
    EXPECT_FALSE(shows("Remove Qub Files") || shows("Relink Sessions"));
    click(control("Add a sample library location"));
    click(control("Relink Tour"));
    EXPECT_THAT(requests, ElementsAre("add", "relink /media/usb/Tour"));

    click(control("Remove Sessions"));
    // Asking about Tour withdraws the open question about Sessions, so one confirmation is shown
    // at a time.
    click(control("Remove Tour"));
    saveAtScale("settings-remove", 1.0);
    EXPECT_FALSE(shows("Confirm removing Sessions"));
    click(control("Keep Tour"));
    EXPECT_EQ(locations.rows.size(), 3u);

    // The pointer turns null if the button is deleted. A changed status must update the row in
    // place, or a refresh could remove a button under the pointer.
    const juce::Component::SafePointer<juce::Component> button(&control("Remove Tour"));
    locations.rows[1].status = "1,205 QUBs";
    shell.settingsPage()->refresh();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(control("Sessions").getDescription(), "1,205 QUBs");

    click(control("Remove Tour"));
    click(control("Confirm removing Tour"));
    EXPECT_FALSE(shows("Tour"));
    EXPECT_EQ(cardHeight(), 62 + 196 + 3 * 54);
}

TEST_F(Settings, CardsFlowIntoMoreColumnsOnAWidePage)
{
    pick("Auto ducking", "RECEIVE");
    saveAtScale("settings-smallest", smallestScale);
    saveAtScale("settings-largest", largestScale);
    // At 1899 px there are two columns, 726 px apart. One pixel more, in room mode, gives three at
    // 624 px, and 2928 gives five at 580 px. The lefts are in card order, so a later card may
    // return to an earlier column.
    resize(1899, 920);
    EXPECT_THAT(cardLefts(), ElementsAre(24, 24, 24, 24, 750, 750));

    shell.setRoomMode(true);
    resize(1900, 760);
    saveAtScale("settings-wide", 1.0);
    EXPECT_THAT(cardLefts(), ElementsAre(24, 648, 1272, 648, 24, 648));
    resize(2928, 700);
    saveAtScale("settings-widest", 1.0);
    EXPECT_THAT(cardLefts(), ElementsAre(24, 604, 1184, 604, 1764, 2344));
}

} // namespace
} // namespace bt6::ui::shell
