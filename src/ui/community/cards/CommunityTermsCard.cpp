/*
 * Lays out and draws the community terms as a panel with a fixed header, a scrolling text area and
 * a fixed footer, and passes the user's answer on through two callbacks. Measuring and painting
 * run the same walk over the text blocks, so the scrolled height matches what is drawn. The layout
 * pass stores the text column and the footer's text area, and painting relies on both. The overlay
 * fits its panel to the text, while the in-page form fills its component. Keys that the buttons
 * decline reach the card, which turns them into the same callbacks.
 */
#include "ui/community/cards/CommunityTermsCard.h"

#include "ui/community/PlainEscape.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <array>
#include <cmath>

namespace bt6::ui::community {
namespace {

struct Section {
    const char* heading;
    const char* paragraph;
};

constexpr const char* introduction =
    "The Community is where Brontal users share the QUBs they make and get the QUBs other people have shared. "
    "Before you start, please take a moment to read how it works.";
constexpr std::array<Section, 3> sections{{
    {"Using community QUBs",
     "You're free to use any QUB you get here in your music. That includes music you release and sell, with no fee "
     "and no credit needed. What you can't do is sell or give away a community QUB, or the samples inside it, as "
     "samples or as part of a sample library."},
    {"Sharing your own QUBs",
     "Only share sounds you recorded yourself or have the right to share. That leaves out QUBs bought from the "
     "Brontal Store and samples from other companies' libraries. When you share a QUB, everyone who uses Brontal "
     "can find it and use it in their music under these same terms. It appears under your handle, which everyone "
     "can see. Sharing never takes away the rights you already have in your recordings."},
    {"Keeping the Community a good place",
     "Pick a handle that doesn't pretend to be someone else. If you come across a QUB that holds samples it "
     "shouldn't, or has an offensive name, please report it from its page. We may remove any QUB or handle that "
     "breaks these terms."},
}};
constexpr const char* closingNote = "Because other users share these QUBs, they come as they are, without any promise "
                                    "from Corvane Labs about what they contain.";

constexpr TypeSpec introType = type::menu;
constexpr TypeSpec headingType = type::bodyStrong;
constexpr TypeSpec paragraphType = type::body;
constexpr TypeSpec titleType = type::title;
constexpr TypeSpec footerType = type::bodySmall;
constexpr float lineSpacing = 3.0f;
constexpr int topGap = 18, sectionGap = 20, headingGap = 6, bottomGap = 22;
constexpr int headerHeight = 64, footerHeight = 72, buttonHeight = 34, buttonGap = 10;
constexpr int overlayMargin = 24, overlayMostWidth = 760, overlayMostHeight = 720, textMostWidth = 640;
// overlayChrome is the header and the footer together, 64 + 72 = 136, so it has to change with
// either of them.
constexpr int textInset = 56, overlayChrome = 136;

/// One block of the terms, word-wrapped at a width.
juce::TextLayout layoutOf(const char* words, const TypeSpec& spec, ThemeColour colour, int width)
{
    juce::AttributedString text;
    text.setJustification(juce::Justification::topLeft);
    text.setWordWrap(juce::AttributedString::byWord);
    text.setLineSpacing(lineSpacing);
    text.append(juce::String::fromUTF8(words), makeFont(spec), themeColour(colour));
    juce::TextLayout layout;
    // A panel too narrow for text gives a width of 0; the layout still gets at least 1.
    layout.createLayout(text, static_cast<float>(std::max(width, 1)));
    return layout;
}

/// Walks the blocks from the top, in the order and with the gaps in which they are drawn; returns the bottom.
template <typename Each>
float walkBlocks(int width, Each each)
{
    // `each` receives a block's layout and its top edge. The top gap is counted here but the
    // bottom gap is not, so measure() adds that itself.
    float y = topGap;
    const auto place = [&](const char* words, const TypeSpec& spec, ThemeColour colour) {
        const auto layout = layoutOf(words, spec, colour, width);
        each(layout, y);
        y += layout.getHeight();
    };
    place(introduction, introType, ThemeColour::text);
    for (const auto& section : sections) {
        y += sectionGap;
        place(section.heading, headingType, ThemeColour::textStrong);
        y += headingGap;
        place(section.paragraph, paragraphType, ThemeColour::text);
    }
    y += sectionGap;
    place(closingNote, paragraphType, ThemeColour::textMuted);
    return y;
}

// Keeps sizes from going negative when the component is smaller than its margins.
int positive(int value)
{
    return std::max(value, 0);
}

} // namespace

CommunityTermsCard::TermsButton::TermsButton(const juce::String& text, Variant variant) : B6Button(text, variant) {}

CommunityTermsCard::Body::Body()
{
    setName("Community terms words");
    setTitle(CommunityTermsCard::title);
    setDescription(CommunityTermsCard::accessibleText());
    // Clicks on the words fall through to the viewport behind them.
    setInterceptsMouseClicks(false, false);
}

int CommunityTermsCard::Body::measure(int width)
{
    // Both panelBounds(), which also runs on each paint, and resized() ask for the height, so the
    // last answer saves wrapping the text again. Only the width is compared: a change of font or
    // words would need the cache reset. The initial -1 matches no width that the card passes, as
    // those are at least 0.
    if (width == cachedWidth)
        return cachedHeight;
    const float bottom = walkBlocks(width, [](const juce::TextLayout&, float) {});
    cachedWidth = width;
    // Rounded up so that the last line is not cut: a bottom of 500.2 gives 501 + 22 = 523.
    cachedHeight = static_cast<int>(std::ceil(bottom)) + bottomGap;
    return cachedHeight;
}

void CommunityTermsCard::Body::paint(juce::Graphics& g)
{
    // Uses the column that resized() stored, the same width that it measured, so the lines break
    // where the height assumed.
    walkBlocks(textWidth, [&](const juce::TextLayout& layout, float y) {
        layout.draw(g, {static_cast<float>(textX), y, static_cast<float>(textWidth), layout.getHeight()});
    });
}

std::unique_ptr<juce::AccessibilityHandler> CommunityTermsCard::Body::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::staticText);
}

