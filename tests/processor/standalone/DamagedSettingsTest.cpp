/*
 * Writes a real settings file, cuts it in half and checks that `setUnreadableSettingsAside` moves
 * the remains away unchanged, while `copySettingsAside` leaves a readable file in place. The steps
 * share one folder and depend on their order, since each name given out is taken for the next.
 */
#include "processor/standalone/DamagedSettings.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace bt6 {
namespace {

juce::PropertiesFile::Options asXml()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

TEST(DamagedSettings, AFileThatCannotBeReadIsMovedAsideWholeUnderAFreeName)
{
    test::PrivateHome home;
    const juce::File file(juce::String(test::scratchPath("Brontal 6.settings")));
    {
        juce::PropertiesFile written(file, asXml());
        written.setValue("filterState", juce::String::repeatedString("session ", 400));
        ASSERT_TRUE(written.save());
    }
    const auto whole = file.loadFileAsString();
    // The 400 repeats make the value 3200 characters long, so the cut falls inside it and the
    // closing tags are lost: what is left no longer parses as XML.
    const auto cut = whole.substring(0, whole.length() / 2);

    EXPECT_EQ(setUnreadableSettingsAside(juce::PropertiesFile(file, asXml())), juce::File()) << "a good file moved";
    EXPECT_EQ(file.loadFileAsString(), whole);

    // The first pass leaves its file in the folder, which forces the second to `-2` and the copy
    // further down to `-3`.
    for (const auto* name : {"Brontal 6.settings.damaged", "Brontal 6.settings.damaged-2"}) {
        ASSERT_TRUE(file.replaceWithText(cut));
        const juce::PropertiesFile settings(file, asXml());
        const auto aside = setUnreadableSettingsAside(settings);
        EXPECT_EQ(aside.getFileName(), name);
        EXPECT_EQ(aside.loadFileAsString(), cut);
        EXPECT_FALSE(file.exists());
    }
    EXPECT_EQ(setUnreadableSettingsAside(juce::PropertiesFile(file, asXml())), juce::File()) << "no file, nothing";

    // One whose session could not be read still holds the rest, so it stays and a copy goes aside.
    ASSERT_TRUE(file.replaceWithText(whole));
    const auto copy = copySettingsAside(juce::PropertiesFile(file, asXml()));
    EXPECT_EQ(copy.getFileName(), "Brontal 6.settings.damaged-3");
    EXPECT_EQ(copy.loadFileAsString(), whole);
    EXPECT_EQ(file.loadFileAsString(), whole);
}

} // namespace
} // namespace bt6
