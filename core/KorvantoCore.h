// KorvantoCore: reference-counted base classes of result objects and the
// message texts of error codes.
//
// Ownership: objects derived from KVObjectBase start with a count of 0;
// retain() adds one reference, release() drops one and deletes the object
// when no reference is left. KVRef<T> holds one reference for its lifetime.
// QX_GetErrorString returns static text that is never freed.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#define KV_CORE_API __attribute__((visibility("default")))

namespace korvanto {

class KV_CORE_API KVObjectBase {
public:
    KVObjectBase() = default;
    KVObjectBase(const KVObjectBase&) : refCount_(0) {}
    KVObjectBase& operator=(const KVObjectBase&) { return *this; }
    virtual ~KVObjectBase();

    // Returns the count after the change.
    int retain();
    // Deletes the object when the count drops to 0 or below; returns the count.
    int release();
    int referenceCount() const { return refCount_.load(std::memory_order_acquire); }

private:
    std::atomic<int> refCount_{0};
};

// Intrusive reference: one retain() for as long as it holds the object.
template <class T>
class KVRef {
public:
    KVRef() = default;
    KVRef(T* p) : ptr_(p) { if (ptr_) ptr_->retain(); }  // NOLINT: implicit by design
    KVRef(const KVRef& o) : ptr_(o.ptr_) { if (ptr_) ptr_->retain(); }
    KVRef(KVRef&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    ~KVRef() { reset(); }
    KVRef& operator=(KVRef o) noexcept { std::swap(ptr_, o.ptr_); return *this; }
    void reset() { T* p = ptr_; ptr_ = nullptr; if (p) p->release(); }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const KVRef& o) const { return ptr_ == o.ptr_; }

private:
    T* ptr_ = nullptr;
};

namespace basic_structures {

// The core's abstract item interface: eight virtual slots. Hosts call them
// by their place in the table, the destructor first.
class KV_CORE_API CCapturedResultItem {
protected:
    virtual ~CCapturedResultItem();

public:
    CCapturedResultItem() = default;
    CCapturedResultItem(const CCapturedResultItem&) = default;
    CCapturedResultItem& operator=(const CCapturedResultItem&) = default;

    virtual int GetType() const = 0;
    virtual const CCapturedResultItem* GetReferencedItem() const = 0;
    virtual const char* GetOriginName() const = 0;
    virtual const char* GetTaskName() const = 0;
    virtual CCapturedResultItem* Retain() = 0;
    virtual void Release() = 0;
    virtual CCapturedResultItem* Clone() const = 0;
};

// Reference-counted record behind one result item.
class KV_CORE_API KTRItemBase : public KVObjectBase {
public:
    KTRItemBase();
    KTRItemBase(const KTRItemBase& other);
    ~KTRItemBase() override;

    virtual int GetItemType() const = 0;

    const KTRItemBase* GetReferencedItemBase() const { return referencedItem_; }
    void SetReferencedItemBase(KTRItemBase* item) { referencedItem_ = item; }
    const char* GetOriginNameText() const { return originName_.c_str(); }
    const char* GetTaskNameText() const { return taskName_.c_str(); }
    void SetOriginName(const std::string& s) { originName_ = s; }
    void SetTaskName(const std::string& s) { taskName_ = s; }
    CCapturedResultItem* GetCapturedItem() const { return backPointer_; }
    void SetCapturedItem(CCapturedResultItem* item) { backPointer_ = item; }

protected:
    CCapturedResultItem* RetainCache();
    void ReleaseCache();

private:
    KTRItemBase* referencedItem_ = nullptr;
    std::string originName_;
    std::string taskName_;
    CCapturedResultItem* backPointer_ = nullptr;
};

// Reference-counted list of result items with a source id, an error text,
// a source tag and an error code.
class KV_CORE_API ResultImpBase : public KVObjectBase {
public:
    explicit ResultImpBase(const ResultImpBase* source);
    ~ResultImpBase() override;

    void AddResultItem(KVRef<KTRItemBase> item);
    // -10002 for a null item, else 0 with the list holding its own reference.
    int AddResultItemExternal(KTRItemBase* item);
    const std::vector<KVRef<KTRItemBase>>& GetResultItems() const { return items_; }
    // 0 when an item whose captured item is the given one was removed, else -1.
    int RemoveResultItem(const CCapturedResultItem* item);
    bool HasResultItem(const CCapturedResultItem* item) const;

    const char* GetSourceIdText() const { return sourceId_.c_str(); }
    const char* GetErrorText() const { return errorString_.c_str(); }
    void* GetSourceTagValue() const { return sourceTag_; }
    int GetErrorCodeValue() const { return errorCode_; }
    void SetSourceId(const std::string& s) { sourceId_ = s; }
    void SetError(int code, const std::string& text) { errorCode_ = code; errorString_ = text; }
    void SetSourceTag(void* tag) { sourceTag_ = tag; }

    void* GetCProductResultPtr() const { return productResult_; }
    void SetCProductResultPtr(void* p) { productResult_ = p; }

protected:
    void RetainCache();
    void ReleaseCache();

private:
    std::vector<KVRef<KTRItemBase>> items_;
    std::string sourceId_;
    std::string errorString_;
    void* sourceTag_ = nullptr;
    int errorCode_ = 0;
    void* productResult_ = nullptr;
};

}  // namespace basic_structures
}  // namespace korvanto

extern "C" KV_CORE_API const char* QX_GetErrorString(int code);
