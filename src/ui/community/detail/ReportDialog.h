#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <array>
#include <functional>
#include <string>

namespace bt6::ui::community {

/// Why a shared set should be looked at: the label the user picks and the id the service is sent.
struct ReportReason {
    const char* label;
    const char* id;
};

inline constexpr std::array<ReportReason, 4> reportReasons{{
    {"Contains samples from a Store library", "store_samples"},
    {"Not what the name says", "misleading"},
    {"Offensive name or image", "offensive"},
    {"Something else", "other"},
}};

/// The dialog that reports a shared set: a dimmed backdrop over its whole owner and a card with four reasons, a note,
/// an error line, CANCEL and SEND REPORT. It sends nothing itself: SEND REPORT hands the reason's id and the note to
/// `onSend`, and CANCEL, Escape and a click beside the card ask `onCancel` to close it. Its owner resets it before
/// each opening, enables and disables SEND REPORT and puts failures into the notice. Message thread.
class ReportDialog : public juce::Component {
public:
    static constexpr int noteLimit = 1000; ///< characters

    ReportDialog();
    ~ReportDialog() override;

    std::function<void(const std::string& reasonId, const std::string& note)> onSend;
    std::function<void()> onCancel;

    /// The selected row of `reportReasons`.
    int reason = 0;

    void setNotice(const juce::String&);
    const juce::String& currentNotice() const noexcept { return notice; }

    /// The selected reason's id and the note as typed, to `onSend`.
    void send();

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    juce::TextEditor note;
    widgets::B6Button sendButton{"SEND REPORT"};
    widgets::B6Button cancelButton{"CANCEL"};

private:
    juce::Rectangle<int> cardBounds() const;
    juce::Rectangle<int> reasonRow(int index) const;

    juce::String notice;
};

} // namespace bt6::ui::community
