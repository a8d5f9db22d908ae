/*
 * Draws the store as a list of libraries or as one library's clips, and turns clicks into hook
 * calls. The model's `requestedDetail` picks the view, and one layout function serves placing,
 * painting and hit-testing, so the three agree. The row, detail and back actions end in `refresh`,
 * which rebuilds the row buttons and then places them. Code that changes the model's rows, detail
 * or view from outside must call `refresh` too: painting reads the model directly, while the
 * buttons keep what the last rebuild gave them.
 */
#include "ui/store/StorePage.h"

#include "core/Utf8.h"
#include "core/text/ByteSize.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::store {
namespace {

using C = ThemeColour;
using logic::RowAction;
using logic::StorePageModel;

constexpr int buttonWidth = 132, buttonHeight = 30, noteHeight = 24, descriptionHeight = 60;
constexpr TypeSpec titleType{22.0f, 700, 0.5f};
constexpr TypeSpec nameType{15.0f, 700, 0.0f};

// The first match wins, so a status note hides both other texts. Rows already in the model
// suppress the unreachable text even while `catalogLoaded` is false.
std::string libraryNote(const StorePageModel& model)
{
    if (!model.statusText.empty())
        return model.statusText;
    if (!model.catalogLoaded && model.rows.empty())
        return "The store could not be reached. It is asked again when the page opens.";
    if (model.showsDetail() && !model.detail)
        return "Loading the library\xe2\x80\xa6";
    return {};
}

} // namespace

// Rows stack below the note and stop at the first that would not fit whole, so `rows` can be
// shorter than the model's list. At height 600 the list starts at 130 (title at 60, note from 94
// to 118, gap 12) and shows nine rows, the last at 546, since 546 + 52 = 598. On the detail the
// description moves the start to 202, and seven rows fit.
StorePageLayout layOutStorePage(int width, int height, const StorePageModel& model)
{
    StorePageLayout l;
    const int right = width - StorePage::margin;
    l.close = {right - buttonWidth, 20, buttonWidth, buttonHeight};
    l.back = {StorePage::margin, 20, 180, buttonHeight};
    l.title = {StorePage::margin, 20 + StorePage::headerHeight, right - StorePage::margin, 32};
    l.note = l.title.translated(0, 34).withHeight(noteHeight);
    int top = l.note.getBottom() + 12;
    if (model.showsDetail()) {
        l.description = {StorePage::margin, top, right - StorePage::margin, descriptionHeight};
        l.detailAction = {right - buttonWidth, l.title.getY(), buttonWidth, buttonHeight};
        top = l.description.getBottom() + 12;
    }
    // A detail that was asked for but has not come counts as no rows; `paint` relies on this when
    // it reads `state.detail` unchecked in its row loop.
    const std::size_t count = model.showsDetail() ? (model.detail ? model.detail->clips.size() : 0) : model.rows.size();
    for (std::size_t i = 0; i < count && top + StorePage::rowHeight <= height; ++i) {
        // Rows are 52 apart but 46 high; a click in the 6-pixel gap opens nothing.
        const juce::Rectangle row(StorePage::margin, top, right - StorePage::margin, StorePage::rowHeight - 6);
        l.rows.push_back(row);
        l.rowButtons.push_back(
            {row.getRight() - buttonWidth - 12, row.getCentreY() - buttonHeight / 2, buttonWidth, buttonHeight});
        top += StorePage::rowHeight;
    }
    return l;
}

StorePage::StorePage(Hooks hooks) : calls(std::move(hooks))
{
    setTitle("Store");
    setName("Store page");
    backButton.onClick = [this] { back(); };
    closeButton.onClick = [this] { juce::NullCheckedInvocation::invoke(calls.onClose); };
    // The row is looked up at click time, since the model's rows may have been replaced since the
    // last refresh.
    detailButton.onClick = [this] {
        if (const auto* row = state.row(state.requestedDetail))
            act(*row);
    };
    addChildComponent(backButton);
    addAndMakeVisible(closeButton);
    addChildComponent(detailButton);
}

