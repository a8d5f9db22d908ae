/*
 * Shows one notice at a time over the shell and closes it when a button is pressed. Error notices
 * are logged by number and passed to the error reports before they are shown; the question about
 * replacing a file goes straight to present. Each notice gets a running number, and a button's
 * deferred handler acts only while that number is still the latest.
 */
#include "ui/editor/frame/EditorNotices.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "telemetry/TelemetryService6.h"

namespace bt6::ui::editor {
namespace {

/// The log names a notice by these numbers.
int catalogueNumber(const juce::String& title)
{
    // Matched by exact title, so a title that is reworded where it is shown gets logged as 0 until
    // its entry here follows.
    static constexpr std::pair<const char*, int> catalogue[] = {
        {"Stack", 1},
        {"Cannot import samples", 2},
        {"Articulation could not be selected", 4},
        {"Cannot load that file", 6},
        {"Export failed", 7},
        {"The export had already finished", 8},
        {"Some samples were not imported", 9},
        {"Samples imported", 10},
        {"Import stopped", 11},
        {"Cannot load that QUB", 12},
        {"Cannot load that audio file", 13},
        {"Kit is not available here", 101},
        {"Load a file first", 102},
        {"Kit is not available on this instance", 103},
        {"Kit could not start processing", 104},
        {"Kit is still starting", 105},
        {"That track is too long for Kit", 106},
        {"Kit processing stopped responding", 107},
        {"There was not enough memory for Kit", 108},
    };
    for (const auto& [knownTitle, number] : catalogue)
        if (title == knownTitle)
            return number;
    return 0;
}

} // namespace

void EditorNotices::showEditorNotice(const juce::String& title, const juce::String& body,
                                     const juce::StringPairArray& details)
{
    log::trace(traceNotice, {catalogueNumber(title), errorCodeInText(title + " " + body)});
    if (reports)
        reports->reportErrorDialog(title, body, details);
    present(title, body, {});
}

void EditorNotices::showEditorNotice(const UserMessage& message)
{
    showEditorNotice(core::utf8(message.title), core::utf8(message.body));
}

void EditorNotices::askBeforeReplacing(const juce::File& file, std::function<void()> onReplace)
{
    present("Replace that file?", file.getFileName() + " already exists in this folder.", std::move(onReplace));
    // CANCEL gets an empty follow-up: it closes the notice without running onReplace.
    currentNotice->setButtons("REPLACE", "CANCEL", dismissal());
}

void EditorNotices::present(const juce::String& title, const juce::String& body, std::function<void()> onPrimary)
{
    // Must come before dismissal copies the count; otherwise the new notice's buttons would hold
    // an outdated number and do nothing.
    ++shownCount;
    currentNotice = std::make_unique<shell::EditorNotice6>(title, body, dismissal(std::move(onPrimary)));
    currentNotice->setAlwaysOnTop(true);
    currentNotice->setBounds(shell.getLocalBounds());
    shell.addAndMakeVisible(*currentNotice);
    currentNotice->toFront(true);
}

// The notice cannot be deleted inside its own button's handler, and by the next turn another may have replaced it.
std::function<void()> EditorNotices::dismissal(std::function<void()> then)
{
    return [this, then, shown = shownCount] {
        lifetime.post([this, then, shown] {
            // If the button of notice 3 was pressed but notice 4 has appeared since, 3 differs
            // from 4 and the follow-up is dropped too. A second press finds no notice left.
            if (shown != shownCount || currentNotice == nullptr)
                return;
            // Closed before the follow-up runs, which may show a notice of its own.
            currentNotice.reset();
            juce::NullCheckedInvocation::invoke(then);
        });
    };
}

} // namespace bt6::ui::editor
