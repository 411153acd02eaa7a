// A list that its copies share: the field trees of every run copy the
// declared lists and only read them.
#pragma once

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
    SharedList(std::initializer_list<T> items)
        : owner_(std::make_shared<std::vector<T>>(items)), read_(owner_.get()) {}
    SharedList(const SharedList&) = default;
    SharedList& operator=(const SharedList&) = default;
    // The list moved from is left empty, as one that owns its items would be.
    SharedList(SharedList&& other) noexcept
        : owner_(std::move(other.owner_)), read_(std::exchange(other.read_, nullptr)) {}
    SharedList& operator=(SharedList&& other) noexcept {
        owner_ = std::move(other.owner_);
        read_ = std::exchange(other.read_, nullptr);
        return *this;
    }

    const T* begin() const { return read_ ? read_->data() : nullptr; }
    const T* end() const { return read_ ? read_->data() + read_->size() : nullptr; }
    size_t size() const { return read_ ? read_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](size_t index) const { return (*read_)[index]; }
    void push_back(T item) { Own().push_back(std::move(item)); }

    // Hands the list's ownership to store, which must outlive every copy
    // of this list that is read: copies then share it without counting
    // owners, a count that threads copying one loaded specification's tree
    // would all write to.
    void KeepIn(Store& store) {
        if (owner_) store.push_back(std::move(owner_));
    }

private:
    // The list to change: a copy of its own while it is shared or kept.
    std::vector<T>& Own() {
        if (owner_.use_count() != 1) {
            owner_ = read_ ? std::make_shared<std::vector<T>>(*read_) : std::make_shared<std::vector<T>>();
            read_ = owner_.get();
        }
        return *owner_;
    }

    std::shared_ptr<std::vector<T>> owner_;  // null for a list kept in a store
    const std::vector<T>* read_ = nullptr;   // what owner_ or a store keeps
};

}  // namespace sft
}  // namespace korvanto
