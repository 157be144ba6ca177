/*
 * Keeps preferences in memory and saves them as one checksummed binary file. The constructor makes
 * the folder, tries the lock and then loads, in that order, because the fate of an undecodable
 * file depends on holding the lock. Flush encodes the values and replaces the file only when they
 * differ from the last saved copy. Without the lock, or when the old file can be neither read nor
 * moved aside, the session runs on but Flush writes nothing.
 */
#include "backends/desktop/FilePreferenceStore.h"

#include "backends/desktop/DurableReplace.h"
#include "backends/desktop/FileCalls.h"
#include "backends/desktop/HomeFolder.h"
#include "backends/desktop/MoveAside.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "TSRNPREF";
constexpr uint32_t kFormatVersion = 1;
// 8 + 4 + 4 = 16, so the payload starts at offset 16.
constexpr size_t kHeaderBytes = kMagic.size() + 4 + 4; // magic, version, payload length
constexpr size_t kChecksumBytes = 4;
// Far above any real profile; a bigger file is not one this store wrote, and reading it would only stall.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

// Tags of the value types in the file, fixed here so that the file does not depend on the variant's order.
constexpr uint8_t kTagInt = 1;
constexpr uint8_t kTagString = 2;
constexpr uint8_t kTagBool = 3;

constexpr const char* kNotKept = "preference changes of this session will not be kept";

// CRC-32 as in zlib and PNG: zlib's own, which the raster cache uses too.
uint32_t Crc32(std::string_view bytes) {
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Lowest byte first whatever the machine's own order: 0x0102 becomes 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

// Does no bounds check: the caller makes sure that four bytes exist from `at` on.
uint32_t GetU32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // higher bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

void PutBytes(std::string& out, std::string_view bytes) {
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads the payload front to back; every read checks that the bytes are there.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view bytes) : rest_(bytes) {}
    bool AtEnd() const { return rest_.empty(); }
    bool U8(uint8_t& v) {
        if (rest_.empty())
            return false;
        v = static_cast<unsigned char>(rest_.front());
        rest_.remove_prefix(1);
        return true;
    }
    bool U32(uint32_t& v) {
        if (rest_.size() < 4)
            return false;
        v = GetU32(rest_, 0);
        rest_.remove_prefix(4);
        return true;
    }
    // The result is a view into the payload, so it must be copied to outlive it. On failure the
    // length may already be consumed, so a false has to end the parse.
    bool Bytes(std::string_view& v) {
        uint32_t size = 0;
        if (!U32(size) || rest_.size() < size)
            return false;
        v = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return true;
    }

private:
    std::string_view rest_;
};

std::optional<platform::PreferenceValue> ReadValue(PayloadReader& in, uint8_t tag) {
    switch (tag) {
    case kTagInt: {
        uint32_t v = 0;
        if (!in.U32(v))
            return std::nullopt;
        // Undoes the encoder's cast: -1 is stored as 0xFFFFFFFF and comes back as -1.
        return static_cast<int32_t>(v);
    }
    case kTagString: {
        std::string_view v;
        if (!in.Bytes(v))
            return std::nullopt;
        return std::string(v);
    }
    case kTagBool: {
        uint8_t v = 0;
        // A bool byte other than 0 or 1 is refused, so each value has a single encoding.
        if (!in.U8(v) || v > 1)
            return std::nullopt;
        return v == 1;
    }
    // An unknown tag gives no hint of its value's length, so nothing after it could be found
    // either.
    default:
        return std::nullopt;
    }
}

// Keys come in strictly increasing order, as the encoder writes them, so that one content has one form.
std::optional<platform::PreferenceEntries> ReadPayload(std::string_view payload) {
    PayloadReader in(payload);
    uint32_t count = 0;
    if (!in.U32(count))
        return std::nullopt;
    platform::PreferenceEntries entries;
    std::string_view previous;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t tag = 0;
        std::string_view key;
        // Equal keys fail too, which rules out duplicates. The test on i lets an empty first key
        // through, since it would compare equal to the still empty `previous`.
        if (!in.U8(tag) || !in.Bytes(key) || (i > 0 && key <= previous))
            return std::nullopt;
        std::optional<platform::PreferenceValue> value = ReadValue(in, tag);
        if (!value)
            return std::nullopt;
        // Keys arrive ascending, so the end is the right hint and no search is needed.
        entries.emplace_hint(entries.end(), std::string(key), std::move(*value));
        previous = key;
    }
    if (!in.AtEnd())
        return std::nullopt;
    return entries;
}

