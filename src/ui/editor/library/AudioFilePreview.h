#pragma once

#include <string>

namespace bt6::lib {
class PreviewPlayer;
}

namespace bt6::ui::editor {

/// Plays a plain audio file through the preview player, as its audio-cache entry; once decoded, the clip is played
/// from the player's memory. False when the file cannot be played. Message thread.
bool previewAudioFile(lib::PreviewPlayer&, const std::string& path);

} // namespace bt6::ui::editor
