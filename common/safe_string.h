// A holder of one byte string that crosses the library boundary as an object.
#pragma once

#include "include/sifteron_export.h"

#include <string>

namespace korvanto {

class SFT_API KVSafeString {
public:
    KVSafeString();
    KVSafeString(const KVSafeString& other);
    KVSafeString(KVSafeString&& other) noexcept;
    ~KVSafeString();
    KVSafeString& operator=(const KVSafeString& other);
    KVSafeString& operator=(KVSafeString&& other) noexcept;

    void SetString(const std::string& s);
    const std::string& GetString();

private:
    std::string value_;
};

}  // namespace korvanto
