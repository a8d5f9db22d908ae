/*
 * Shows the share sheet's last step: the upload's progress, then whether the set went live, was a
 * duplicate or was refused. What appears follows from the shared model's stage, which refresh()
 * turns into button captions and visibility, pressAction() into a hook call and paint() into text.
 * A change of the model therefore needs a refresh() to reach the buttons. Placement starts from
 * `panelBounds`; while that is empty nothing is laid out or drawn. The model and the hooks are
 * held by reference and have to outlive this component.
 */
#include "ui/community/share/SendProgress.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/share/SheetPieces.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::RefusalAction;
using logic::ShareStep;
using logic::SheetStage;

constexpr TypeSpec smallType = type::bodySmall;
constexpr TypeSpec numberType = type::buttonSmall;
constexpr TypeSpec outcomeMarkType = type::heading;

struct NextStep {
    const char* number;
    const char* title;
    const char* description;
};

const NextStep nextSteps[] = {
    {"1", "Live in a minute or two", "As soon as it\xE2\x80\x99s processed, everyone can find it in the Community."},
    {"2", "Brontal tells you when it\xE2\x80\x99s live",
     "A note appears on the Library tab, and My Shares shows its gets and likes."},
    {"3", "Share a new version any time", "Share the same QUB again; everyone who got it sees UPDATE."},
};

bool isSent(const logic::ShareSheetModel& model)
{
    // The comparison relies on the order of ShareStep: completing and whatever follows it count as
    // sent. A send marked as taking longer counts as sent at any step.
    return model.progressStep >= ShareStep::completing || model.takingLonger;
}

void drawOutcome(juce::Graphics& g, juce::Rectangle<int> r, ThemeColour colour, const juce::String& title,
                 const juce::String& message)
{
    // From the top of `r` the disc takes 44, the title runs from 60 to 90 and the message from 96
    // to 144. Title and message are cut to `r`, so they do not run out of a short panel.
    const juce::Rectangle<float> disc(static_cast<float>(r.getX()), static_cast<float>(r.getY()), 44.0f, 44.0f);
    g.setColour(themeColour(colour, 41));
    g.fillEllipse(disc);
    g.setColour(themeColour(colour, 153));
    g.drawEllipse(disc.reduced(0.5f), 1.0f);
    // Only the positive colour gets the check mark; the other outcomes share the exclamation mark.
    if (colour == ThemeColour::positive)
        drawCheckMark(g, {r.getX() + 12.0f, r.getY() + 12.0f, 20.0f, 20.0f}, themeColour(colour));
    else
        paintText(g, "!", outcomeMarkType, colour, disc.toNearestInt(), juce::Justification::centred);
    const auto titleBox = juce::Rectangle<int>(r.getX(), r.getY() + 60, r.getWidth(), 30).getIntersection(r);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(type::title));
    g.drawFittedText(title, titleBox, juce::Justification::centredLeft, 1, 0.9f);
    const auto messageBox =
        juce::Rectangle<int>(r.getX(), titleBox.getBottom() + 6, r.getWidth(), 48).getIntersection(r);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(type::body));
    g.drawFittedText(message, messageBox, juce::Justification::topLeft, 2, 1.0f);
}

} // namespace

SendProgress::SendProgress(logic::ShareSheetModel& shared, ShareSheetHooks& sheetHooks)
    : model(shared), hooks(sheetHooks)
{
    setName("Share send step");
    // Clicks on the bare surface fall through to what lies behind, while the buttons still get
    // theirs.
    setInterceptsMouseClicks(false, true);
    closeButton.onClick = [this] {
        if (hooks.dismiss)
            hooks.dismiss();
    };
    actionButton.onClick = [this] { pressAction(); };
    mySharesButton.setLit(true);
    mySharesButton.onClick = [this] {
        if (hooks.viewMyShares)
            hooks.viewMyShares();
    };
    addAndMakeVisible(closeButton);
    // These two start hidden, and refresh() shows them when the stage calls for them; the close
    // button is there from the start.
    addChildComponent(actionButton);
    addChildComponent(mySharesButton);
}

