#include "ui/widgets/services/FileChoosers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::ui::widgets {
namespace {

int browserFlags(FileRequest::Kind kind, bool warnBeforeReplacing)
{
    using Browser = juce::FileBrowserComponent;
    constexpr int openFile = Browser::openMode | Browser::canSelectFiles;

    switch (kind) {
    case FileRequest::Kind::OpenFile: break;
    case FileRequest::Kind::OpenFiles: return openFile | Browser::canSelectMultipleItems;
    case FileRequest::Kind::OpenFilesOrFolders:
        return openFile | Browser::canSelectMultipleItems | Browser::canSelectDirectories;
    case FileRequest::Kind::OpenFolder: return Browser::openMode | Browser::canSelectDirectories;
    case FileRequest::Kind::SaveFile:
        return Browser::saveMode | Browser::canSelectFiles | (warnBeforeReplacing ? Browser::warnAboutOverwriting : 0);
    }
    return openFile;
}

/// Where the desktop has no file dialog, JUCE's own is shown inside this. As a window it can fall behind ours.
juce::Component* editorInUse()
{
    auto* used = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (used == nullptr)
        used = juce::Component::getCurrentlyFocusedComponent();
    return used != nullptr ? used->findParentComponentOfClass<juce::AudioProcessorEditor>() : nullptr;
}

/// Without a compositor, the picture of a dialog stays on the window that it covered.
void repaintAllWindows()
{
    const auto& desktop = juce::Desktop::getInstance();
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        desktop.getComponent(index)->repaint();
}

} // namespace

NativeFileChoosers::NativeFileChoosers(bool desktopDialogs) : desktopHasDialogs(desktopDialogs) {}

// The desktop's dialogs pick files or folders, never both at once; JUCE's own can.
bool NativeFileChoosers::showsDesktopDialog(FileRequest::Kind kind) const
{
    return desktopHasDialogs && kind != FileRequest::Kind::OpenFilesOrFolders;
}

bool NativeFileChoosers::asksBeforeReplacing(FileRequest::Kind kind) const
{
    return kind == FileRequest::Kind::SaveFile && showsDesktopDialog(kind);
}

void NativeFileChoosers::choose(const FileRequest& request, std::function<void(const Chosen&)> onFinished)
{
    dialog = std::make_unique<juce::FileChooser>(request.title, request.start, request.patterns,
                                                 showsDesktopDialog(request.kind), false, editorInUse());
    const int flags = browserFlags(request.kind, asksBeforeReplacing(request.kind));
    // JUCE's own dialog is still on screen while it reports, and a question that the answer asks would be drawn inside
    // it: the answer comes once the dialog has gone.
    dialog->launchAsync(flags,
                        [this, finish = std::move(onFinished), asked = ++requests](const juce::FileChooser& closed) {
                            lifetime.post([this, finish, asked, chosen = closed.getResults()] {
                                if (asked != requests)
                                    return;
                                repaintAllWindows();
                                finish(chosen);
                            });
                        });
}

} // namespace bt6::ui::widgets