juce::String CommunityTermsCard::accessibleText()
{
    // Names the introduction, the sections and the closing note in the order of walkBlocks(); a
    // new kind of block must be added in both places.
    auto text = juce::String::fromUTF8(introduction);
    for (const auto& section : sections)
        text << "\n\n" << juce::String::fromUTF8(section.heading) << "\n" << juce::String::fromUTF8(section.paragraph);
    text << "\n\n" << juce::String::fromUTF8(closingNote) << "\n\n" << juce::String::fromUTF8(footer);
    return text;
}

CommunityTermsCard::CommunityTermsCard(Presentation shownAs) : presentation(shownAs)
{
    setName("Community terms");
    setTitle(title);
    setWantsKeyboardFocus(true);
    // As an overlay the card keeps Tab among its own controls; in the page they stay part of the
    // surrounding focus order.
    if (presentation == Presentation::overlay)
        setFocusContainerType(FocusContainerType::keyboardFocusContainer);

    viewport.setName("Community terms text");
    viewport.setTitle("Community terms text");
    viewport.setWantsKeyboardFocus(true);
    viewport.setScrollBarsShown(true, false);
    viewport.setScrollBarThickness(8);
    // The body is a member, so the viewport must not delete it.
    viewport.setViewedComponent(&body, false);
    addAndMakeVisible(viewport);

    notNowButton.onClick = [this] {
        if (onNotNow)
            onNotNow();
    };
    agreeButton.onClick = [this] {
        if (onAgree)
            onAgree();
    };
    addAndMakeVisible(notNowButton);
    addAndMakeVisible(agreeButton);
    viewport.setExplicitFocusOrder(1);
    notNowButton.setExplicitFocusOrder(2);
    agreeButton.setExplicitFocusOrder(3);
}

CommunityTermsCard::~CommunityTermsCard() = default;

int CommunityTermsCard::textColumnWidth(int panelWidth) const
{
    // A panel of 760 gives min(704, 640) = 640, one of 500 gives 444, and one of 40 gives 0.
    return positive(std::min(panelWidth - textInset, textMostWidth));
}

juce::Rectangle<int> CommunityTermsCard::panelBounds()
{
    const int w = getWidth(), h = getHeight();
    // In the page the panel leaves 6 pixels at the left, right and bottom: 600 by 400 gives a
    // panel of 588 by 394.
    if (presentation == Presentation::inPage)
        return {6, 0, positive(w - 12), positive(h - 6)};
    // A component 900 wide gets min(852, 760) = 760, one 500 wide gets 452, and one of 48 or less
    // gets no panel width.
    const int panelWidth = w - 2 * overlayMargin < 1 ? 0 : std::min(w - 2 * overlayMargin, overlayMostWidth);
    const int textWidth = textColumnWidth(panelWidth);
    // The smallest of three heights wins. Text of 400 asks for 536; longer text stops at 720, or
    // at 552 in a component 600 high, and scrolls from there.
    const int panelHeight =
        positive(std::min({body.measure(textWidth) + overlayChrome, overlayMostHeight, h - 2 * overlayMargin}));
    return {w / 2 - panelWidth / 2, h / 2 - panelHeight / 2, panelWidth, panelHeight};
}

void CommunityTermsCard::resized()
{
    const auto panel = panelBounds();
    const int columnWidth = textColumnWidth(panel.getWidth());
    // The column is centred in the panel: with the panel at x 70 and 760 wide, a 640 column starts
    // at 380 + 70 - 320 = 130. paint() repeats this sum for the title, so the two must stay alike.
    const int columnX = panel.getWidth() / 2 + panel.getX() - columnWidth / 2;
    const int footerTop = panel.getBottom() - footerHeight;

    int right = columnX + columnWidth;
    // Placed from the right edge inwards, so I AGREE ends up rightmost and a hidden button leaves
    // no hole. With the right edge at 770 and a width of 90, the first button starts at 680 and
    // the next one ends at 670.
    for (auto* button : {&agreeButton, &notNowButton}) {
        if (!button->isVisible())
            continue;
        const int width = button->bestWidth();
        // The offset of 19 centres a 34 high button in the 72 high footer.
        button->setBounds(right - width, footerTop + 19, width, buttonHeight);
        right = button->getX() - buttonGap;
    }
    // Takes what the buttons left over, so it must follow the loop.
    footerTextArea = {columnX, footerTop + 1, positive(right - columnX - 8), footerHeight - 2};

    // Inset by 1 pixel at each side so that the panel's outline stays visible.
    viewport.setBounds(panel.getX() + 1, panel.getY() + headerHeight, positive(panel.getWidth() - 2),
                       positive(footerTop - panel.getY() - headerHeight));
    // The body's coordinates start at the viewport's left edge, 1 pixel inside the panel: column
    // 130 in a panel at 70 becomes 59.
    body.textX = columnX - panel.getX() - 1;
    body.textWidth = columnWidth;
    // The 8 is the scroll bar thickness set in the constructor; the body ends where the vertical
    // bar begins.
    body.setSize(std::max(1, viewport.getWidth() - 8), body.measure(columnWidth));
}

