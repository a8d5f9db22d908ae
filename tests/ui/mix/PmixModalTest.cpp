/*
 * Checks the card that mixes a hosted plug-in's outputs, and the picker that scans for plug-ins.
 * The card's layout and scale are tested as plain functions, then a whole card is run over a
 * backend that records gains. The picker tests use a scan client with folders and a result file in
 * scratch space. A scan runs in the background, so they turn the message loop until it ends and
 * then let pending updates reach the picker.
 */
#include "ui/mix/hosted/PmixModal.h"

#include "core/Utf8.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Snapshot.h"
#include "ui/mix/hosted/PluginPickerModal.h"
#include "ui/mix/model/EmptyMixBackend.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bt6::ui::mix {
namespace {

/// A hosted plug-in's outputs with gains that the card writes.
class OutputsBackend final : public EmptyMixBackend {
public:
    // The gains are sized from the stored roles, as the parameter has been moved from by then.
    // That relies on roles being declared before gains.
    OutputsBackend(std::vector<std::uint8_t> pairing, std::vector<std::string> outputNames)
        : roles(std::move(pairing)), names(std::move(outputNames)), gains(roles.size(), 0.0f)
    {}

    int hostedOutputCount() const override { return static_cast<int>(roles.size()); }
    // An index out of range gives a default output, and an output beyond the list of names gets an
    // empty name, so a test may leave the names out.
    HostedOutput hostedOutput(int index) const override
    {
        if (index < 0 || index >= hostedOutputCount())
            return {};
        const auto i = static_cast<std::size_t>(index);
        return {i < names.size() ? names[i] : std::string(), gains[i], roles[i]};
    }
    // Keeps the gain as given and ignores an index out of range, so tests can compare the whole
    // list.
    void setHostedOutputGain(int index, float gain) override
    {
        if (index >= 0 && index < hostedOutputCount())
            gains[static_cast<std::size_t>(index)] = gain;
    }
    float hostedOutputLevel(int) const override { return 0.5f; }

    std::vector<std::uint8_t> roles;
    std::vector<std::string> names;
    std::vector<float> gains;
};

// Holds all that a modal needs. The modal comes last, as it is built from the members above it and
// must go before them.
struct Card {
    Card(std::vector<std::uint8_t> roles, std::vector<std::string> names = {}, juce::String plugin = "S")
        : backend(std::move(roles), std::move(names)), modal(&backend, plugin, viz, &undo)
    {}

