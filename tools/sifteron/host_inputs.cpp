#include "tools/sifteron/host_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace sifteron {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The library takes lengths as int.
constexpr size_t kMaxInputSize = static_cast<size_t>(INT_MAX);

bool ReadAll(int fd, std::string& bytes, std::string& reason) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return false;
        }
        if (bytes.size() + static_cast<size_t>(n) > kMaxInputSize) {
            reason = "larger than 2 GiB";
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool ReadFile(const std::string& path, std::string& bytes, std::string& reason) {
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || fstat(file.get(), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    return ReadAll(file.get(), bytes, reason);
}

}  // namespace

bool ReadInput(const Input& input, std::string& bytes, std::string& reason) {
    bytes.clear();
    switch (input.kind) {
    case InputKind::kText:
        bytes = input.source;
        return true;
    case InputKind::kStandardInput:
        return ReadAll(STDIN_FILENO, bytes, reason);
    case InputKind::kFile:
        break;
    }
    return ReadFile(input.source, bytes, reason);
}

}  // namespace sifteron
