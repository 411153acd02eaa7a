#include "common/sync_object.h"

namespace korvanto {

SyncObject::SyncObject() { InitializeCriticalSection(&section_); }

SyncObject::~SyncObject() { DeleteCriticalSection(&section_); }

SyncObject::SyncObject(const SyncObject&) { InitializeCriticalSection(&section_); }

SyncObject& SyncObject::operator=(const SyncObject&) { return *this; }

void SyncObject::lock() const { EnterCriticalSection(&section_); }

void SyncObject::unlock() const { LeaveCriticalSection(&section_); }

}  // namespace korvanto
