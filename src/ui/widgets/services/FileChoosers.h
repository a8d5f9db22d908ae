#pragma once

#include "core/threads/Lifetime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::widgets {

struct FileRequest {
    enum class Kind {
        OpenFile,
        OpenFiles,
        OpenFilesOrFolders,
        OpenFolder,
        SaveFile, ///< Warns before overwriting, in the desktop's own dialog; see `asksBeforeReplacing`.
    };

    Kind kind = Kind::OpenFile;
    juce::String title;
    juce::File start = {};      ///< The folder to start in, or the file to propose.
    juce::String patterns = {}; ///< As in "*.wav;*.aif"; empty for any file.
};

/// Every file and folder dialog of the editor goes through here, so that tests can answer in the user's place.
class FileChoosers {
public:
    /// Empty when the user cancelled.
    using Chosen = juce::Array<juce::File>;

    virtual ~FileChoosers() = default;

    /// Returns at once. `onFinished` runs later on the message thread, unless a newer request replaces this one or
    /// the choosers are destroyed first.
    virtual void choose(const FileRequest&, std::function<void(const Chosen&)> onFinished) = 0;

    /// Whether the dialog of this kind has already asked the user before the file chosen replaces one that exists.
    /// When it has not, the caller asks with its own notice.
    virtual bool asksBeforeReplacing(FileRequest::Kind) const = 0;
};

/// Shows the desktop's dialogs where it has them, JUCE's own otherwise. JUCE's own never asks about replacing a file:
/// its question opens in a window of its own, which the user may never see.
class NativeFileChoosers final : public FileChoosers {
public:
    /// `desktopDialogs`: whether a program that shows the desktop's file dialogs is installed.
    explicit NativeFileChoosers(bool desktopDialogs = juce::FileChooser::isPlatformDialogAvailable());

    void choose(const FileRequest&, std::function<void(const Chosen&)> onFinished) override;
    bool asksBeforeReplacing(FileRequest::Kind) const override;

private:
    bool showsDesktopDialog(FileRequest::Kind) const;

    const bool desktopHasDialogs;
    core::Lifetime lifetime;
    unsigned requests = 0;
    std::unique_ptr<juce::FileChooser> dialog;
};

} // namespace bt6::ui::widgets
