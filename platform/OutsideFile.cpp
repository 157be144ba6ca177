#include "platform/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {
OutsideFile Refused(const std::filesystem::path& file, const std::string& reason) {
    return {OutsideFile::Outcome::Refused, {}, file.string() + ": " + reason};
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};
} // namespace

std::string SizeInWords(std::size_t bytes) {
    constexpr std::size_t kKilo = 1024, kMega = kKilo * kKilo;
    if (bytes >= kMega && bytes % kMega == 0)
        return std::to_string(bytes / kMega) + " MB";
    if (bytes >= kKilo && bytes % kKilo == 0)
        return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

OutsideFile ReadOutsideFile(const std::filesystem::path& file, std::size_t maxBytes) {
    // Non-blocking, so that opening a pipe nobody writes to returns at once; the type is checked on
    // what was opened, not on the name, which could be swapped in between.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        // ENOTDIR: a file stands where a folder of the path should be, so there is no such file either.
        if (errno == ENOENT || errno == ENOTDIR)
            return {OutsideFile::Outcome::Missing, {}, file.string() + ": no such file"};
        return Refused(file, std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return Refused(file, std::string("cannot be read (") + std::strerror(errno) + ")");
    if (S_ISDIR(info.st_mode))
        return Refused(file, "is a folder, not a file");
    if (!S_ISREG(info.st_mode))
        return Refused(file, "is not a regular file");
    const std::string tooLarge = "is larger than " + SizeInWords(maxBytes);
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return Refused(file, tooLarge);

    OutsideFile result{OutsideFile::Outcome::Read, {}, {}};
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::vector<char> buffer(std::size_t{64} << 10);
    // The size can change while it is read: stop one byte past the limit.
    while (result.bytes.size() <= maxBytes) {
        ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Refused(file, std::string("cannot be read (") + std::strerror(errno) + ")");
        if (n == 0)
            break;
        result.bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    if (result.bytes.size() > maxBytes)
        return Refused(file, tooLarge);
    return result;
}

} // namespace platform
