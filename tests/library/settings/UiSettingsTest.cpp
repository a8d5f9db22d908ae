#include "library/folders/LibraryFolders.h"
#include "library/settings/UiSettings.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

namespace bt6::ui {
namespace {

class Settings : public testing::Test {
    void TearDown() override { lib::trim::setAutoTrimSettings({}); }

    juce::ScopedJuceInitialiser_GUI messageLoop;
};

TEST_F(Settings, TwoEditorsKeepEachOthersChangesAcrossARestart)
{
    {
        shell::ViewState first, second;
        first.setKnobMode(lib::KnobMode::Circular);
        second.setBrowsePath("/media/Schläge & <Kits>");
        second.setLibraryViewMode("browser");
        EXPECT_EQ(second.knobMode(), lib::KnobMode::Circular);
        EXPECT_EQ(first.libraryViewMode(), "map");
    }
    EXPECT_TRUE(UiSettings::settingsFile().existsAsFile());

    const UiSettings restarted;
    EXPECT_EQ(restarted.knobMode(), lib::KnobMode::Circular);
    EXPECT_EQ(restarted.browsePath(), "/media/Schläge & <Kits>");
}

TEST_F(Settings, ANewStartRemovesWhatInterruptedSavesLeft)
{
    const auto folder = UiSettings::settingsFile().getParentDirectory();
    ASSERT_TRUE(folder.createDirectory());
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours(1);
    for (const char* name : {"Brontal6_tempa1b2c3d4.settings", "Brontal6_templates.settings", "Brontal6_temp.settings",
                             "Other_temp1234.settings", "Brontal6.settings"}) {
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("<PROPERTIES/>"));
        folder.getChildFile(name).setLastModificationTime(hourAgo);
    }
    ASSERT_TRUE(folder.getChildFile("Brontal6_temp99.settings").replaceWithText("<PROPERTIES/>"));

    UiSettings::removeInterruptedSaves();
    juce::StringArray left;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
        left.add(file.getFileName());
    left.sort(false);
    EXPECT_EQ(left.joinIntoString(" "), "Brontal6.settings Brontal6_temp.settings Brontal6_temp99.settings "
                                        "Brontal6_templates.settings Other_temp1234.settings");
}

TEST_F(Settings, WorkInMemoryWhenTheFileIsDamagedOrCannotBeWritten)
{
    UiSettings::settingsFile().create();
    UiSettings::settingsFile().replaceWithText("<PROPERTIES><VALUE name=");
    EXPECT_TRUE(UiSettings().previewHits());

    const auto folder = UiSettings::settingsFile().getParentDirectory();
    folder.deleteRecursively();
    folder.create();
    UiSettings settings;
    settings.setPreviewHits(false);
    EXPECT_FALSE(settings.saveNow());
    EXPECT_FALSE(settings.previewHits());
}

// JUCE's reader would never return from the first of these (found by fuzzing); the second is what a save writes.
TEST_F(Settings, AFileThatWouldHangTheReaderIsMovedAsideWhole)
{
    const auto file = UiSettings::settingsFile();
    const auto aside = file.getSiblingFile("Brontal6.settings.unreadable");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const std::string hangs = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"ui.previewHits\" val=\"0\"/><?x?>8"
                              "</PROPERTIES>";
    ASSERT_TRUE(file.replaceWithText(hangs));
    EXPECT_TRUE(UiSettings().previewHits());
    EXPECT_EQ(aside.loadFileAsString().toStdString(), hangs);

    aside.deleteFile();
    ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE "
                                     "name=\"ui.previewHits\" val=\"0\"/>\n</PROPERTIES>\n"));
    EXPECT_FALSE(UiSettings().previewHits());
    EXPECT_FALSE(aside.exists());
}

TEST_F(Settings, TrimLevelsSnapToTheNearestOnOfferAndReachTheImports)
{
    UiSettings settings;
    settings.setAutoTrim({false, {.startDb = -27, .endDb = -100}});
    EXPECT_EQ(lib::trim::autoTrimSettings(), (lib::trim::AutoTrim{false, {-24, -102}}));
}

TEST_F(Settings, ThePrimaryFolderIsTheFirstThatExists)
{
    UiSettings settings;
    auto locations = settings.libraryLocations();
    locations.extraFolders = {"/no/such/drive", test::scratchPath("Kits \"live\"")};
    settings.setLibraryLocations(locations);
    EXPECT_EQ(settings.libraryLocations(), locations);
    EXPECT_EQ(settings.primaryLibraryFolder(), "");

    std::filesystem::create_directory(locations.extraFolders.back());
    EXPECT_EQ(settings.primaryLibraryFolder(), locations.extraFolders.back());
    lib::defaultQubFolder().createDirectory();
    EXPECT_EQ(settings.primaryLibraryFolder(), locations.mainPath);
}

} // namespace
} // namespace bt6::ui
