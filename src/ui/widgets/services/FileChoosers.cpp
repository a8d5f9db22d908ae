#include "ui/widgets/services/FileChoosers.h"

namespace bt6::ui {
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

} // namespace

void NativeFileChoosers::choose(const FileRequest& request, std::function<void(const Chosen&)> onFinished)
{
    dialog = std::make_unique<juce::FileChooser>(request.title, request.start, request.patterns);
    dialog->launchAsync(browserFlags(request.kind), [finish = std::move(onFinished)](const juce::FileChooser& closed) {
        finish(closed.getResults());
    });
}

} // namespace bt6::ui
