// A list that its copies share: the field trees of every run copy the
// declared lists and only read them.
#pragma once

#include "parser/engine/shared_value.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

// A list that its copies share until one of them is changed: a declared
// list copied into the field tree of every run is only read there.
template <typename T>
class SharedList {
public:
    // Where lists handed over by KeepIn live.
    using Store = std::vector<std::shared_ptr<const std::vector<T>>>;

    SharedList() = default;
    SharedList(std::initializer_list<T> items) : items_(std::vector<T>(items)) {}
    SharedList(const SharedList&) = default;
    SharedList& operator=(const SharedList&) = default;
    // The list moved from is left empty, as one that owns its items would be.
    SharedList(SharedList&& other) noexcept : items_(std::exchange(other.items_, {})) {}
    SharedList& operator=(SharedList&& other) noexcept {
        items_ = std::exchange(other.items_, {});
        return *this;
    }

    const T* begin() const { return items_.Read().data(); }
    const T* end() const { return items_.Read().data() + items_.Read().size(); }
    size_t size() const { return items_.Read().size(); }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t index) const { return items_.Read()[index]; }
    void push_back(T item) { items_.Change().push_back(std::move(item)); }

    template <typename Store>
    void KeepIn(Store& store) {
        items_.KeepIn(store);
    }

private:
    SharedValue<std::vector<T>> items_;
};

}  // namespace sft
}  // namespace korvanto
