/*
 * Turns clicks, keys and service answers into changes of the shared model and repaints the page
 * from it. A click is tried on the boxes that need the summary row, then on the audition strip,
 * then on the articulation rows, and the first taker ends it. Likes, ratings and reports leave
 * through the catalog hook with the id taken at the click, and their answers return to the apply
 * methods, which write to that id whatever set is shown by then. Selections and like or rating
 * answers end in changed(), which tells the owner and repaints.
 */
#include "ui/community/detail/CommunityDetail.h"

#include "ui/community/PlainEscape.h"
#include "ui/community/detail/DetailGeometry.h"
#include "ui/community/detail/DetailPainter.h"

namespace bt6::ui::community {
namespace {

using Code = cs::CommunityStatus::Code;
constexpr TypeSpec backPillType = type::button;
// The notices hold UTF-8 bytes for the curly apostrophes, so they must pass through
// String::fromUTF8; JUCE's plain char constructor expects ASCII.
constexpr const char* offlineNotice = "You\xe2\x80\x99re offline. Try again when you\xe2\x80\x99re connected.";
constexpr const char* failedNotice = "The report could not be sent. Try again.";

/// The row-map and detail-map entries of an id, which an answer changes alike.
logic::QubSummary::Me& ownRecord(logic::QubSummary& row)
{
    // A row without a record of the user gets an empty one first, so a like answer can set liked
    // and leave stars at its default, and the reverse.
    if (!row.me)
        row.me = logic::QubSummary::Me{};
    return *row.me;
}

} // namespace

CommunityDetail::CommunityDetail(logic::CommunityModel& m, CommunityHooks& h) : model(m), hooks(h)
{
    setName("Community detail");
    setTitle("Community QUB");
    // Without keyboard focus the page would not receive Escape in keyPressed().
    setWantsKeyboardFocus(true);
    backPill.onClick = [this] {
        if (onBack)
            onBack();
    };
    addAndMakeVisible(backPill);
    // Added hidden, and after the back pill, so that it lies above the pill once it is shown.
    addChildComponent(reportDialog);
    reportDialog.onCancel = [this] { closeReport(); };
    reportDialog.onSend = [this](const std::string& reasonId, const std::string& note) { sendReport(reasonId, note); };
}

CommunityDetail::~CommunityDetail() = default;

void CommunityDetail::resized()
{
    // The painter starts its top line from this pill's right edge, so a wider pill moves that line
    // too.
    backPill.setBounds(6, 0, textWidthCeil("Community", backPillType) + 48, 32);
    reportDialog.setBounds(getLocalBounds());
}

void CommunityDetail::syncReportDialog()
{
    reportDialog.setVisible(reportOpen);
}

juce::String CommunityDetail::noticeFor(const std::string& id) const
{
    return reported.count(id) != 0 ? juce::String::fromUTF8(reportedNotice) : juce::String();
}

void CommunityDetail::paint(juce::Graphics& g)
{
    // Built anew from the current size on each paint and each click, so no cached box can go stale
    // after a resize.
    const DetailGeometry geometry(getWidth(), getHeight());
    DetailPaintFacts facts;
    // With no callback the key stays empty, which the painter takes as nothing playing.
    facts.playingKey = playingPreview ? playingPreview() : std::string();
    facts.canLoadOnLane = canLoadOnLane();
    facts.lane = loadLane();
    facts.notice = noticeFor(model.detailFocus.id());
    facts.backPillRight = backPill.getRight();
    DetailPainter(g, model, geometry, facts).paint();
}

void CommunityDetail::changed()
{
    if (onChanged)
        onChanged();
    repaint();
}

void CommunityDetail::auditionSelected()
{
    // A selection without a preview has an empty key. Nothing is played then, but changed() below
    // still runs, so the new selection is shown.
    const auto key = model.selectedLayerUrl();
    if (!key.empty() && onAudition)
        onAudition(key);
    changed();
}

int CommunityDetail::loadLane() const
{
    // The lane is held to 0 to 5, so a hook that says 7 gives 5. The 1 for a missing hook is not
    // painted, as canLoadOnLane() is false then.
    return hooks.lanes != nullptr ? std::clamp(hooks.lanes->loadLane(), 0, 5) : 1;
}

bool CommunityDetail::canLoadOnLane() const
{
    // Decides both whether the get-and-load pill is painted and whether a click on it counts, so
    // the two cannot disagree.
    return model.facts.signedIn() && hooks.lanes != nullptr &&
           model.actionFor(model.detailFocus.id()) != static_cast<std::uint8_t>(logic::GetAction::SignIn);
}

void CommunityDetail::retry()
{
    model.retryFailed();
    changed();
}

void CommunityDetail::mouseDown(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    const DetailGeometry geometry(getWidth(), getHeight());
    const auto* row = model.findQub(model.detailFocus.id());
    // Without a row the page shows a status card, and the retry box is the one thing that answers.
    if (row == nullptr) {
        if (geometry.retryBox().contains(at))
            retry();
        return;
    }
    // Tried before the detail is looked at, as these boxes need just the summary: a set can be
    // liked, rated or fetched while its detail still loads.
    if (clickOnRow(*row, at))
        return;
    // The two calls below dereference the detail without a check, so this return has to stay ahead
    // of them.
    if (model.currentDetail() == nullptr) {
        if (geometry.retryBox().contains(at))
            retry();
        return;
    }
    if (clickOnAudition(at))
        return;
    clickOnArticulations(at);
}

bool CommunityDetail::clickOnRow(const logic::QubSummary& row, juce::Point<int> at)
{
    const DetailGeometry geometry(getWidth(), getHeight());
    // A copy, because the answer callbacks run later and must not lean on the row reference.
    const auto id = row.id;
    if (geometry.like(row.handle, row.likes).contains(at) && model.canLike(id)) {
        if (hooks.catalog != nullptr) {
            // Asks for the opposite of the shown state. A row without an own record counts as not
            // liked, so its first click sends true.
            const bool on = !(row.me && row.me->liked);
            // The SafePointer turns null when the page is deleted, so a late answer is dropped
            // instead of reaching a dead page.
            hooks.catalog->like(id, on, [page = juce::Component::SafePointer(this), id](auto status, auto answer) {
                if (page != nullptr)
                    page->applyLikeAnswer(id, status, answer);
            });
        }
        return true;
    }
    if (geometry.moreFrom(row.handle).contains(at)) {
        if (onMoreFrom)
            onMoreFrom(row.handle);
        return true;
    }
    const auto get = geometry.getPill();
    if (at.x >= get.getX() && at.x < get.getRight()) {
        // The bands repeat the geometry by number: getPill() spans 62 to 62 + 48 = 110 and
        // loadPill() 120 to 120 + 42 = 162, with the same left edge and width. A change to either
        // box must be made here as well.
        if (at.y >= 62 && at.y < 110) {
            if (onGet)
                onGet(id, false);
            return true;
        }
        if (at.y >= 120 && at.y < 162 && canLoadOnLane()) {
            if (onGet)
                onGet(id, true);
            return true;
        }
    }
    if (model.canRate(id))
        for (int k = DetailGeometry::starsFirst; k <= DetailGeometry::starsLast; ++k)
            if (geometry.starBox(k).contains(at)) {
                if (hooks.catalog != nullptr)
                    hooks.catalog->rate(id, k,
                                        [page = juce::Component::SafePointer(this), id](auto status, auto answer) {
                                            if (page != nullptr)
                                                page->applyRateAnswer(id, status, answer);
                                        });
                return true;
            }
    if (geometry.reportLink().contains(at) && model.canLike(id)) {
        openReport();
        return true;
    }
    return false;
}

bool CommunityDetail::clickOnAudition(juce::Point<int> at)
{
    const DetailGeometry geometry(getWidth(), getHeight());
    if (geometry.playButton().contains(at)) {
        auditionSelected();
        return true;
    }
    const auto bar = geometry.velocityBar();
    if (!bar.contains(at))
        return false;
    const auto* detail = model.currentDetail();
    const auto selected = model.detailFocus.articulation();
    // The selected index can be negative or past the end of this detail's list, so both ends are
    // checked. The click counts as taken either way.
    if (selected >= 0 && static_cast<std::size_t>(selected) < detail->articulations.size()) {
        const auto groups = detail->articulations[static_cast<std::size_t>(selected)].dynamic_groups;
        // velocityAt() clamps to 1 up to the group count, a range that does not exist for 0
        // groups.
        if (groups > 0) {
            model.selectLayerNearest(static_cast<std::uint32_t>(velocityAt(bar, at.x, groups)));
            auditionSelected();
        }
    }
    return true;
}

void CommunityDetail::clickOnArticulations(juce::Point<int> at)
{
    const DetailGeometry geometry(getWidth(), getHeight());
    const auto* detail = model.currentDetail();
    const auto count = static_cast<int>(detail->articulations.size());
    int index = 0;
    // Rows are 46 px high at a pitch of 54, so a click in the 8 px between two rows matches none
    // and index ends at count.
    while (index < count && !geometry.articulationRow(index).contains(at))
        ++index;
    if (index == count)
        return;
    // Must come first: detailLayers() and auditionSelected() below read the selected articulation,
    // so they would otherwise use the previous row.
    model.detailFocus.selectArticulation(index);
    if (geometry.playPill(index).contains(at))
        return auditionSelected();
    const auto layers = model.detailLayers();
    for (std::size_t chip = 0; chip < layers.size(); ++chip)
        if (geometry.previewChip(index, static_cast<int>(chip)).contains(at)) {
            model.selectLayerNearest(layers[chip].group);
            return auditionSelected();
        }
    changed();
}

bool CommunityDetail::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return false;
    // Escape peels off one layer at a time: the first closes an open report, the next leaves the
    // page.
    if (reportOpen)
        closeReport();
    else if (onBack)
        onBack();
    return true;
}

