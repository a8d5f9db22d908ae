#pragma once

#include "processor/host/StageWindow.h"
#include "ui/shell/ShellEditor.h"

namespace bt6::ui {
namespace shell {

/// For a host that docks the editor or decides its size.
class HostRoomTarget {
public:
    virtual ~HostRoomTarget() = default;

    /// A short, wide room switches to the compact layout; any other is ignored.
    virtual void setHostRoom(int width, int height, bool valid) = 0;
    virtual void setHostFrame(int width, int height, bool hostResizes) = 0;
};

} // namespace shell

namespace editor {

/// Decides the window's size, scales the shell to it and remembers what the user has dragged it to.
class WindowSizer final : public shell::HostRoomTarget {
public:
    WindowSizer(juce::AudioProcessorEditor& editorWindow, shell::ShellEditor& content)
        : window(editorWindow), shell(content)
    {}

    /// Also lets the host resize the window.
    void restoreWindowSize();

    /// Every tick: which display the window is on is known only once it shows.
    void fitToDisplayOnce();

    void windowResized();

    /// A host has given the editor a short, wide room, which shows the host's track name.
    bool hasHostRoom() const noexcept { return !hostRoom.isOrigin(); }

    void setHostRoom(int width, int height, bool valid) override;
    void setHostFrame(int width, int height, bool hostResizes) override;

private:
    void applyWidth(int width);
    void applySize(int width, int height);
    void fillRoom();
    void rememberUsersSize();

    juce::AudioProcessorEditor& window;
    shell::ShellEditor& shell;

    StageWindow::Saved sizeRequest;
    int appliedWidth = 0; ///< 0 once the user has resized
    bool applyingSize = false;
    bool fittedToDisplay = false;
    juce::Point<int> hostRoom; ///< the origin when there is none
    bool hostResizesWindow = false;
};

} // namespace editor
} // namespace bt6::ui
