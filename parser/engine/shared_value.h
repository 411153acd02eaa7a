// A value that its copies share until one of them changes it: the field
// trees of every run copy the declared tree and mostly only read it.
#pragma once

#include <memory>
#include <utility>

namespace korvanto {
namespace sft {

// Copies share the value, counting owners; KeepIn hands the ownership to a
// store that must outlive every copy that is read, and copies then share
// the value without counting owners, a count that threads copying one
// loaded specification's tree would all write to. A change makes a value of
// its own while the value is shared or kept. A move copies, so that the
// value moved from still reads what it shares.
template <typename T>
class SharedValue {
public:
    SharedValue() = default;
    explicit SharedValue(T value) : owner_(std::make_shared<T>(std::move(value))), read_(owner_.get()) {}
    SharedValue(const SharedValue&) = default;
    SharedValue& operator=(const SharedValue&) = default;

    // Read at every use: a plain pointer, never null, to what the owner or a
    // store keeps alive, or to the empty value.
    const T& Read() const { return *read_; }
    // Whether both read the very same value.
    bool SameAs(const SharedValue& other) const { return read_ == other.read_; }
    // The value to change: a copy of its own while it is shared or kept.
    T& Change() {
        if (owner_.use_count() != 1) {
            owner_ = std::make_shared<T>(*read_);
            read_ = owner_.get();
        }
        return *owner_;
    }
    // store: a list of shared pointers that this value's converts to.
    template <typename Store>
    void KeepIn(Store& store) {
        if (owner_) store.push_back(std::move(owner_));
    }

private:
    static const T& Empty() {
        static const T none{};
        return none;
    }

    std::shared_ptr<T> owner_;  // null for a value kept in a store, or the empty one
    const T* read_ = &Empty();
};

}  // namespace sft
}  // namespace korvanto
