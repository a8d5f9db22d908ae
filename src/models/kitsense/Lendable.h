#pragma once

#include <atomic>
#include <thread>
#include <utility>

namespace bt6::kitsense {

/// A pointer that real-time threads borrow without a lock, and that its owner can take back.
template <class T>
class Lendable {
public:
    /// Keeps the object in place while it lives. Empty when nothing was on offer.
    class Loan {
    public:
        Loan() = default;
        Loan(Loan&& other) noexcept { *this = std::move(other); }
        Loan& operator=(Loan&& other) noexcept
        {
            std::swap(object, other.object);
            std::swap(borrowers, other.borrowers);
            return *this;
        }
        ~Loan()
        {
            if (borrowers != nullptr)
                --*borrowers;
        }

        T* get() const noexcept { return object; }
        T* operator->() const noexcept { return object; }
        explicit operator bool() const noexcept { return object != nullptr; }

    private:
        friend class Lendable;
        T* object = nullptr;
        std::atomic<int>* borrowers = nullptr;
    };

    /// Any thread.
    Loan borrow() const noexcept
    {
        ++borrowers;
        Loan loan;
        loan.object = offered.load();
        if (loan.object != nullptr)
            loan.borrowers = &borrowers;
        else
            --borrowers;
        return loan;
    }

    void offer(T* object) noexcept { offered = object; }

    /// Not the audio thread. Returns once every loan has ended.
    void withdraw() noexcept
    {
        offered = nullptr;
        while (borrowers != 0)
            std::this_thread::yield();
    }

private:
    std::atomic<T*> offered{nullptr};
    mutable std::atomic<int> borrowers{0};
};

} // namespace bt6::kitsense