void CommunityTermsCard::paint(juce::Graphics& g)
{
    const bool overlay = presentation == Presentation::overlay;
    if (overlay)
        g.fillAll(themeColour(ThemeColour::scrim));
    const auto panel = panelBounds();
    if (overlay)
        fillAndStrokeThemed(g, panel.toFloat(), Theme::sheetRadius, ThemeColour::popup, ThemeColour::outline);
    else
        fillAndStrokeThemed(g, panel.toFloat(), Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);

    const int columnWidth = textColumnWidth(panel.getWidth());
    const int columnX = panel.getWidth() / 2 + panel.getX() - columnWidth / 2;
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType));
    g.drawFittedText(title, {columnX, panel.getY(), columnWidth, headerHeight}, juce::Justification::centredLeft, 2,
                     1.0f);

    const int ruleWidth = positive(panel.getWidth() - 2);
    g.setColour(themeColour(ThemeColour::divider));
    // The rule takes the header's last row, just above the viewport.
    g.fillRect(panel.getX() + 1, panel.getY() + headerHeight - 1, ruleWidth, 1);

    const int footerTop = panel.getBottom() - footerHeight;
    // In a lower panel the band would start above the panel's top edge.
    if (panel.getHeight() >= footerHeight) {
        // One less than the card radius, because the band lies 1 pixel inside the outline. Only
        // its two bottom corners are rounded.
        const float corner = Theme::cardRadius - 1.0f;
        juce::Path band;
        band.addRoundedRectangle(static_cast<float>(panel.getX() + 1), static_cast<float>(footerTop),
                                 static_cast<float>(ruleWidth), static_cast<float>(footerHeight - 1), corner, corner,
                                 false, false, true, true);
        g.setColour(themeColour(ThemeColour::sheetTop));
        g.fillPath(band);
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(panel.getX() + 1, footerTop, ruleWidth, 1);
    }

    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(footerType));
    g.drawFittedText(footer, footerTextArea, juce::Justification::centredLeft, 2, 1.0f);
}

void CommunityTermsCard::paintOverChildren(juce::Graphics& g)
{
    // The ring reaches 3 pixels beyond the button's bounds, where the button itself cannot draw,
    // so the card paints it on top.
    for (auto* button : {&notNowButton, &agreeButton})
        if (button->isVisible() && button->hasKeyboardFocus(false)) {
            const auto ring = button->getBounds().toFloat().expanded(3.0f);
            g.setColour(themeColour(ThemeColour::accent));
            // The radius grows by the same 3 pixels, which keeps the ring parallel to the button's
            // corners.
            g.drawRoundedRectangle(
                ring, std::min(static_cast<float>(button->getHeight()) * 0.5f, Theme::cornerRadius) + 3.0f, 1.5f);
        }
}

bool CommunityTermsCard::keyPressed(const juce::KeyPress& key)
{
    if (isPlainEscape(key)) {
        if (onNotNow)
            onNotNow();
        return true;
    }
    // Return answers only when a button has the focus, so pressing it while reading the text does
    // not accept the terms. With Shift, Ctrl or Alt it is left unhandled.
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::returnKey || modifiers.isShiftDown() || modifiers.isCtrlDown() ||
        modifiers.isAltDown())
        return false;
    if (agreeButton.hasKeyboardFocus(false)) {
        if (onAgree)
            onAgree();
        return true;
    }
    if (notNowButton.hasKeyboardFocus(false)) {
        if (onNotNow)
            onNotNow();
        return true;
    }
    return false;
}

void CommunityTermsCard::visibilityChanged()
{
    // Only the in-page form takes the focus itself; the overlay leaves that to whatever shows it.
    if (presentation == Presentation::inPage && isShowing())
        grabKeyboardFocus();
}

void CommunityTermsCard::focusOfChildComponentChanged(FocusChangeType)
{
    // The focus ring lies outside the buttons, so their own repaints would not draw or erase all
    // of it.
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> CommunityTermsCard::createAccessibilityHandler()
{
    return accessibilityFor(*this, presentation == Presentation::overlay ? juce::AccessibilityRole::dialogWindow
                                                                         : juce::AccessibilityRole::group);
}

} // namespace bt6::ui::community