// With `loadOnOpen` false neither hook runs. There is no `refresh` here, so synced rows get their
// buttons at the next one.
void StorePage::firstLoad()
{
    if (!calls.loadOnOpen)
        return;
    if (calls.syncModel)
        calls.syncModel(state);
    juce::NullCheckedInvocation::invoke(calls.refreshCatalog);
}

void StorePage::refresh()
{
    backButton.setVisible(state.showsDetail());
    closeButton.setVisible(true);
    // The buttons must match the model before `resized` gives them bounds. `resized` is called by
    // hand because JUCE calls it only when the size changes.
    rebuildButtons();
    resized();
    repaint();
}

void StorePage::rebuildButtons()
{
    std::vector<std::pair<juce::String, juce::String>> wanted; // caption, accessible title
    if (state.showsDetail()) {
        if (state.detail)
            for (const auto& clip : state.detail->clips) {
                // Without the empty check, a clip with no address would count as playing whenever
                // nothing plays.
                const bool playing = !state.playingClip.empty() && clip.url == state.playingClip;
                wanted.emplace_back(playing ? "STOP" : "PLAY", (playing ? "Stop " : "Play ") + core::utf8(clip.name));
            }
    } else {
        for (const auto& row : state.rows)
            wanted.emplace_back(core::utf8(StorePageModel::actionText(row)), core::utf8(row.library.name));
    }
    // Buttons are reused by position: shrinking destroys the surplus, growing adds null slots that
    // the loop below fills.
    rowButtons.resize(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        auto& button = rowButtons[i];
        if (button == nullptr) {
            button = std::make_unique<widgets::B6Button>(wanted[i].first);
            addAndMakeVisible(*button);
        }
        button->setCaption(wanted[i].first);
        button->setTitle(wanted[i].second);
        // The handler keeps the position, not the item, and reads the model when clicked; the
        // bounds checks cover a list that has become shorter since.
        button->onClick = [this, i] {
            if (state.showsDetail()) {
                if (state.detail && i < state.detail->clips.size())
                    toggleClip(state.detail->clips[i].url);
            } else if (i < state.rows.size()) {
                act(state.rows[i]);
            }
        };
    }
    // The action comes from the library's row in the list, so the button hides when no row has the
    // requested id. An installed library keeps it visible but disabled.
    const auto* shown = state.showsDetail() ? state.row(state.requestedDetail) : nullptr;
    detailButton.setVisible(shown != nullptr);
    if (shown != nullptr) {
        detailButton.setCaption(core::utf8(StorePageModel::actionText(*shown)));
        detailButton.setTitle(core::utf8(StorePageModel::actionText(*shown)) + " " + core::utf8(shown->library.name));
        detailButton.setEnabled(StorePageModel::actionOf(*shown) != RowAction::Installed);
    }
}

void StorePage::resized()
{
    const auto layout = layOutStorePage(getWidth(), getHeight(), state);
    backButton.setBounds(layout.back);
    closeButton.setBounds(layout.close);
    detailButton.setBounds(layout.detailAction);
    // There is a button for each item of the model, also for those that the layout had no room
    // for; these are hidden.
    for (std::size_t i = 0; i < rowButtons.size(); ++i) {
        const bool placed = i < layout.rowButtons.size();
        rowButtons[i]->setVisible(placed);
        if (placed)
            rowButtons[i]->setBounds(layout.rowButtons[i]);
    }
}

