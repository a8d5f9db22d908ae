/*
 * Feeds the notification hook valid, short, null and foreign announcements, then checks the
 * properties and command messages they leave on the editor.
 */
#include "ara/instance/AaxEditorNotification.h"

#include "support/MessageLoop.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

struct Editor : juce::Component {
    void handleCommandMessage(int command) override { commands.push_back(command); }
    std::vector<int> commands;
};

double property(const juce::Component& editor, const char* name)
{
    // No size here is negative, so -1 shows a property that was never set.
    return editor.getProperties().getWithDefault(name, -1.0);
}

TEST(AaxEditorNotification, RecordsEveryNotificationAndTheLargestViewOnlyFromAWholeAnnouncement)
{
    Editor editor;
    // The height comes first: 600 ends up in the H property and 1200 in W.
    const float view[2] = {600.0f, 1200.0f};
    EXPECT_EQ(aaxEditorNotificationHook(&editor, maximumViewSizeNotification, view, 8), 0);
    EXPECT_EQ(property(editor, "bt6.aaxMaxViewW"), 1200.0);
    EXPECT_EQ(property(editor, "bt6.aaxMaxViewH"), 600.0);

    const float smaller[2] = {300.0f, 400.0f};
    // Seven bytes are one short of two floats, so the stored size must survive this call.
    aaxEditorNotificationHook(&editor, maximumViewSizeNotification, smaller, 7);
    aaxEditorNotificationHook(&editor, maximumViewSizeNotification, nullptr, 8);
    aaxEditorNotificationHook(&editor, 0x41424344, smaller, 8);
    EXPECT_EQ(property(editor, "bt6.aaxMaxViewW"), 1200.0);
    EXPECT_EQ(property(editor, "bt6.aaxNoteType"), 0x41424344);
    EXPECT_EQ(property(editor, "bt6.aaxNoteBytes"), 8);

    // The commands arrive through the message loop; four calls with an editor make four.
    test::pumpPending();
    EXPECT_THAT(editor.commands, testing::Each(viewNotificationCommand));
    EXPECT_EQ(editor.commands.size(), 4u);
    EXPECT_EQ(aaxEditorNotificationHook(nullptr, maximumViewSizeNotification, view, 8), 0);
}

} // namespace
} // namespace bt6::ara
