#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/detail/ReportDialog.h"
#include "ui/community/logic/CommunityModel.h"
#include "ui/widgets/buttons/PillButtons.h"

#include <functional>
#include <set>
#include <string>

namespace bt6::ui::community {

/// The page of one shared set: its pills, name, creator and facts, a preview, the audition at a chosen dynamic group,
/// its articulations, and a sidebar to get it, load it on a lane, rate it and report it. It keeps no set data: it
/// paints and changes the pane's model (the selected id, rows, details, downloads, selections) and reaches the
/// service through the pane's hooks. Nothing it shows changes before an answer arrives. Message thread.
class CommunityDetail : public juce::Component {
public:
    static constexpr const char* reportedNotice = "Report sent. Thank you, we\xe2\x80\x99ll take a look.";

    /// Both are the pane's and outlive the page.
    CommunityDetail(logic::CommunityModel&, CommunityHooks&);
    ~CommunityDetail() override;

    // Set by the owner; any may stay empty.
    std::function<void()> onBack;
    /// A selection, an audition or an answer changed what the owner shows.
    std::function<void()> onChanged;
    /// The get pill (false) or the get-and-load pill (true); the owner decides by the id's action.
    std::function<void(const std::string& id, bool loadOnLane)> onGet;
    /// Starts the preview, or stops it when it plays already.
    std::function<void(const std::string& previewKey)> onAudition;
    std::function<std::string()> playingPreview;
    std::function<void(const std::string& handle)> onMoreFrom;

    bool isReportOpen() const noexcept { return reportOpen; }
    /// The owner's refresh: the report dialog shows exactly while it is open.
    void syncReportDialog();
    /// The line in place of the report link of the shown set: set once its report was sent.
    juce::String noticeFor(const std::string& id) const;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    widgets::B6BackPill backPill{"Community", "Back to the Community"};
    ReportDialog reportDialog;

private:
    void changed();
    void auditionSelected();
    bool canLoadOnLane() const;
    int loadLane() const;
    void retry();
    bool clickOnRow(const logic::QubSummary& row, juce::Point<int> at);
    bool clickOnAudition(juce::Point<int> at);
    void clickOnArticulations(juce::Point<int> at);
    void openReport();
    void closeReport();
    void sendReport(const std::string& reasonId, const std::string& note);
    void applyLikeAnswer(const std::string& id, const cs::CommunityStatus&, const cs::LikeAnswer&);
    void applyRateAnswer(const std::string& id, const cs::CommunityStatus&, const cs::RateAnswer&);
    void applyReportAnswer(const std::string& id, const cs::CommunityStatus&);

    logic::CommunityModel& model;
    CommunityHooks& hooks;
    bool reportOpen = false;
    /// The sets reported from this page; each keeps its notice, and only its own.
    std::set<std::string> reported;
};

} // namespace bt6::ui::community
