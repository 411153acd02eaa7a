// The maker's lock object: a re-entrant critical section.
#pragma once

#include "include/sifteron_export.h"
#include "platform/windows_compat.h"

namespace korvanto {

class SFT_API SyncObject {
public:
    SyncObject();
    ~SyncObject();
    // A copy gets a lock of its own: two objects never share one section.
    SyncObject(const SyncObject&);
    SyncObject& operator=(const SyncObject&);

    void lock() const;
    void unlock() const;

private:
    mutable CRITICAL_SECTION section_;
};

}  // namespace korvanto
