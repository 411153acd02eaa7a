#include "dedicated/aadhaar/gzip_inflate.h"

#include <zlib.h>

#include <climits>
#include <memory>
#include <new>

namespace korvanto {
namespace sftv {

namespace {

// 15 window bits plus 16: accept the gzip wrapper and nothing else.
constexpr int kGzipOnlyWindowBits = 31;

using InflateStreamGuard = std::unique_ptr<z_stream, int (*)(z_streamp)>;

}  // namespace

bool InflateGzip(const std::string& compressed, std::string& inflated) {
    if (compressed.size() > UINT_MAX) return false;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kMaxInflatedSize]);
    if (!buffer) return false;

    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) return false;
    const InflateStreamGuard guard(&stream, inflateEnd);

    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = buffer.get();
    stream.avail_out = static_cast<uInt>(kMaxInflatedSize);
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) return false;

    inflated.assign(reinterpret_cast<const char*>(buffer.get()), kMaxInflatedSize - stream.avail_out);
    return true;
}

}  // namespace sftv
}  // namespace korvanto