// The report.

void CommunityDetail::openReport()
{
    // Clears what an earlier report left in the dialog. The flag is set along with the visibility
    // because syncReportDialog() shows or hides the dialog by the flag alone.
    reportOpen = true;
    reportDialog.reason = 0;
    reportDialog.note.clear();
    reportDialog.setNotice({});
    reportDialog.sendButton.setEnabled(true);
    reportDialog.setBounds(getLocalBounds());
    reportDialog.setVisible(true);
    // JUCE can give the keyboard focus just to a component that is on screen.
    if (reportDialog.isShowing())
        reportDialog.grabKeyboardFocus();
}

void CommunityDetail::closeReport()
{
    reportOpen = false;
    reportDialog.setVisible(false);
}

void CommunityDetail::sendReport(const std::string& reasonId, const std::string& note)
{
    const auto id = model.detailFocus.id();
    // Checked before the button is disabled: with no catalog, no answer would come to enable it
    // again.
    if (hooks.catalog == nullptr)
        return;
    // Stays disabled until applyReportAnswer() runs, so a second press cannot send the same report
    // twice.
    reportDialog.sendButton.setEnabled(false);
    reportDialog.setNotice({});
    hooks.catalog->report(id, reasonId, note,
                          [page = juce::Component::SafePointer(this), id](cs::CommunityStatus status) {
                              if (page != nullptr)
                                  page->applyReportAnswer(id, status);
                          });
}

