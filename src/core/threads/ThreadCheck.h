#pragma once

#include <atomic>

/// Debug-build checks of the thread rules that headers state, for the places where one is easy to break. Each macro
/// compiles to nothing with NDEBUG; the functions and types behind them are always there, so that tests can use them
/// in any build. A broken rule prints the rule and where it was broken, then aborts.
namespace bt6::core {

/// Any thread. True on the thread of JUCE's message manager, and on every thread while there is none.
bool isMessageThread() noexcept;

/// Any thread. True while this thread is inside an `AudioBlockScope`.
bool isInAudioBlock() noexcept;

/// Marks the calling thread as the audio thread for as long as it lives; the processor opens one for each block.
class AudioBlockScope {
public:
    /// Audio thread.
    AudioBlockScope() noexcept;
    ~AudioBlockScope();
    AudioBlockScope(const AudioBlockScope&) = delete;
    AudioBlockScope& operator=(const AudioBlockScope&) = delete;
};

/// Counts the calls of an object's audio entry point that are under way, so that a second thread that calls it
/// without holding the audio thread out is caught.
class AudioEntryMark {
public:
    /// Audio thread. Open for the length of a call of the entry point.
    class Scope {
    public:
        explicit Scope(AudioEntryMark& entered) noexcept;
        ~Scope() { mark.calls.fetch_sub(1, std::memory_order_release); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AudioEntryMark& mark;
    };

    /// Any thread. True while a call is under way.
    bool isBusy() const noexcept { return calls.load(std::memory_order_acquire) != 0; }

private:
    std::atomic<int> calls{0};
};

/// Any thread. Prints the broken rule with its place and aborts.
[[noreturn]] void threadRuleBroken(const char* rule, const char* file, int line) noexcept;

} // namespace bt6::core

#ifdef NDEBUG
#define BT6_ASSERT_MESSAGE_THREAD() static_cast<void>(0)
#define BT6_ASSERT_NOT_AUDIO_THREAD() static_cast<void>(0)
#define BT6_AUDIO_BLOCK() static_cast<void>(0)
#define BT6_AUDIO_ENTRY(mark) static_cast<void>(0)
#else
#define BT6_THREAD_RULE(holds, rule) \
    ((holds) ? static_cast<void>(0) : ::bt6::core::threadRuleBroken(rule, __FILE__, __LINE__))
/// The message thread, outside any audio block.
#define BT6_ASSERT_MESSAGE_THREAD() \
    BT6_THREAD_RULE(::bt6::core::isMessageThread() && !::bt6::core::isInAudioBlock(), "Message thread.")
/// Any thread that is not inside an audio block.
#define BT6_ASSERT_NOT_AUDIO_THREAD() BT6_THREAD_RULE(!::bt6::core::isInAudioBlock(), "Not the audio thread.")
/// Marks the rest of the enclosing block as the audio thread's.
#define BT6_AUDIO_BLOCK() const ::bt6::core::AudioBlockScope bt6AudioBlockScope
/// The rest of the enclosing block is an audio entry point of the object that owns `mark`, which no other thread may
/// be in at the same time.
#define BT6_AUDIO_ENTRY(mark) const ::bt6::core::AudioEntryMark::Scope bt6AudioEntryScope{mark}
#endif
