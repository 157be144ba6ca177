/*
 * Writes the bytes to a uniquely named sibling, syncs and closes it, then renames it over the
 * target and syncs the folder. The sync must come before the rename, or a power loss could leave
 * the new name on unwritten data.
 */
#include "backends/desktop/DurableReplace.h"

#include "backends/desktop/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace desktop {

ReplaceResult ReplaceFileDurably(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string temp = file.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return {false, "could not create a temporary file beside " + file.string() + ": " + ErrorText(errno)};
    bool written = WriteAll(fd, bytes) && SyncFd(fd);
    // Taken before close and unlink, which may overwrite errno.
    int err = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return {false, "could not write " + temp + ": " + ErrorText(err)};
    }
    // The one atomic step: before it the old file is whole, after it the new one is.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return {false, "could not rename " + temp + " to " + file.string() + ": " + ErrorText(err)};
    }
    // The rename has already happened, so a failed folder sync still reports the file as replaced.
    if (const int syncErr = SyncFolder(folder); syncErr != 0)
        return {true, "could not sync " + folder.string() + ": " + ErrorText(syncErr)};
    return {true, {}};
}

} // namespace desktop
