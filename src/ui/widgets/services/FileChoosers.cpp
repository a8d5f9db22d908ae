#include "ui/widgets/services/FileChoosers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::ui::widgets {
namespace {

int browserFlags(FileRequest::Kind kind)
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
        return Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;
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

void NativeFileChoosers::choose(const FileRequest& request, std::function<void(const Chosen&)> onFinished)
{
    // The desktop's dialogs pick files or folders, never both at once; JUCE's own can.
    const bool native = request.kind != FileRequest::Kind::OpenFilesOrFolders;
    dialog = std::make_unique<juce::FileChooser>(request.title, request.start, request.patterns, native, false,
                                                 editorInUse());
    dialog->launchAsync(browserFlags(request.kind), [finish = std::move(onFinished)](const juce::FileChooser& closed) {
        repaintAllWindows();
        finish(closed.getResults());
    });
}

} // namespace bt6::ui::widgets
