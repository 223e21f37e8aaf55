/*
 * Runs numbered items on worker threads and hands their results to the calling thread in order.
 * Workers claim items from nextToStart and fill places in a ring of window slots; the caller waits
 * for the place of the next item, consumes it and moves nextToConsume on, which frees the place.
 * One mutex guards the counters, the ready flags, stop and the first failure. Every way out of the
 * consuming loop goes through stopAndJoin.
 */
#include "common/ParallelPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace visagist {

unsigned DefaultJobCount() {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace detail {

std::size_t RunOrderedCore(std::size_t count, unsigned jobs, std::size_t window,
                           const std::function<void(std::size_t, std::size_t)>& produceInto,
                           const std::function<bool(std::size_t, std::size_t)>& consumeFrom,
                           const std::function<void(std::size_t)>& discard) {
    if (count == 0) return 0;
    if (jobs == 0) jobs = DefaultJobCount();
    window = std::max<std::size_t>(window, 1);

    if (jobs == 1) {
        std::size_t consumed = 0;
        for (std::size_t item = 0; item < count; ++item) {
            produceInto(item, 0);
            ++consumed;
            // The item on which the consumer asks to stop still counts as consumed, as in the
            // threaded loop below.
            if (!consumeFrom(item, 0)) break;
        }
        return consumed;
    }

    // Threads beyond the window or the item count would find nothing to start.
    const std::size_t threads = std::min<std::size_t>({jobs, window, count});
    std::mutex mutex;
    std::condition_variable roomOrStop;  // workers wait for a free place
    std::condition_variable readyOrStop; // the consumer waits for the next result
    std::vector<char> ready(window, 0);
    std::size_t nextToStart = 0, nextToConsume = 0;
    bool stop = false;
    std::exception_ptr failure;

    auto work = [&] {
        for (;;) {
            std::size_t item;
            {
                std::unique_lock lock(mutex);
                roomOrStop.wait(lock, [&] {
                    // With window 4 and item 2 being consumed, items up to 5 may start; item 6
                    // would share place 2 with the result still in use.
                    return stop || nextToStart >= count || nextToStart < nextToConsume + window;
                });
                if (stop || nextToStart >= count) return;
                item = nextToStart++;
            }
            try {
                produceInto(item, item % window);
            } catch (...) {
                std::lock_guard lock(mutex);
                // Only the first exception is kept, as a single one can be rethrown.
                if (!failure) failure = std::current_exception();
                stop = true;
                roomOrStop.notify_all();
                readyOrStop.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            ready[item % window] = 1;
            readyOrStop.notify_all();
        }
    };

    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        workers.emplace_back(work);

    auto stopAndJoin = [&] {
        {
            // Set under the lock so that a worker between its check and its sleep cannot miss the
            // change.
            std::lock_guard lock(mutex);
            stop = true;
        }
        roomOrStop.notify_all();
        for (auto& worker : workers)
            worker.join();
        // Results produced but never consumed, including those of items still running when the
        // run stopped.
        for (std::size_t place = 0; place < window; ++place)
            if (ready[place]) discard(place);
    };

    std::size_t consumed = 0;
    try {
        while (consumed < count) {
            const std::size_t place = consumed % window;
            {
                std::unique_lock lock(mutex);
                readyOrStop.wait(lock, [&] { return stop || ready[place]; });
                // ready is tested rather than stop, so results already finished are still
                // delivered in order after a worker's failure, up to the first gap.
                if (!ready[place]) break; // a worker failed
            }
            // Runs without the lock, so workers carry on during a slow consumer. If it throws,
            // ready stays set and stopAndJoin discards the place.
            const bool keepGoing = consumeFrom(consumed, place);
            {
                std::lock_guard lock(mutex);
                // The flag must be cleared before a worker may refill the place, so both changes
                // happen under one lock.
                ready[place] = 0;
                ++consumed;
                nextToConsume = consumed;
            }
            roomOrStop.notify_all();
            if (!keepGoing) break;
        }
    } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
    }
    stopAndJoin();
    // Rethrown only after the join, because the workers use this function's locals by reference.
    if (failure) std::rethrow_exception(failure);
    return consumed;
}

} // namespace detail
} // namespace visagist
