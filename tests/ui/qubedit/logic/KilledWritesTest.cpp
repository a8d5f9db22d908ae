#include "format/model/DrumType.h"
#include "library/measure/MeasurementPass.h"
#include "library/settings/UiSettings.h"
#include "platform/StaleDrafts.h"
#include "support/KillLoop.h"
#include "support/Results.h"
#include "ui/qubedit/logic/SavedSets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

// Run by tests/format/kill-writers.sh, not by the suite: the writers whose drafts have fixed names, killed at random
// moments many times over, and then a second process that is the next start. No draft may outlive the next start's
// first writes.

using namespace bt6;
using namespace bt6::test;
namespace stdfs = std::filesystem;

namespace {

constexpr int kills = 120;

/// The kill folder, with the settings in it.
stdfs::path loopFolder()
{
    if (killFolder().empty())
        return {};
    const stdfs::path root = killFolder() / "litter";
    stdfs::create_directories(root / "config");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    return root;
}

/// The set editor's new sets and the measured set.
stdfs::path setsIn(const stdfs::path& root)
{
    return root / "sets";
}

/// What killed writes left in the sets' folder and beside the settings, by kind.
struct Litter {
    int drafts = 0, fixedNames = 0, settingsDrafts = 0;

    int total() const { return drafts + fixedNames + settingsDrafts; }
    friend std::ostream& operator<<(std::ostream& out, const Litter& litter)
    {
        return out << litter.total() << " (" << litter.drafts << " writer drafts, " << litter.fixedNames
                   << " .bt6tmp/.physical, " << litter.settingsDrafts << " settings drafts)";
    }
};

Litter litterIn(const stdfs::path& root)
{
    const auto settings = ui::UiSettings::settingsFile();
    const auto settingsName = settings.getFileName().toStdString();
    Litter litter;
    for (const stdfs::path& folder :
         {setsIn(root), stdfs::path(settings.getParentDirectory().getFullPathName().toStdString())}) {
        if (!stdfs::exists(folder))
            continue;
        for (const auto& entry : stdfs::directory_iterator(folder)) {
            const auto name = entry.path().filename().string();
            litter.drafts += fs::isDraftName(name);
            litter.fixedNames += fs::isFixedDraftName(name);
            litter.settingsDrafts += fs::isJuceDraftName(name, settingsName);
        }
    }
    return litter;
}

/// A new set of one sample, saved by the set editor under `stem`.
bool saveNewSet(const stdfs::path& folder, const std::string& stem)
{
    ui::qubedit::logic::QubEditViewModel view;
    view.startNew();
    view.addSampleFromPcm("Hit", tone(96000, 2, 1.0f), 2, 48000, 0.2, 0, 0, {});
    return view.save(folder.string(), stem).hasValue();
}

const std::string droppedSet = "Dropped.qub";

void saveSettings(int round)
{
    ui::UiSettings settings;
    settings.setString("ui.killLoop", std::string(20000, static_cast<char>('a' + round % 26)));
    settings.saveNow();
}

} // namespace

TEST(KilledWrites, DISABLED_TheSetEditorTheMeasuringRewriteAndTheSettingsKilledMidway)
{
    const auto root = loopFolder();
    ASSERT_FALSE(root.empty()) << "BT6_KILL_FOLDER names the folder that the next start looks into";
    const auto sets = setsIn(root);
    stdfs::create_directories(sets);
    ASSERT_TRUE(saveNewSet(sets, "Dropped"));

    const auto unreadable = [&](const std::string& name) {
        return stdfs::exists(sets / name) && !fmt::Qub6File::open((sets / name).string());
    };
    const int tornNewSets = killLoop(
        kills, [&](int round) { saveNewSet(sets, "New " + std::to_string(round)); },
        [&](int round) { return !unreadable("New " + std::to_string(round) + ".qub"); });
    const int tornMeasured = killLoop(
        kills, [&](int) { (void)lib::rewriteWithMeasurements((sets / droppedSet).string(), lib::DrumType::Snare); },
        [&](int) { return !unreadable(droppedSet); });
    const int tornSettings = killLoop(kills, saveSettings, [](int) { return true; });

    std::cout << "kills: " << kills << " each; torn: new sets " << tornNewSets << ", measured set " << tornMeasured
              << ", settings " << tornSettings << "; drafts left: " << litterIn(root) << std::endl;
    EXPECT_EQ(tornNewSets + tornMeasured, 0);
}

TEST(KilledWrites, DISABLED_TheNextStartRemovesWhatTheyLeft)
{
    const auto root = loopFolder();
    ASSERT_TRUE(!root.empty() && stdfs::exists(setsIn(root))) << "run after the kills, in a new process";
    const Litter before = litterIn(root);

    ui::UiSettings::removeInterruptedSaves(); // as every instance does once when it starts
    ASSERT_TRUE(saveNewSet(setsIn(root), "After"));
    valueOf(lib::rewriteWithMeasurements((setsIn(root) / droppedSet).string(), lib::DrumType::Snare));
    saveSettings(0);

    std::cout << "drafts before the next writes: " << before << ", after: " << litterIn(root) << std::endl;
    EXPECT_EQ(litterIn(root).total(), 0);
}
