#pragma once

/// What a plug-in wrapper has to know of a restore that waits for the message thread.
namespace bt6::core::offthreadrestore {

/// Audio thread. While rendering is held, the wrapper gives out silence instead of calling the processor.
class RenderGate {
public:
    virtual ~RenderGate() = default;

    virtual bool isRenderHeld() const noexcept = 0;
    /// Returns how many had been counted before.
    virtual int countHeldBlock() noexcept = 0;
};

/// The restore that this thread last asked for was put off, so the parameters do not have their values yet.
inline thread_local bool restoreWasDeferred = false;

/// Above 0 while this thread tells the listeners of restored values, which are no request to change the host's.
inline thread_local int announceDepth = 0;

} // namespace bt6::core::offthreadrestore