// Reads at most one byte past kMaxFileBytes, enough to see that a file is too large. Returns 0 or errno.
int ReadFile(const fs::path& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::vector<char> buffer(size_t{64} << 10);
    int err = 0;
    // At exactly kMaxFileBytes the loop reads once more, so a larger file ends up over the limit
    // and DecodePreferenceFile turns it down.
    while (out.size() <= kMaxFileBytes) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return err;
}

} // namespace

fs::path DefaultDataFolder() {
    return XdgFolder("XDG_DATA_HOME", fs::path(".local") / "share");
}

// Lays out header, entry count, then tag, key and value per entry, and last the checksum. One
// entry "a" = true has a payload of 4 + 1 + (4 + 1) + 1 = 11 bytes and a file of 16 + 11 + 4 = 31.
// The entries must iterate in ascending key order, or ReadPayload refuses the result.
std::string EncodePreferenceFile(const platform::PreferenceEntries& entries) {
    struct ValueWriter {
        std::string& out;
        void operator()(int32_t v) const { PutU32(out, static_cast<uint32_t>(v)); }
        void operator()(const std::string& v) const { PutBytes(out, v); }
        void operator()(bool v) const { out.push_back(v ? '\1' : '\0'); }
    };
    struct TagOf {
        uint8_t operator()(int32_t) const { return kTagInt; }
        uint8_t operator()(const std::string&) const { return kTagString; }
        uint8_t operator()(bool) const { return kTagBool; }
    };
    std::string out(kMagic);
    PutU32(out, kFormatVersion);
    PutU32(out, 0); // payload length, filled in below
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        out.push_back(static_cast<char>(std::visit(TagOf{}, value)));
        PutBytes(out, key);
        std::visit(ValueWriter{out}, value);
    }
    std::string length;
    PutU32(length, static_cast<uint32_t>(out.size() - kHeaderBytes));
    // Overwrites the placeholder in bytes 12 to 15. This has to precede the checksum, which covers
    // the header as well.
    out.replace(kHeaderBytes - 4, 4, length);
    // The checksum is computed before PutU32 appends to `out`, so it does not cover itself.
    PutU32(out, Crc32(out));
    return out;
}

DecodedPreferenceFile DecodePreferenceFile(std::string_view bytes) {
    if (bytes.empty())
        return {std::nullopt, "empty file"};
    if (bytes.size() > kMaxFileBytes)
        return {std::nullopt, "file too large"};
    // Compares only as much of the magic as the file has, so one cut off after "TSRN" is reported
    // as truncated rather than as a foreign file.
    if (bytes.substr(0, kMagic.size()) != kMagic.substr(0, std::min(bytes.size(), kMagic.size())))
        return {std::nullopt, "not a preference file"};
    if (bytes.size() < kHeaderBytes + kChecksumBytes)
        return {std::nullopt, "truncated"};
    // Checked before the length and checksum, whose places are only known for this version.
    if (GetU32(bytes, kMagic.size()) != kFormatVersion)
        return {std::nullopt, "unknown format version"};
    // Summed in 64 bits, so a damaged length near the 32-bit maximum cannot wrap round to a small,
    // plausible size.
    const uint64_t expected = uint64_t{kHeaderBytes} + GetU32(bytes, kMagic.size() + 4) + kChecksumBytes;
    if (bytes.size() < expected)
        return {std::nullopt, "truncated"};
    if (bytes.size() > expected)
        return {std::nullopt, "unexpected bytes after the end"};
    const size_t checked = bytes.size() - kChecksumBytes;
    // Comes before parsing, so ReadPayload only sees bytes that match their checksum.
    if (Crc32(bytes.substr(0, checked)) != GetU32(bytes, checked))
        return {std::nullopt, "checksum mismatch"};
    std::optional<platform::PreferenceEntries> entries =
        ReadPayload(bytes.substr(kHeaderBytes, checked - kHeaderBytes));
    if (!entries)
        return {std::nullopt, "malformed entries"};
    return {std::move(entries), {}};
}