void CommunityDetail::applyReportAnswer(const std::string& id, const cs::CommunityStatus& status)
{
    reportDialog.sendButton.setEnabled(true);
    if (status.ok()) {
        reported.insert(id);
        closeReport();
        repaint();
        return;
    }
    // A failure leaves the dialog open with its reason and note, so the user can send again
    // without typing them anew.
    reportDialog.setNotice(juce::String::fromUTF8(cs::isOfflineOrCanceled(status) ? offlineNotice : failedNotice));
}

// Likes and ratings.

void CommunityDetail::applyLikeAnswer(const std::string& id, const cs::CommunityStatus& status,
                                      const cs::LikeAnswer& answer)
{
    // This refusal teaches the model that the set is the user's own. Other failures leave the
    // entries as they were.
    if (status.code == Code::OwnQub)
        model.facts.noteOwn(id);
    else if (status.ok())
        model.changeEntries(id, [&answer](logic::QubSummary& row) {
            // The count is taken from the answer and not raised by one here, so a repeated answer
            // cannot count a like twice.
            row.likes = answer.likes;
            ownRecord(row).liked = answer.liked;
        });
    changed();
}

void CommunityDetail::applyRateAnswer(const std::string& id, const cs::CommunityStatus& status,
                                      const cs::RateAnswer& answer)
{
    if (status.code == Code::OwnQub)
        model.facts.noteOwn(id);
    else if (status.ok())
        model.changeEntries(id, [&answer](logic::QubSummary& row) {
            // Average and count are replaced together, so the stars and the number beside them
            // belong to the same answer.
            row.rating = {answer.average, answer.count};
            ownRecord(row).stars = answer.stars;
        });
    changed();
}

} // namespace bt6::ui::community
