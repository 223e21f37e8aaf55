// A pixel budget shared by the threads that decode pictures at once: a decode takes a picture's
// pixels from it before it allocates them, and they go back when the picture is released, so
// that N workers hold at most the budget together rather than N times it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace visagist {

class PixelBudget;

// Pixels taken from a budget. Copies share them; the last copy to go (or to Release) gives them
// back.
class PixelReservation {
public:
    PixelReservation() = default;
    bool Held() const { return hold_ != nullptr; }
    void Release() { hold_.reset(); }

private:
    friend class PixelBudget;
    struct Hold;
    std::shared_ptr<Hold> hold_;
};

class PixelBudget {
public:
    explicit PixelBudget(std::uint64_t pixels) : total_(pixels) {}
    PixelBudget(const PixelBudget&) = delete;
    PixelBudget& operator=(const PixelBudget&) = delete;

    // Reservations must not outlive their budget.
    std::uint64_t Total() const { return total_; }
    // Takes the pixels, waiting while other holders keep too much of the budget. More than the
    // whole budget can never be had: refused at once with a reservation that is not held.
    PixelReservation Take(std::uint64_t pixels);

    std::uint64_t InUse() const;
    std::uint64_t MostInUse() const; // the most held at one moment since the budget was made

private:
    friend struct PixelReservation::Hold;
    void GiveBack(std::uint64_t pixels);

    const std::uint64_t total_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t inUse_ = 0, mostInUse_ = 0;
};

} // namespace visagist
