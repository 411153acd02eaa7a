#include "common/safe_string.h"

#include <utility>

namespace korvanto {

KVSafeString::KVSafeString() = default;

KVSafeString::KVSafeString(const KVSafeString& other) : value_(other.value_) {}

KVSafeString::KVSafeString(KVSafeString&& other) noexcept : value_(std::move(other.value_)) {
    other.value_.clear();
}

KVSafeString::~KVSafeString() = default;

KVSafeString& KVSafeString::operator=(const KVSafeString& other) {
    if (this != &other) value_ = other.value_;
    return *this;
}

KVSafeString& KVSafeString::operator=(KVSafeString&& other) noexcept {
    if (this != &other) {
        value_ = std::move(other.value_);
        other.value_.clear();
    }
    return *this;
}

void KVSafeString::SetString(const std::string& s) {
    if (&s != &value_) value_ = s;
}

const std::string& KVSafeString::GetString() { return value_; }

}  // namespace korvanto
