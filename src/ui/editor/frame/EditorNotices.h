#pragma once

#include "core/threads/Lifetime.h"
#include "telemetry/NoticeErrorCode.h"
#include "ui/widgets/overlay/EditorNotice6.h"
#include "ui/widgets/text/UserMessages.h"

namespace bt6::telem {
class TelemetryService6;
}

namespace bt6::ui::editor {

using telem::errorCodeInText;

/// The log's event of a notice: the notice's catalogue number, then the error code that it carries.
inline constexpr std::uint16_t traceNotice = 1888;

/// Tells the user what did not work: one notice at a time, over the whole shell, until it is dismissed or replaced.
/// Message thread.
class EditorNotices {
public:
    /// A notice that carries an error code also goes to the error reports, when there are any.
    EditorNotices(juce::Component& shellToCover, std::shared_ptr<telem::TelemetryService6> errorReports = {})
        : shell(shellToCover), reports(std::move(errorReports))
    {}

    /// The details are not shown; they travel with the error report.
    void showEditorNotice(const juce::String& title, const juce::String& body,
                          const juce::StringPairArray& details = {});
    void showEditorNotice(const UserMessage&);

    /// Whether a notice is on screen.
    bool isShowing() const noexcept { return currentNotice != nullptr; }

    /// `onReplace` runs only if the user agrees to lose the file.
    void askBeforeReplacing(const juce::File&, std::function<void()> onReplace);

private:
    void present(const juce::String& title, const juce::String& body, std::function<void()> onPrimary);
    std::function<void()> dismissal(std::function<void()> then = {});

    juce::Component& shell;
    std::shared_ptr<telem::TelemetryService6> reports;
    std::unique_ptr<shell::EditorNotice6> currentNotice;
    int shownCount = 0;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::editor