void SendProgress::refresh()
{
    juce::String text;
    switch (model.stage) {
    case SheetStage::live: text = "VIEW IT"; break;
    // A duplicate without an id has nothing to open, so its caption stays empty and the button is
    // hidden.
    case SheetStage::duplicate: text = model.duplicateOfId().empty() ? "" : "VIEW"; break;
    case SheetStage::refused:
        text = model.refusalAction == RefusalAction::tryAgain ? "TRY AGAIN"
               : model.refusalAction == RefusalAction::signIn ? "SIGN IN"
                                                              : "";
        break;
    default: break;
    }
    // An empty caption is not set: the button is about to be hidden and keeps its last one.
    if (text.isNotEmpty())
        actionButton.setCaption(text);
    actionButton.setVisible(text.isNotEmpty());
    mySharesButton.setVisible(hooks.viewMyShares &&
                              (model.stage == SheetStage::sending || model.stage == SheetStage::live));
    // Visibility has to be settled first, because resized() leaves room for My Shares only while
    // that button is visible. Showing or hiding a child does not itself lay out its parent, hence
    // the direct call.
    resized();
    repaint();
}

void SendProgress::pressAction()
{
    // The stage is read again at the press, and its cases match the captions chosen in refresh().
    // Stages without a caption do nothing here.
    switch (model.stage) {
    case SheetStage::live:
        if (hooks.viewQub)
            hooks.viewQub(model.liveId());
        return;
    case SheetStage::duplicate:
        if (hooks.viewQub)
            hooks.viewQub(model.duplicateOfId());
        return;
    case SheetStage::refused:
        if (model.refusalAction == RefusalAction::tryAgain && hooks.tryAgain)
            hooks.tryAgain();
        else if (model.refusalAction == RefusalAction::signIn && hooks.signIn)
            hooks.signIn();
        return;
    default: return;
    }
}

void SendProgress::resized()
{
    const auto p = panelBounds;
    if (p.isEmpty())
        return;
    const int top = p.getBottom() - 55;
    // Buttons are placed from the right edge inwards. In a panel at x 0 and 900 wide the edge is
    // 876: a My Shares of 120 starts at 756, and a close button of 80 then starts at 666. With My
    // Shares hidden the close button moves out to 796.
    int right = p.getX() + 24 + std::max(0, p.getWidth() - 48);
    if (mySharesButton.isVisible()) {
        const int w = mySharesButton.bestWidth();
        mySharesButton.setBounds(right - w, top, w, 40);
        right -= w + 10;
    }
    const int c = closeButton.bestWidth();
    closeButton.setBounds(right - c, top, c, 40);
    // Lines up with the outcome text, whose left edge is also at 440. The message ends 254 below
    // the panel's top, so the button at 260 sits just under it.
    actionButton.setBounds(p.getX() + 440, p.getY() + 260, actionButton.bestWidth(), 40);
}