FilePreferenceStore::FilePreferenceStore(fs::path folder, Log log)
    : folder_(std::move(folder)), file_(folder_ / "preferences.dat"), log_(std::move(log)) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        Report("preferences: could not create " + folder_.string() + ": " + ec.message() + "; " + kNotKept);
        return;
    }
    // Loading goes ahead without the lock too: the session then reads the saved preferences but
    // does not write them.
    keepsChanges_ = TakeLock();
    Load();
}

bool FilePreferenceStore::TakeLock() {
    // The lock sits on a file of its own because each save renames a new file over
    // preferences.dat, and an flock there would stay with the replaced one. DontWait keeps a
    // second game from hanging at start-up.
    lock_.emplace(folder_ / "preferences.lock", FileLock::Mode::DontWait);
    if (lock_->Held())
        return true;
    // The problem text lives in the lock object, so it is reported before the reset destroys it.
    Report("preferences: " + lock_->Problem() + "; " + kNotKept);
    lock_.reset();
    return false;
}

void FilePreferenceStore::Load() {
    std::string bytes;
    // No file yet is not an error: both copies stay empty, and Flush writes nothing until a value
    // is set.
    if (int err = ReadFile(file_, bytes); err == ENOENT) {
        return;
    } else if (err != 0) {
        // Writing now could replace a good file that is only unreadable for the moment.
        Report("preferences: could not read " + file_.string() + ": " + ErrorText(err) +
               "; it is left as it is and " + kNotKept);
        keepsChanges_ = false;
        return;
    }
    DecodedPreferenceFile decoded = DecodePreferenceFile(bytes);
    if (decoded.entries) {
        // Both copies start equal, so a Flush without changes leaves the file alone.
        values_ = *decoded.entries;
        saved_ = std::move(*decoded.entries);
        return;
    }
    if (keepsChanges_) {
        MoveAside(decoded.problem);
        return;
    }
    // The file belongs to whoever holds the lock; moving it could race with that game's own save.
    Report("preferences: " + file_.string() + " could not be read (" + std::string(decoded.problem) +
           "); it is left in place and this session starts with empty preferences");
}

void FilePreferenceStore::MoveAside(std::string_view problem) {
    const std::string unreadable =
        "preferences: " + file_.string() + " could not be read (" + std::string(problem) + ")";
    // The qualifier is needed: inside the class, the plain name would find this member instead of
    // the free function.
    const MoveAsideResult moved = desktop::MoveAside(file_);
    if (!moved.movedTo) {
        Report(unreadable + " and " + moved.problem + "; " + kNotKept);
        // The undecodable file is still in place, and a later save would overwrite it.
        keepsChanges_ = false;
        return;
    }
    Report(unreadable + "; moved it to " + moved.movedTo->string() + " and started with empty preferences");
}

// Compares contents, so a value changed and then changed back costs no write.
void FilePreferenceStore::Flush() {
    if (!keepsChanges_ || values_ == saved_)
        return;
    std::string bytes = EncodePreferenceFile(values_);
    // DecodePreferenceFile would refuse such a file at the next start. saved_ stays as it was, so
    // each later Flush tries again until the values fit.
    if (bytes.size() > kMaxFileBytes) {
        Report("preferences: not saved, " + std::to_string(bytes.size()) + " bytes is over the limit of " +
               std::to_string(kMaxFileBytes) + "; " + file_.string() + " keeps its previous content");
        return;
    }
    // saved_ advances only once the file is replaced, so a failed write is retried by the next
    // Flush. A replacement whose folder sync failed counts as saved and is not repeated.
    if (Write(bytes))
        saved_ = values_;
}

bool FilePreferenceStore::Write(const std::string& bytes) {
    const ReplaceResult result = ReplaceFileDurably(file_, bytes);
    if (!result.replaced)
        Report("preferences: " + result.problem + "; " + file_.string() + " keeps its previous content");
    else if (!result.problem.empty())
        Report("preferences: saved " + file_.string() + " but " + result.problem +
               "; the save may not survive a power loss");
    return result.replaced;
}

void FilePreferenceStore::Report(const std::string& line) const {
    if (log_)
        log_(line);
}

} // namespace desktop
