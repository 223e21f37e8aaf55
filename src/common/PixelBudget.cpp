/*
 * Limits how many pixels are held at once: Take blocks until enough are free, and the shared Hold
 * in the reservation gives them back when its last owner goes. The budget must outlive its
 * reservations, as each Hold keeps a plain pointer to it.
 */
#include "common/PixelBudget.h"

#include <algorithm>

namespace visagist {

struct PixelReservation::Hold {
    explicit Hold(PixelBudget* owner) : budget(owner) {}
    ~Hold() { budget->GiveBack(pixels); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    PixelBudget* budget;
    std::uint64_t pixels = 0;
};

PixelReservation PixelBudget::Take(std::uint64_t pixels) {
    PixelReservation reservation;
    // Such a request could never be met, so an empty reservation comes back instead of an endless
    // wait.
    if (pixels > total_) return reservation;
    // Made before the pixels are taken, so that running out of memory here cannot lose them.
    auto hold = std::make_shared<PixelReservation::Hold>(this);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // With 100 in total and 70 in use, a request for 40 waits until at least 10 more come
        // back.
        freed_.wait(lock, [&] { return total_ - inUse_ >= pixels; });
        inUse_ += pixels;
        mostInUse_ = std::max(mostInUse_, inUse_);
        hold->pixels = pixels;
    }
    reservation.hold_ = std::move(hold);
    return reservation;
}

void PixelBudget::GiveBack(std::uint64_t pixels) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        inUse_ -= pixels;
    }
    // Waiters want different amounts, so all are woken to check again; a single wake-up could go
    // to one that still does not fit.
    freed_.notify_all();
}

std::uint64_t PixelBudget::InUse() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return inUse_;
}

std::uint64_t PixelBudget::MostInUse() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return mostInUse_;
}

} // namespace visagist