void SendProgress::paint(juce::Graphics& g)
{
    const auto p = panelBounds;
    if (p.isEmpty())
        return;
    // What is left between the top 76 and the bottom 70: a panel 700 high gives 554. The clamps
    // turn a panel that is too low into an empty area instead of a negative one.
    const int G = std::max(0, std::max(0, p.getHeight() - 76) - 70);
    drawSidePanel(g, {p.getX(), p.getY() + 76, p.getWidth(), G}, 400);
    drawShareCard(g, {p.getX() + 24, p.getY() + 102, 352, 226}, 150, model.previewPeaks(), model.drum,
                  model.validatedName(), model.byline(), nullptr, false);
    // The text area keeps 440 free on the left and 40 on the right.
    const juce::Rectangle<int> r(p.getX() + 440, p.getY() + 110, std::max(0, p.getWidth() - 480), std::max(0, G - 68));
    const auto name = core::utf8(model.validatedName());
    switch (model.stage) {
    case SheetStage::sending: drawSending(g, r); break;
    case SheetStage::live:
        drawOutcome(g, r, ThemeColour::positive, name + " is live", "Everyone can find it in the Community now.");
        break;
    case SheetStage::duplicate:
        drawOutcome(
            g, r, ThemeColour::warning, core::utf8(model.duplicateNote()),
            "A QUB with exactly these samples is already in the Community, so this one wasn't shared. Nothing was "
            "changed on your computer.");
        break;
    case SheetStage::refused:
        drawOutcome(g, r, ThemeColour::warning,
                    model.refusalAction == RefusalAction::signIn ? "Not shared yet" : "It wasn't shared",
                    core::utf8(model.refusalText));
        break;
    default: break;
    }
    juce::String hint;
    if (model.stage == SheetStage::sending)
        hint = "You can close this. Sending carries on in the background.";
    else if (model.stage == SheetStage::live)
        hint = "Share a new version of it any time from the same QUB.";
    // The hint ends 12 before the close button, so it depends on resized() having placed that
    // button. For a duplicate or a refusal the text is empty.
    paintText(g, hint, smallType, ThemeColour::textMuted,
              {p.getX() + 24, p.getBottom() - 70, std::max(0, closeButton.getX() - 12 - (p.getX() + 24)), 70},
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

void SendProgress::drawSending(juce::Graphics& g, juce::Rectangle<int> area) const
{
    // `rest` shrinks with each sliceTop(), so the order of the calls is the order on screen, and
    // the calls whose result is dropped are gaps.
    auto rest = area;
    const bool sent = isSent(model);
    drawSectionLabel(g, sliceTop(rest, 18), sent ? "SENT" : "SENDING", static_cast<int>(ThemeColour::accent));
    paintText(g, core::utf8(model.validatedName()), type::title, ThemeColour::textStrong, sliceTop(rest, 34),
              juce::Justification::centredLeft, Overflow::Ellipsis);
    sliceTop(rest, 18);
    const auto bar = sliceTop(rest, 10);
    const float bh = static_cast<float>(bar.getHeight());
    const float radius = std::min(bh / 2.0f, Theme::pillRadius);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRoundedRectangle(bar.toFloat(), radius);
    // Steps before uploading stay at 0 and those from completing on show 100. While uploading,
    // 3000000 of 8000000 bytes give 37; a total of 0 is caught before the division, and the result
    // is capped at 100 before it is narrowed to int.
    int percent = 0;
    if (model.progressStep == ShareStep::uploading)
        percent = model.totalBytes == 0
                      ? 0
                      : static_cast<int>(std::min<std::uint64_t>(100, model.sentBytes * 100 / model.totalBytes));
    else if (model.progressStep >= ShareStep::completing)
        percent = 100;
    if (percent > 0) {
        // The fill is never narrower than the bar is high, or its rounded ends would collapse. On
        // a bar 420 by 10, 1 percent would be 4.2 wide and is drawn as 10, while 37 percent gives
        // 155.4.
        const float w = std::max(static_cast<float>(bar.getWidth()) * static_cast<float>(percent) / 100.0f, bh);
        // The colour follows `sent`, not the percentage, so a send that takes longer turns
        // positive even if its bar is not full.
        g.setColour(themeColour(sent ? ThemeColour::positive : ThemeColour::accent));
        g.fillRoundedRectangle({static_cast<float>(bar.getX()), static_cast<float>(bar.getY()), w, bh}, radius);
    }
    sliceTop(rest, 10);
    const auto caption = sliceTop(rest, 20);
    // Without a clock hook the time comes from JUCE's millisecond counter.
    const auto now = hooks.nowMs ? hooks.nowMs() : static_cast<std::uint64_t>(juce::Time::getMillisecondCounter());
    // Progress and remaining time share one row, one aligned left and the other right.
    paintText(g, core::utf8(model.progressText()), smallType, ThemeColour::textMuted, caption,
              juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, core::utf8(model.etaText(now)), smallType, ThemeColour::textMuted, caption,
              juce::Justification::centredRight, Overflow::Ellipsis);
    sliceTop(rest, 26);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(sliceTop(rest, 1));
    sliceTop(rest, 22);
    for (const auto& step : nextSteps) {
        const auto row = sliceTop(rest, 64);
        // Once the area is used up, the steps that no longer fit are left out.
        if (row.isEmpty())
            break;
        const juce::Rectangle<float> disc(row.getX(), row.getY() + 2.0f, 28.0f, 28.0f);
        g.setColour(themeColour(ThemeColour::raised));
        g.fillEllipse(disc);
        g.setColour(themeColour(ThemeColour::outline));
        g.drawEllipse(disc.reduced(0.5f), 1.0f);
        paintText(g, step.number, numberType, ThemeColour::textStrong, disc.toNearestInt(),
                  juce::Justification::centred);
        // The 44 are the disc's 28 and a gap of 16. Title and description take 42 of the row's 64,
        // and the rest separates it from the next step.
        const int w = std::max(0, row.getWidth() - 44);
        paintText(g, core::utf8(step.title), type::bodyStrong, ThemeColour::textStrong,
                  {row.getX() + 44, row.getY(), w, 22}, juce::Justification::centredLeft, Overflow::Ellipsis);
        paintText(g, core::utf8(step.description), smallType, ThemeColour::textMuted,
                  {row.getX() + 44, row.getY() + 22, w, 20}, juce::Justification::centredLeft, Overflow::Ellipsis);
    }
}

} // namespace bt6::ui::community
