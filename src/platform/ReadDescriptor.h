#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace bt6::fs {

/// A file open for reads that each name their own offset, so any number of threads may share it.
/// It keeps reading the same content after the file has been deleted or replaced.
class ReadDescriptor {
public:
    ReadDescriptor() = default;
    ReadDescriptor(ReadDescriptor&& other) noexcept : descriptor(std::exchange(other.descriptor, closed)) {}
    ReadDescriptor& operator=(ReadDescriptor other) noexcept
    {
        std::swap(descriptor, other.descriptor);
        return *this;
    }
    ~ReadDescriptor();

    explicit operator bool() const noexcept { return descriptor != closed; }

    /// In bytes; -1 on error.
    std::int64_t size() const noexcept;

    /// One read: the number of bytes, 0 at the end of the file, -1 on error.
    std::int64_t preadFd(std::span<std::uint8_t> buffer, std::uint64_t offset) const noexcept;

    /// Fills the whole buffer; false on error or when the file ends first.
    bool preadAll(std::span<std::uint8_t> buffer, std::uint64_t offset) const noexcept;

private:
    friend ReadDescriptor openReadDescriptor(const std::string& path) noexcept;

    static constexpr int closed = -1;
    int descriptor = closed;
};

/// A closed descriptor on failure, and for anything but a plain file.
ReadDescriptor openReadDescriptor(const std::string& path) noexcept;

} // namespace bt6::fs
