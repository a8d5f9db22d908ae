#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bt6::ui::community {

/// What the share sheet and its cards call. The share service fills it; a caller skips an empty member.
/// Message thread.
struct ShareSheetHooks {
    std::function<void()> send;
    /// Closes the card shown on a later message.
    std::function<void()> dismiss;
    std::function<void(const std::string& handle)> saveHandle;
    /// Auditions the articulation's hit; no lane changes.
    std::function<void(unsigned articulation)> previewArticulation;
    std::function<void()> tryAgain;
    std::function<void()> signIn;
    std::function<void(const std::string& qubId)> viewQub;
    std::function<void()> shareWithoutStoreSamples;
    std::function<void()> openInEditor;
    std::function<void()> loadAndEdit;
    /// Empty when no support address is set.
    std::function<void()> contactSupport;
    std::function<std::uint64_t()> nowMs;
    std::function<void()> viewMyShares;
};

} // namespace bt6::ui::community
