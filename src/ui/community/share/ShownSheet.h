#pragma once

namespace bt6::ui::community {

struct ShareSession;

/// Which of the share service's sheets the share layer holds: one session's, the folder's, or neither. The layer
/// may since have closed it or shown another card; ask the layer what is on screen. Message thread.
class ShownSheet {
public:
    void showSession(ShareSession& shown) noexcept
    {
        current = &shown;
        folder = false;
    }
    void showFolder() noexcept
    {
        current = nullptr;
        folder = true;
    }
    /// Another card took the layer's place of a session's sheet.
    void forgetSession() noexcept { current = nullptr; }
    /// The layer closed what it showed.
    void clear() noexcept
    {
        current = nullptr;
        folder = false;
    }

    ShareSession* session() const noexcept { return current; }
    bool isFolder() const noexcept { return folder; }

private:
    ShareSession* current = nullptr;
    bool folder = false;
};

} // namespace bt6::ui::community
