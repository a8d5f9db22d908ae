/*
 * Exercises the settings that are kept in an XML file, and the check that decides whether such
 * text is plain enough to be parsed. Several tests write through one settings object, destroy it
 * and read with a new one, which stands for a restart. Damaged, leftover and unwritable files are
 * put in place by hand before the settings are opened.
 */
#include "library/folders/LibraryFolders.h"
#include "library/settings/PlainXml.h"
#include "library/settings/UiSettings.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

namespace bt6::ui {
namespace {

class Settings : public testing::Test {
    // The trim settings are shared by the whole process, so they are put back to their defaults
    // for the next test.
    void TearDown() override { lib::trim::setAutoTrimSettings({}); }

    // Brings up JUCE's message manager; as a member it is there before each test body starts and
    // goes after the body's settings objects.
    juce::ScopedJuceInitialiser_GUI messageLoop;
};

TEST_F(Settings, TwoEditorsKeepEachOthersChangesAcrossARestart)
{
    {
        // Both are alive at once over one file. The knob mode passes from one to the other, while
        // the view mode stays with the editor that set it.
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

// JUCE's drafts are <stem>_temp<hex> plus the extension; a taken name gets a number, after "_" when it ends in a digit.
TEST_F(Settings, ANewStartRemovesWhatInterruptedSavesLeft)
{
    const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours(1);
    // Some kept names come close to a draft's without being one: in "templates" the letter after
    // "temp" is no hex digit, "_temp.settings" has no digits at all, and "_x" is not a number.
    const struct {
        juce::File folder;
        std::vector<const char*> stale, kept;
    } folders[]{
        {UiSettings::settingsFile().getParentDirectory(),
         {"Brontal6_tempa1b2c3d4.settings", "Brontal6_temp1a2b_2.settings", "Brontal6_tempab12cd2.settings",
          ".Brontal6_temp3f.settings"},
         {"Brontal6_templates.settings", "Brontal6_temp.settings", "Brontal6_temp12_x.settings",
          "Other_temp1234.settings", "Brontal6.settings"}},
        // The standalone program's own settings, which JUCE keeps in ~/.config whatever XDG_CONFIG_HOME says.
        {juce::File("~/.config"),
         {"Brontal 6_temp5e6f.settings", "Brontal 6_temp7a8b9_3.settings"},
         {"Brontal 6.settings", "Brontal 6_temp5e6f.json"}},
    };
    for (const auto& [folder, stale, kept] : folders) {
        ASSERT_TRUE(folder.createDirectory());
        for (const auto& names : {stale, kept})
            for (const char* name : names) {
                ASSERT_TRUE(folder.getChildFile(name).replaceWithText("<PROPERTIES/>"));
                folder.getChildFile(name).setLastModificationTime(hourAgo);
            }
    }
    const auto settings = UiSettings::settingsFile().getParentDirectory();
    // By its pattern this name would be removed; only its recent time keeps it, as another
    // instance may be saving.
    ASSERT_TRUE(settings.getChildFile("Brontal6_temp99.settings").replaceWithText("<PROPERTIES/>")); // a save now

    UiSettings::removeInterruptedSaves();
    for (const auto& [folder, stale, kept] : folders) {
        for (const char* name : stale)
            EXPECT_FALSE(folder.getChildFile(name).exists()) << name;
        for (const char* name : kept)
            EXPECT_TRUE(folder.getChildFile(name).exists()) << name;
    }
    EXPECT_TRUE(settings.getChildFile("Brontal6_temp99.settings").exists());
}

TEST_F(Settings, WorkInMemoryWhenTheFileIsDamagedOrCannotBeWritten)
{
    UiSettings::settingsFile().create();
    UiSettings::settingsFile().replaceWithText("<PROPERTIES><VALUE name=");
    EXPECT_TRUE(UiSettings().previewHits());

    const auto folder = UiSettings::settingsFile().getParentDirectory();
    folder.deleteRecursively();
    // create() makes a plain file where the folder belongs, so nothing can be written below it.
    // The value set afterwards lives in memory only.
    folder.create();
    UiSettings settings;
    settings.setPreviewHits(false);
    EXPECT_FALSE(settings.saveNow());
    EXPECT_FALSE(settings.previewHits());
}

// JUCE's reader loops for ever on the first (a processing instruction before text) and reads past its buffer on the
// second (both found by fuzzing), so neither reaches it; what a save writes is read as before.
TEST_F(Settings, AFileThatIsNotPlainXmlIsMovedAsideWholeBeforeItIsRead)
{
    using namespace std::string_view_literals;
    const auto file = UiSettings::settingsFile();
    const auto aside = file.getSiblingFile("Brontal6.settings.unreadable");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    for (const auto damaged : {
             "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"ui.previewHits\" val=\"0\"/><?x?>8</PROPERTIES>"sv,
             "<\x3Fxml version=\x22\x22UT8-F\x22\x3F><PROPERTIES><VATF-8\x22\x3F><PROPERTIES><VALU\x22UTF-8\x22\x3F><PROPERTIES>"
          "<LPUEVaLUE\xEF\xBB\xBFne=\x22\x8E\x8E\x8E\x8E\x8E\x8E\x8E\x8ERTIES><VA/></PR\x06" "e\xEF\xBB\xBFon=\x22\xCB\xCB"
          "\xCB\xCB\xCB\xCB\xCB\xCB\xCB\xCB\xCB\xCB\xCB" "ES>"sv,
         }) {
        ASSERT_TRUE(file.replaceWithData(damaged.data(), damaged.size()));
        // The first text sets previewHits to 0, so the default of true shows that nothing was
        // taken from it.
        EXPECT_TRUE(UiSettings().previewHits());
        EXPECT_EQ(UiSettings::takeSetAside(), aside);
        // The notice is handed out once; after that the answer is an empty File.
        EXPECT_EQ(UiSettings::takeSetAside(), juce::File()) << "told of more than once";
        juce::MemoryBlock kept;
        ASSERT_TRUE(aside.loadFileAsData(kept));
        EXPECT_EQ(std::string_view(static_cast<const char*>(kept.getData()), kept.getSize()), damaged);
        aside.deleteFile();
    }

    // isPlainXml refuses a raw control character 1, so a save has to write it in some other form,
    // or the file would be moved aside at the next start.
    const std::string awkward = "/Kits \"A\" & <B>\n\ttab \x01 \xF0\x9F\xA5\x81 </VALUE>";
    {
        UiSettings settings;
        settings.setPreviewHits(false);
        settings.setString("ui.browsePath", awkward);
        ASSERT_TRUE(settings.saveNow());
    }
    const UiSettings restarted;
    EXPECT_EQ(UiSettings::takeSetAside(), juce::File()) << "a readable file taken for a damaged one";
    EXPECT_FALSE(restarted.previewHits());
    EXPECT_EQ(restarted.getString("ui.browsePath", ""), awkward);
    EXPECT_FALSE(aside.exists());
}

TEST(PlainXml, TakesOnlyWellFormedTextOfTheSimpleKind)
{
    // 65 levels are one too many. A level takes 3 characters to open and 4 to close, so cutting 3
    // at the front and 7 in all leaves 64 levels, which pass.
    const std::string deep = [] {
        std::string text;
        for (int i = 0; i < 65; ++i)
            text += "<a>";
        for (int i = 0; i < 65; ++i)
            text += "</a>";
        return text;
    }();
    // Being well formed is not enough: single quotes and comments are legal XML and still refused.
    // Among the byte cases are a cut UTF-8 sequence (C3 alone) and an overlong one (C0 80).
    const std::pair<std::string, bool> cases[]{
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<P>\n  <V n=\"&amp;&#10;&#x1F941;\" v=\"\xC3\xA4\"/>\n</P>\n", true},
        {"<P>text<V><W/></V></P>", true},
        {deep.substr(3, deep.size() - 7), true},
        {deep, false},
        {"<P></Q>", false},
        {"<P a='1'/>", false},
        {"<P a=\"<\"/>", false},
        {"<P>&nbsp;</P>", false},
        {"<P><!-- c --></P>", false},
        {"<P/><Q/>", false},
        {"<P>\x01</P>", false},
        {"<P>\xC3</P>", false},
        {"<P>\xC0\x80</P>", false},
        {"<P>", false},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(lib::isPlainXml(text), plain) << text;
}

TEST_F(Settings, TrimLevelsSnapToTheNearestOnOfferAndReachTheImports)
{
    UiSettings settings;
    // -27 moves to -24 and -100 to -102. The setter also hands the result to the process-wide trim
    // settings, which are what is read here.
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
    // None of the folders exists yet. Creating the second extra folder makes it the first that
    // does, and once the default folder is there the main path goes before it.
    EXPECT_EQ(settings.primaryLibraryFolder(), "");

    std::filesystem::create_directory(locations.extraFolders.back());
    EXPECT_EQ(settings.primaryLibraryFolder(), locations.extraFolders.back());
    lib::defaultQubFolder().createDirectory();
    EXPECT_EQ(settings.primaryLibraryFolder(), locations.mainPath);
}

} // namespace
} // namespace bt6::ui
