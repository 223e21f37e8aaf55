// Per-item work on a few worker threads, with the results handed over in item order to the
// calling thread: decode and encode in parallel, write and report in order.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace visagist {

// The number of worker threads to use by default: the machine's cores (at least 1).
unsigned DefaultJobCount();

namespace detail {
// The scheduling behind RunOrdered, independent of the result type. Results live in `window`
// places; item i uses place i % window. produceInto and consumeFrom get (item, place); discard
// gets the place of a result that was produced but will not be consumed.
std::size_t RunOrderedCore(std::size_t count, unsigned jobs, std::size_t window,
                           const std::function<void(std::size_t, std::size_t)>& produceInto,
                           const std::function<bool(std::size_t, std::size_t)>& consumeFrom,
                           const std::function<void(std::size_t)>& discard);
} // namespace detail

// Runs produce(i) for i = 0 … count − 1 on `jobs` worker threads (0: DefaultJobCount(); 1: no
// thread, everything on the calling thread), never starting an item more than `window` items
// ahead of the one being consumed, so at most `window` results exist at once. Each result goes to
// consume(i, std::move(result)) on the calling thread, in item order. consume returns false to
// stop: no further item starts, items already running finish and their results are destroyed
// unconsumed. Returns the number of items consumed.
// An exception from produce (on a worker) or from consume stops the run the same way; it is
// rethrown on the calling thread once every worker has ended. No exception leaves a worker.
template <typename T, typename Produce, typename Consume>
std::size_t RunOrdered(std::size_t count, unsigned jobs, std::size_t window, Produce&& produce,
                       Consume&& consume) {
    if (window == 0) window = 1;
    std::vector<std::optional<T>> places(window);
    return detail::RunOrderedCore(
        count, jobs, window,
        [&](std::size_t item, std::size_t place) { places[place].emplace(produce(item)); },
        [&](std::size_t item, std::size_t place) {
            T result = std::move(*places[place]);
            places[place].reset();
            return bool(consume(item, std::move(result)));
        },
        [&](std::size_t place) { places[place].reset(); });
}

} // namespace visagist
