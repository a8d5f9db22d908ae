#pragma once

/// The requests to end that the system sends a program (an interrupt from the terminal, a termination, a hang-up at
/// logout), turned into something its message loop can read, so that it can put its work in order before it ends.
namespace bt6::platform {

/// From now on the first SIGINT, SIGTERM or SIGHUP no longer ends the process: it writes its number, one byte, to the
/// descriptor that this returns, which is ready to read from then on. A second one ends the process at once, as if
/// nothing had been installed, for a program that no longer answers. Any thread; once per process, later calls return
/// the same descriptor. -1 when the system gave none.
int watchQuitSignals() noexcept;

/// Any thread. Reads what is waiting on that descriptor without blocking: the number of the last signal, or 0.
int takeQuitSignal(int descriptor) noexcept;

} // namespace bt6::platform