void StorePage::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(C::background));
    const auto layout = layOutStorePage(getWidth(), getHeight(), state);
    const auto* shown = state.showsDetail() ? state.row(state.requestedDetail) : nullptr;
    juce::String title = "Store";
    // Until the detail arrives, the title borrows the name from the list's row.
    if (state.showsDetail())
        title = state.detail ? core::utf8(state.detail->library.name)
                             : (shown != nullptr ? core::utf8(shown->library.name) : "");
    paintText(g, title, titleType, C::textStrong, layout.title, juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, core::utf8(libraryNote(state)), type::body, C::textMuted, layout.note);
    if (state.showsDetail() && state.detail) {
        g.setColour(themeColour(C::text));
        g.setFont(makeFont(type::body));
        g.drawFittedText(core::utf8(state.detail->description), layout.description, juce::Justification::topLeft, 3);
    }
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const auto row = layout.rows[i];
        fillAndStrokeThemed(g, row.toFloat(), Theme::cornerRadius, C::raised, C::outline);
        auto textArea = row.reduced(14, 0).withTrimmedRight(buttonWidth + 12);
        if (state.showsDetail()) {
            const auto& clip = state.detail->clips[i];
            const bool playing = !state.playingClip.empty() && clip.url == state.playingClip;
            paintText(g, core::utf8(clip.name), nameType, playing ? C::accent : C::textStrong, textArea,
                      juce::Justification::centredLeft, Overflow::Ellipsis);
        } else {
            const auto& library = state.rows[i].library;
            // `removeFromTop` cuts the name's 46 / 2 + 4 = 27 pixels off `textArea`, which leaves
            // 19 for the size line drawn after it.
            paintText(g, core::utf8(library.name), nameType, C::textStrong,
                      textArea.removeFromTop(row.getHeight() / 2 + 4), juce::Justification::bottomLeft,
                      Overflow::Ellipsis);
            auto line = core::byteSizeText(library.bytes);
            if (const auto note = StorePageModel::downloadNote(state.rows[i]); !note.empty())
                line += " \xc2\xb7 " + note;
            paintText(g, core::utf8(line), type::bodySmall, C::textMuted, textArea, juce::Justification::topLeft,
                      Overflow::Ellipsis);
        }
    }
}

// JUCE sends a click on a row's button to that button, so only the rest of the row opens the
// detail.
void StorePage::mouseUp(const juce::MouseEvent& event)
{
    if (state.showsDetail())
        return;
    const auto layout = layOutStorePage(getWidth(), getHeight(), state);
    for (std::size_t i = 0; i < layout.rows.size() && i < state.rows.size(); ++i)
        if (layout.rows[i].contains(event.getPosition()))
            return openDetail(state.rows[i].library.id);
}

// `row` can refer into `state.rows`, which `syncModel` may rebuild, so neither it nor `id` may be
// read after that call.
void StorePage::act(const logic::StoreRow& row)
{
    const auto& id = row.library.id;
    switch (StorePageModel::actionOf(row)) {
    case RowAction::Download:
        if (calls.download)
            calls.download(id);
        break;
    case RowAction::Progress:
        if (calls.cancelDownload)
            calls.cancelDownload(id);
        break;
    case RowAction::Buy:
        if (calls.openUrl && !row.library.pageUrl.empty())
            calls.openUrl(row.library.pageUrl);
        break;
    case RowAction::Installed: break;
    }
    if (calls.syncModel)
        calls.syncModel(state);
    refresh();
}

void StorePage::openDetail(const std::string& id)
{
    // The request is recorded before the fetch, because `takeDetail` refuses a detail whose id is
    // not the requested one, even if the hook answers at once.
    state.openDetail(id);
    if (calls.fetchDetail)
        calls.fetchDetail(id);
    refresh();
}

void StorePage::back()
{
    // This test must come before `setPlaying`, which clears the address it looks at.
    if (!state.playingClip.empty())
        juce::NullCheckedInvocation::invoke(calls.stopPreview);
    state.setPlaying({}, false);
    state.backToList();
    refresh();
}

// PLAY on a second clip goes straight to `playPreview` without `stopPreview`. Without a
// `playPreview` hook the mark stays as it was.
void StorePage::toggleClip(const std::string& address)
{
    if (!state.playingClip.empty() && state.playingClip == address) {
        juce::NullCheckedInvocation::invoke(calls.stopPreview);
        state.setPlaying({}, false);
    } else if (calls.playPreview) {
        calls.playPreview(address);
        state.setPlaying(address, true);
    }
    refresh();
}

void StorePage::updatePreviewMark(const std::string& playingAddress, bool playing)
{
    // An unchanged mark costs no rebuild, so this can be called repeatedly.
    if (state.setPlaying(playingAddress, playing))
        refresh();
}

void StorePage::setStatusText(const std::string& note)
{
    // `std::exchange` stores the note and returns the old one for the comparison. A repaint is
    // enough, since neither the layout nor the buttons depend on the note.
    if (std::exchange(state.statusText, note) != note)
        repaint();
}

} // namespace bt6::ui::store