    OutputsBackend backend;
    viz::B6VizService viz;
    shell::UndoHost undo;
    PmixModal modal;
};

// Builds one-channel columns without names, on channels 0, 1, 2 and so on.
std::vector<host::PmixColumn> singles(int count)
{
    std::vector<host::PmixColumn> columns;
    for (int channel = 0; channel < count; ++channel)
        columns.push_back({channel, 1, ""});
    return columns;
}

TEST(PmixModal, LaysItsColumnsOutInRowsThatEndBy696)
{
    const std::vector<host::PmixColumn> mixed{{0, 2, "A"}, {2, 1, "B"}, {3, 2, "C"}};
    const struct {
        std::vector<host::PmixColumn> columns;
        // Each slot is a row, an x and a width. A pair is 44 wide, a single 36, and 24 lies
        // between columns: 44 + 24 = 68, and 68 + 36 + 24 = 128.
        std::vector<logic::PmixColumnSlot> slots;
        int rows, widest;
    } cases[] = {
        {mixed, {{0, 0, 44}, {0, 68, 36}, {0, 128, 44}}, 1, 172},
        {{}, {}, 1, 0},
        // Twelve singles end at 11 x 60 + 36 = 696, which still fits; the thirteenth starts a row.
        {singles(13), {}, 2, 696},
    };
    for (const auto& c : cases) {
        const auto layout = logic::layoutPmixColumns(c.columns);
        // An empty list means that the slots are not compared for that case; the counts still are.
        if (!c.slots.empty()) {
            EXPECT_EQ(layout.slots, c.slots);
        }
        EXPECT_EQ(layout.rowCount, c.rows);
        EXPECT_EQ(layout.maxRowWidth, c.widest);
    }
    const auto wrapped = logic::layoutPmixColumns(singles(13));
    EXPECT_EQ(wrapped.slots[11], (logic::PmixColumnSlot{0, 660, 36}));
    EXPECT_EQ(wrapped.slots[12], (logic::PmixColumnSlot{1, 0, 36}));
}

TEST(PmixModal, GrowsWithItsRowsAndItsTitle)
{
    const auto titleWidth = [](const juce::String& plugin) {
        // The title is measured with the same text width function and type style, since its width
        // depends on the font.
        return static_cast<int>(std::ceil(textWidth(plugin + juce::String(juce::CharPointer_UTF8(" \xc2\xb7 OUTPUT MIX")), type::title))) + 92;
    };
    // Roles 1 and 2 in a row make a pair and 0 a single, so five outputs give three columns. They
    // take 172 pixels, and the card adds 44.
    const Card pairs({1, 2, 0, 1, 2});
    EXPECT_EQ(pairs.modal.columnList().size(), 3u);
    EXPECT_EQ(pairs.modal.getWidth(), std::max(216, titleWidth("S")));
    EXPECT_EQ(pairs.modal.getHeight(), 254);

    const Card none({});
    // A card without outputs still has a least width and the height of one row.
    EXPECT_EQ(none.modal.getWidth(), std::max(80, titleWidth("S")));
    EXPECT_EQ(none.modal.getHeight(), 254);

    // Thirteen singles need two rows of 186 pixels, with 68 for the rest of the card. One row
    // gives 186 + 68 = 254.
    const Card many(std::vector<std::uint8_t>(13, 0));
    EXPECT_EQ(many.modal.getHeight(), 2 * 186 + 68);
}

TEST(PmixModal, ShowsGainsOnItsScale)
{
    const struct {
        float gainDb, position;
        // The literals are split after the escape because a hex escape runs on through following
        // hex digits and would take in the 8 or the 2.
        const char* text;
    } cases[] = {{-9.0f, 0.0f, "\xe2\x88\x92" "8.0 dB"}, {0.0f, 64.0f, "0.0 dB"}, {4.5f, 100.0f, "4.5 dB"},
                 {-2.5f, 44.0f, "\xe2\x88\x92" "2.5 dB"}, {20.0f, 100.0f, "4.5 dB"}};
    // The position is 64 + 8 x gain, held between 0 and 100: -2.5 dB gives 64 - 20 = 44. The text
    // is made from the position, so -9 dB reads as -8.0.
    for (const auto& c : cases) {
        EXPECT_EQ(logic::pmixPosition(c.gainDb), c.position) << c.gainDb;
        EXPECT_EQ(logic::pmixValueText(c.position), juce::CharPointer_UTF8(c.text)) << c.gainDb;
    }
}

TEST(PmixModal, AFinishedDragIsOneUndoStepAndOneThatEndsWhereItBeganIsNone)
{
    // Two outputs paired by their roles share one fader and the part of the name they have in
    // common, but keep a meter each.
    Card card({1, 2}, {"Main L", "Main R"});
    auto& column = *card.modal.columnList().front();
    EXPECT_EQ(column.label, "Main");
    EXPECT_EQ(column.meters.size(), 2u);
    EXPECT_EQ(column.meters[1]->getName(), "Main R meter");
    auto& fader = *column.fader;
    EXPECT_EQ(fader.getName(), "Main level");

    fader.onDragStart();
    // 64 is 0 dB, where the fader already stood, so the drag ends without a step.
    fader.setValue(64.0, juce::sendNotificationSync);
    fader.onDragEnd();
    EXPECT_FALSE(card.undo.history.canUndo());

    fader.onDragStart();
    // Eight positions above 64 is 1 dB. The synchronous notification has the change handled before
    // the drag is ended, and both channels of the pair get the gain.
    fader.setValue(72.0, juce::sendNotificationSync);
    fader.onDragEnd();
    EXPECT_EQ(card.backend.gains, (std::vector<float>{1.0f, 1.0f}));
    ASSERT_TRUE(card.undo.history.canUndo());
    EXPECT_EQ(card.undo.history.getUndoDescription(), "Plugin output level");
    // One undo brings both channels back, so the pair is changed as a unit.
    card.undo.history.undo();
    EXPECT_EQ(card.backend.gains, (std::vector<float>{0.0f, 0.0f}));
    card.undo.history.redo();
    EXPECT_EQ(card.backend.gains, (std::vector<float>{1.0f, 1.0f}));
}

TEST(PmixModal, SplitsALongNameWhereTheLinesComeOutEven)
{
    // Splitting after the second word gives 13 and 10 letters and spaces, while splitting after
    // the first would give 4 and 19.
    const auto [first, second] = logic::splitTwoLines("Left Overhead Microphone", 40.0f, {10.5f, 800, 1.5f});
    EXPECT_EQ(first, "Left Overhead");
    EXPECT_EQ(second, "Microphone");
    // A name that fits the width stays whole on the first line.
    EXPECT_EQ(logic::splitTwoLines("Main", 400.0f, {10.5f, 800, 1.5f}).first, "Main");
}

TEST(PluginPicker, SaysWhetherTheScanHasRunWhenNoInstrumentIsListed)
{
    // The folder is the parent of the scratch path, and no plug-in is put there, so the scan has
    // nothing to list.
    const PluginScanClient::Setup setup{.folders = {juce::File(test::scratchPath("vst3/keep")).getParentDirectory()},
                                        .scanner = juce::File(test::scratchPath("no-scanner")),
                                        .resultFile = juce::File(test::scratchPath("knownplugins.xml"))};
    PluginScanClient client("bt6 plugin scan", setup);
    PluginPickerModal picker(client);
    EXPECT_EQ(picker.emptyText(), "No instrument plug-ins are known yet. Press SCAN to look for them.");

    // Calls the button's handler directly. The end of the scan and the picker's update are
    // separate, so pending messages are handled before the text is read.
    picker.scanButton.onClick();
    ASSERT_TRUE(test::pumpUntil([&] { return !client.isScanning(); }));
    test::pumpPending();
    const juce::String nothingFound = "The scan found no VST3 instruments. Install one, then press SCAN again.";
    EXPECT_EQ(picker.emptyText(), nothingFound);

    // The next start remembers that the folders were looked at.
    PluginScanClient later("bt6 plugin scan", setup);
    // The second client shares nothing with the first but the setup, so what it knows of the
    // earlier scan comes from the result file.
    EXPECT_EQ(PluginPickerModal(later).emptyText(), nothingFound);
}

TEST(PluginPicker, AHangingBundleIsNamedWhileTheScanWaitsForItAndItsTimeOutIsSaidAfter)
{
    const auto folder = std::filesystem::path(test::scratchPath("vst3/keep")).parent_path();
    // The link puts a single bundle in the folder, which is why the status says 1 of 1. This call
    // throws if the link cannot be made, for instance because one is already there.
    std::filesystem::create_directory_symlink(test::buildPath("test-plugins/Test Hanging Bundle.vst3"),
                                              folder / "Test Hanging Bundle.vst3");
    PluginScanClient client("bt6 plugin scan", {.folders = {juce::File(folder.string())},
                                                .scanner = juce::File(test::buildPath("bt6scan")),
                                                .resultFile = juce::File(test::scratchPath("knownplugins.xml")),
                                                .timeoutMs = 3000});
    PluginPickerModal picker(client);
    EXPECT_EQ(picker.statusText(), "");

    picker.scanButton.onClick();
    // The bundle never answers, so the scan waits on it for the whole time-out.
    ASSERT_TRUE(test::pumpUntil([&] { return client.position().count == 1; }));
    // The wait ends as soon as the scan has a bundle to count, well inside the 3 seconds, so the
    // name is still shown.
    EXPECT_EQ(picker.statusText(), "Scanning Test Hanging Bundle (1 of 1)");
    picker.setSize(PluginPickerModal::width, PluginPickerModal::height);
    test::saveSnapshot(picker, "plugin-picker-scanning");
    ASSERT_TRUE(test::pumpUntil([&] { return !client.isScanning(); }));
    test::pumpPending();
    EXPECT_EQ(picker.statusText(), "");
    // Checked with an assertion that ends the test, because the first row is read below.
    ASSERT_EQ(picker.rows().size(), 1u);
    test::saveSnapshot(picker, "plugin-picker-hung-bundle");
    // The 3 s in the text is the time-out of 3000 ms given to the client.
    EXPECT_EQ(picker.rows()[0].text,
              core::utf8("Test Hanging Bundle \u2014 gave no answer within 3 s, so it was skipped"));
}

} // namespace
} // namespace bt6::ui::mix
