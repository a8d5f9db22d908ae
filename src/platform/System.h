#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// The process, its threads and its memory, as the operating system has them.
namespace bt6::platform {

std::uint32_t processId() noexcept;

/// False only when the system says that there is no such process.
bool mayBeRunning(std::int64_t processId) noexcept;

/// Fills up to 256 bytes from the system's secure random source.
bool secureRandomBytes(std::span<std::uint8_t> bytes) noexcept;

/// Names the calling thread for debuggers and profilers; the system keeps 15 characters.
void setCurrentThreadName(const std::string& name);

/// Address space without access rights and without memory behind it; null on failure.
void* reserveAddressSpace(std::size_t bytes) noexcept;

/// Makes the start of a reservation readable and writable. It reads as zero until written.
bool commitAddressSpace(void* reservation, std::size_t bytes) noexcept;

/// Hands the pages of the start of a reservation back to the system and makes them inaccessible again; the address
/// range stays reserved and may be committed anew.
void decommitAddressSpace(void* reservation, std::size_t bytes) noexcept;

void releaseAddressSpace(void* reservation, std::size_t bytes) noexcept;

/// Hands the pages of freed heap memory back to the system, whichever thread freed them. The heap keeps freed memory
/// for reuse, and memory freed on threads that have ended is seldom reused. Takes the heap's locks in turn: not on the
/// audio thread.
void returnFreedMemory() noexcept;

} // namespace bt6::platform
