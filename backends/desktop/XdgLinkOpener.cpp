/*
 * Checks a link's length, encoding and form, then starts the handler program with it and remembers
 * the process id. Open does not wait for the handler; ended ones are collected at the next Open,
 * Reap, WaitAll or destruction, and failures are logged then.
 */
#include "backends/desktop/XdgLinkOpener.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>

#include "backends/desktop/FileCalls.h"
#include "backends/desktop/Utf8.h"

extern char** environ;

namespace desktop {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

XdgLinkOpener::XdgLinkOpener(Log log, std::string returnScheme, std::string program)
    : log_(std::move(log)), returnScheme_(std::move(returnScheme)), program_(std::move(program)) {}

// Does not wait, so a handler still running outlives the opener. This may log, so whatever log_
// uses must still exist.
XdgLinkOpener::~XdgLinkOpener() {
    Collect(false);
}

// "App+1:x" gives "app+1"; "1app:" and ":x" give an empty string, since a scheme must start with a
// letter.
std::string XdgLinkOpener::SchemeOf(std::string_view prefix) {
    const size_t colon = prefix.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAsciiLetter(prefix[0]))
        return {};
    std::string scheme;
    for (char c : prefix.substr(0, colon)) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool XdgLinkOpener::IsOpenable(std::string_view url) const {
    size_t start = 0;
    if (StartsWithNoCase(url, "https://"))
        start = 8;
    else if (StartsWithNoCase(url, "http://"))
        start = 7;
    else if (!returnScheme_.empty() && StartsWithNoCase(url, returnScheme_ + ":"))
        start = returnScheme_.size() + 1;
    else
        return false;
    return url.size() > start && std::none_of(url.begin(), url.end(), [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return u <= 0x20 || u == 0x7f;
           });
}

void XdgLinkOpener::Open(const std::string& url) {
    Collect(false);
    if (url.size() > MaxLinkBytes) {
        log_("Links: refused a link longer than 8 KB; it is not opened");
        return;
    }
    if (!IsUtf8(url)) {
        log_("Links: refused a link that is not valid UTF-8; it is not opened");
        return;
    }
    if (!IsOpenable(url)) {
        log_(returnScheme_.empty()
                 ? std::string("Links: refused a link that is not an http or https address; it is not opened")
                 : "Links: refused a link that is not an http, https or " + returnScheme_ +
                       " address; it is not opened");
        return;
    }
    // argv needs writable strings, hence the local copies.
    std::string program = program_, argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno.
    const int err = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        log_("Links: could not start " + program_ + " to open a link: " + ErrorText(err));
        return;
    }
    running_.push_back(pid);
}

void XdgLinkOpener::Reap() {
    Collect(false);
}

void XdgLinkOpener::WaitAll() {
    Collect(true);
}

// Visits each running handler once and drops it from the list when it has ended, so its id is not
// waited for again.
void XdgLinkOpener::Collect(bool wait) {
    for (auto it = running_.begin(); it != running_.end();) {
        int status = 0;
        pid_t done;
        do
            done = ::waitpid(*it, &status, wait ? 0 : WNOHANG);
        while (done < 0 && errno == EINTR);
        // Zero comes only from WNOHANG and means the handler is still running.
        if (done == 0) {
            ++it;
            continue;
        }
        if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            log_("Links: the desktop could not open the link (" + program_ +
                 (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                    : std::string(" was stopped by a signal")) +
                 ")");
        // Also reached when waitpid fails for a reason other than an interruption; that entry is
        // dropped without a log line.
        it = running_.erase(it);
    }
}

} // namespace desktop
