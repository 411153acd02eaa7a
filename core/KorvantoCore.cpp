#include "KorvantoCore.h"

#include <algorithm>

namespace korvanto {

KVObjectBase::~KVObjectBase() = default;

int KVObjectBase::retain() {
    return refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

int KVObjectBase::release() {
    const int left = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // An object handed out without a reference (count 0) ends with its
    // first release, like one whose last reference goes.
    if (left <= 0) delete this;
    return left;
}

namespace basic_structures {

CCapturedResultItem::~CCapturedResultItem() = default;

KTRItemBase::KTRItemBase() = default;

KTRItemBase::KTRItemBase(const KTRItemBase& other)
    : KVObjectBase(),
      referencedItem_(other.referencedItem_),
      originName_(other.originName_),
      taskName_(other.taskName_),
      backPointer_(nullptr) {}

KTRItemBase::~KTRItemBase() = default;

CCapturedResultItem* KTRItemBase::RetainCache() {
    retain();
    return backPointer_;
}

void KTRItemBase::ReleaseCache() { release(); }

ResultImpBase::ResultImpBase(const ResultImpBase* source) {
    if (!source) return;
    sourceId_ = source->sourceId_;
    errorString_ = source->errorString_;
    sourceTag_ = source->sourceTag_;
    errorCode_ = source->errorCode_;
}

ResultImpBase::~ResultImpBase() = default;

void ResultImpBase::AddResultItem(KVRef<KTRItemBase> item) { items_.push_back(std::move(item)); }

int ResultImpBase::AddResultItemExternal(KTRItemBase* item) {
    if (!item) return -10002;
    items_.emplace_back(item);
    return 0;
}

int ResultImpBase::RemoveResultItem(const CCapturedResultItem* item) {
    auto it = std::find_if(items_.begin(), items_.end(), [item](const KVRef<KTRItemBase>& r) {
        return r && r->GetCapturedItem() == item;
    });
    if (it == items_.end()) return -1;
    items_.erase(it);
    return 0;
}

bool ResultImpBase::HasResultItem(const CCapturedResultItem* item) const {
    return std::any_of(items_.begin(), items_.end(), [item](const KVRef<KTRItemBase>& r) {
        return r && r->GetCapturedItem() == item;
    });
}

void ResultImpBase::RetainCache() { retain(); }

void ResultImpBase::ReleaseCache() { release(); }

}  // namespace basic_structures
}  // namespace korvanto

namespace {

struct ErrorText {
    int code;
    const char* text;
};

// One message per code the system returns.
constexpr ErrorText kErrorTexts[] = {
    {0, "Successful."},
    {-10002, "The handle is invalid."},
    {-10003, "Memory could not be allocated."},
    {-10004, "A parameter is invalid."},
    {-10005, "The file cannot be opened."},
    {-10006, "The file cannot be read."},
    {-10007, "The file path is invalid."},
    {-10008, "The file is too large."},
    {-10009, "The buffer is too small."},
    {-10010, "The data is invalid."},
    {-10011, "The operation is not supported."},
    {-10012, "The operation timed out."},
    {-10013, "The file cannot be written."},
    {-10014, "The index is out of range."},
    {-10015, "The value is out of range."},
    {-10016, "The format is not supported."},
    {-10017, "The object is not initialised."},
    {-10018, "The object is already initialised."},
    {-10019, "The item is not found."},
    {-10020, "The item already exists."},
    {-10021, "The text is empty."},
    {-10022, "The name is invalid."},
    {-10023, "The version is not supported."},
    {-10024, "The licence is invalid."},
    {-10025, "The licence has expired."},
    {-10026, "The operation was cancelled."},
    {-10027, "The resource is busy."},
    {-10028, "The resource is not available."},
    {-10029, "An internal error occurred."},
    {-10030, "The text is not valid JSON."},
    {-10031, "A JSON value has the wrong type."},
    {-10032, "A mandatory JSON key is missing."},
    {-10033, "A JSON value is invalid."},
    {-10034, "A mandatory JSON key is missing or has the wrong type."},
    {-10035, "The JSON value is out of range."},
    {-10036, "The task setting is not found."},
    {-90001, "The resource path does not exist."},
    {-90002, "The specification or its library failed to load."},
    {-90003, "The specification is not found."},
    {-90004, "The code text is empty."},
    {-90005, "Decrypt failed."},
};

}  // namespace

extern "C" const char* QX_GetErrorString(int code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return e.text;
    return "Unknown error.";
}
