// Room for a number of items known when it is made or fitted again: in place
// up to N, on the heap beyond. Lists a hot path fills and drops on every call
// mostly hold a few items, and a heap block each would cost more than their
// work.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace korvanto {
namespace sft {

template <typename T, size_t N>
class RoomInPlace {
public:
    RoomInPlace() = default;
    explicit RoomInPlace(size_t count) { Fit(count); }
    // The room points into itself.
    RoomInPlace(const RoomInPlace&) = delete;
    RoomInPlace& operator=(const RoomInPlace&) = delete;

    T* data() { return first_; }
    const T* data() const { return first_; }

    // Room for count items from now on, for a list made anew: what the room
    // held may be gone. The heap block only grows.
    T* Fit(size_t count) {
        if (count <= N) return first_ = inPlace_.data();
        if (onHeap_.size() < count) onHeap_.resize(count);
        return first_ = onHeap_.data();
    }

private:
    std::array<T, N> inPlace_;
    std::vector<T> onHeap_;
    T* first_ = inPlace_.data();
};

}  // namespace sft
}  // namespace korvanto
