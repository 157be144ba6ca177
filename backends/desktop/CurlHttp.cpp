/*
 * Carries HTTPS requests through libcurl without blocking the frame loop. Send queues a Transfer
 * and, the first time, starts a thread that loads the library; Poll notices the end of that load,
 * starts what waited, moves libcurl on and passes finished transfers to Finish, which posts their
 * answers to the engine. library_ and transfers_ belong to the main thread, while curl_ and
 * caFolder_ are handed over by the loading thread through loaded_. A refusal inside Start takes
 * the same road out as a completed transfer: it is marked finished and answered by Finish.
 */
#include "backends/desktop/CurlHttp.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "backends/desktop/CurlHttpLibrary.h"
#include "engine/Engine.h"
#include "platform/HttpsOnly.h"

namespace desktop {

// One request from Send to its answer. libcurl is given the addresses of received, statusLine,
// error and the Transfer itself, so it must not move once started; transfers_ therefore holds
// pointers, and growing the vector leaves them valid.
struct CurlHttp::Transfer {
    // As asked for, until libcurl is ready; its body is then read in place until the transfer ends.
    platform::HttpRequest request;
    // Start takes the time since then off the connect timeout.
    std::chrono::steady_clock::time_point asked;
    const CurlHttpLibrary* curl = nullptr; // set with easy
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    std::string statusLine; // the last one: an interim 100 Continue comes before the real one
    char error[CURL_ERROR_SIZE] = {};
    // Set by Poll when libcurl reports the end, or by a refusal; Poll then answers the transfer
    // and erases it.
    bool finished = false;
    CURLcode result = CURLE_OK;
    std::string refused; // why libcurl could not take it, when it could not
    std::shared_ptr<platform::HttpExchange> exchange;

    // The easy handle goes before the header list, because libcurl does not copy the list and the
    // handle still points to it.
    ~Transfer() {
        if (easy)
            curl->easyCleanup(easy);
        if (headers)
            curl->slistFreeAll(headers);
    }
};

namespace {
CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

// libcurl's write callback. A body may arrive in many pieces, so each is appended; returning
// anything but the size offered would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Whether the folder holds an authority under the name OpenSSL looks it up by (its subject hash: eight
// hex digits, a dot and a number); a folder without one would trust nothing.
bool HoldsHashedAuthorities(const std::string& folder) {
    // With the error_code overloads a missing or unreadable folder ends the loop and gives false.
    // An exception here would leave the loading thread and end the program.
    std::error_code failed;
    for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        // "1a2b3c4d.0" passes: ten characters, eight hex digits, a dot at index 8 and a number.
        // "1a2b3c4d." has nine and fails the size test; without that test all_of would accept its
        // empty number.
        if (name.size() > 9 && name[8] == '.' && std::all_of(name.begin(), name.begin() + 8, hex) &&
            std::all_of(name.begin() + 9, name.end(), digit))
            return true;
    }
    return false;
}

// libcurl's header callback, called with one whole header line at a time, not null-terminated.
// "HTTP/1.1 404 Not Found" is kept without its line ending, a later status line replaces it, and
// other headers are passed over.
size_t StatusLine(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        *static_cast<std::string*>(user) = line;
    }
    return size * count;
}
} // namespace

CurlHttp::CurlHttp(engine::Engine& engine, CurlHttpOptions options)
    : engine_(engine), options_(std::move(options)), self_(std::make_shared<CurlHttp*>(this)) {
    // The engine keeps the poller, so it holds a weak pointer: after the destructor resets self_,
    // the lock fails and the call does nothing.
    engine_.AddPoller([weak = std::weak_ptr<CurlHttp*>(self_)] {
        if (auto self = weak.lock())
            (*self)->Poll();
    });
}

CurlHttp::~CurlHttp() {
    // Order matters here: the poller is cut off first, then the loader is joined because it writes
    // curl_ and caFolder_, then handles leave the multi handle before they are cleaned up, and the
    // multi handle goes last.
    self_.reset();
    if (loader_.joinable())
        loader_.join();
    for (auto& transfer : transfers_)
        if (transfer->easy)
            curl_->multiRemoveHandle(Multi(multi_), transfer->easy);
    transfers_.clear();
    if (multi_)
        curl_->multiCleanup(Multi(multi_));
}

void CurlHttp::StartLoading() {
    library_ = Library::Loading;
    loader_ = std::thread([this] {
        // The thread works on a local and reads options_, which does not change after
        // construction. A CA file makes the folder search needless, since Start prefers the file.
        auto curl = std::make_unique<CurlHttpLibrary>(LoadCurlHttpLibrary(options_.library));
        if (curl->error.empty() && options_.caFile.empty()) {
            const std::string folder = options_.caFolder.empty() ? curl->builtInCaFolder : options_.caFolder;
            if (!folder.empty() && HoldsHashedAuthorities(folder))
                caFolder_ = folder;
        }
        curl_ = std::move(curl);
        // The release store comes last: it publishes curl_ and caFolder_ to the acquire load in
        // Poll, and the main thread must not read either before it.
        loaded_.store(true, std::memory_order_release);
    });
}

std::string CurlHttp::MissingError() const {
    return "HTTP client: " + options_.library + " is not available";
}

std::shared_ptr<platform::HttpExchange> CurlHttp::Send(platform::HttpRequest request) {
    auto exchange = std::make_shared<platform::HttpExchange>();
    auto refuse = [&](std::string error) {
        // Posted to the engine like the answers of Finish, instead of completing the exchange
        // inside Send. Status 0 stands for no HTTP response.
        engine_.PostServiceAnswer([exchange, error = std::move(error)] {
            exchange->Complete(platform::HttpAnswer{0, "", error});
        });
        return exchange;
    };
    // Checked here as well as by libcurl's protocol list, so that the answer is the same as the
    // scripted client's and nothing is even loaded or resolved.
    if (!platform::IsHttpsUrl(request.url))
        return refuse(platform::kNotHttpsError);
    if (library_ == Library::Missing)
        return refuse(MissingError());

    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->asked = std::chrono::steady_clock::now();
    transfer->exchange = exchange;
    if (library_ == Library::NotLoaded)
        StartLoading();
    // While the library is still loading, the transfer is just queued and LibraryLoaded starts it.
    // If Start refuses it, it is queued all the same and the next Poll answers it.
    if (library_ == Library::Ready)
        Start(*transfer);
    transfers_.push_back(std::move(transfer));
    return exchange;
}

void CurlHttp::LibraryLoaded() {
    // loaded_ was the thread's last act, so this join has next to nothing to wait for.
    loader_.join();
    if (!curl_->error.empty()) {
        library_ = Library::Missing;
        engine_.GetLog().Write(curl_->error + "; every request is answered with an error");
        // Poll goes on after this call and answers these in the same frame; later requests are
        // refused in Send.
        for (auto& transfer : transfers_) {
            transfer->refused = MissingError();
            transfer->finished = true;
        }
        return;
    }
    library_ = Library::Ready;
    for (auto& transfer : transfers_)
        Start(*transfer);
}

void CurlHttp::Start(Transfer& transfer) {
    const CurlHttpLibrary& curl = *curl_;
    // Leaves the transfer for Finish, which reads a non-empty refused as the answer's error and
    // does not touch libcurl.
    auto refuse = [&](std::string why) {
        transfer.refused = std::move(why);
        transfer.finished = true;
    };
    // Set before any handle or list exists, as the destructor frees both through it.
    transfer.curl = &curl;
    transfer.easy = curl.easyInit();
    if (!transfer.easy)
        return refuse("HTTP client: libcurl could not make a transfer");
    const platform::HttpRequest& request = transfer.request;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        // On failure slistAppend returns null and leaves the old list alone, so headers keeps its
        // value until the new one is known and the destructor can still free it.
        curl_slist* grown = curl.slistAppend(transfer.headers, line.c_str());
        if (!grown)
            return refuse("HTTP client: out of memory");
        transfer.headers = grown;
    }
    // A small JSON body needs no round trip to ask whether it may be sent.
    if (curl_slist* grown = curl.slistAppend(transfer.headers, "Expect:"))
        transfer.headers = grown;

    // A request that waited 40 ms for the library gets 300000 - 40 = 299960 ms to connect; one
    // that waited longer than the whole timeout gets 1 ms.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - transfer.asked);
    // At least 1 ms: libcurl reads 0 as its default.
    const long connectMs = static_cast<long>(std::max<std::chrono::milliseconds::rep>(
        1, std::chrono::milliseconds(kConnectTimeout).count() - waited.count()));

    CURL* easy = transfer.easy;
    // easySetopt is variadic and converts nothing: each value must already have the type its
    // option reads, hence the L suffixes and the casts below.
    auto set = curl.easySetopt;
    set(easy, CURLOPT_URL, request.url.c_str());
    set(easy, CURLOPT_PROTOCOLS_STR, "https");
    set(easy, CURLOPT_FOLLOWLOCATION, 0L);
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    if (!options_.caFile.empty()) {
        set(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    } else if (!caFolder_.empty()) {
        // The bundle is cleared, or it would still be read whole beside the folder.
        set(easy, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        set(easy, CURLOPT_CAPATH, caFolder_.c_str());
    }
    if (request.method == "GET") {
        set(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // Methods other than GET and POST are sent as a POST under their own name. The body is not
        // copied by libcurl, and its size is given so that a zero byte does not end it.
        if (request.method == "POST")
            set(easy, CURLOPT_POST, 1L);
        else
            set(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        set(easy, CURLOPT_POSTFIELDS, request.body.data());
        set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    set(easy, CURLOPT_HTTPHEADER, transfer.headers);
    set(easy, CURLOPT_WRITEFUNCTION, Collect);
    set(easy, CURLOPT_WRITEDATA, &transfer.received);
    set(easy, CURLOPT_HEADERFUNCTION, StatusLine);
    set(easy, CURLOPT_HEADERDATA, &transfer.statusLine);
    set(easy, CURLOPT_ERRORBUFFER, transfer.error);
    set(easy, CURLOPT_PRIVATE, &transfer);

    // Poll lets the multi handle go when nothing is in flight, so the next transfer may have to
    // make it again.
    if (!multi_)
        multi_ = curl.multiInit();
    if (!multi_)
        return refuse("HTTP client: libcurl could not start");
    // A handle that was not added must not be removed; the refusal makes Finish skip that step.
    if (curl.multiAddHandle(Multi(multi_), easy) != CURLM_OK)
        return refuse("HTTP client: libcurl could not start the transfer");
}

void CurlHttp::Poll() {
    if (library_ == Library::Loading && loaded_.load(std::memory_order_acquire))
        LibraryLoaded();
    // Nothing can move until the library is loaded; the queue stays as it is.
    if (transfers_.empty() || library_ == Library::Loading)
        return;
    if (library_ == Library::Ready && multi_) {
        const CurlHttpLibrary& curl = *curl_;
        int running = 0;
        curl.multiPerform(Multi(multi_), &running);
        int left = 0;
        // A message is no longer valid once its handle is removed, so the result is copied into
        // the Transfer here and the removal is left to Finish.
        while (CURLMsg* message = curl.multiInfoRead(Multi(multi_), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl.easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            transfer->finished = true;
            transfer->result = message->data.result;
        }
    }
    // Walks the queue, not libcurl's messages, so transfers that end in the same frame are
    // answered in the order of their requests.
    for (auto& transfer : transfers_)
        if (transfer->finished)
            Finish(*transfer);
    // Erased after Finish has taken the handles out of the multi handle, since destroying a
    // Transfer cleans its handle up.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->finished; });
    if (transfers_.empty() && multi_) {
        curl_->multiCleanup(Multi(multi_));
        multi_ = nullptr;
    }
}

void CurlHttp::Finish(Transfer& transfer) {
    platform::HttpAnswer answer;
    // Refused before libcurl ran it: the status keeps its default and there is no handle to
    // remove.
    if (!transfer.refused.empty()) {
        answer.error = std::move(transfer.refused);
    } else {
        const CurlHttpLibrary& curl = *curl_;
        long status = 0;
        // Stays 0 when no response came. A connection cut in mid-body can leave status 200 beside
        // an error, so success needs both looked at.
        curl.easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        curl.multiRemoveHandle(Multi(multi_), transfer.easy);
        answer.status = static_cast<int>(status);
        answer.body = std::move(transfer.received);
        if (transfer.result == CURLE_OK) {
            // A 404 is a completed transfer to libcurl: the body is kept and the status line
            // becomes the error.
            if (!platform::IsSuccessStatus(answer.status))
                answer.error = transfer.statusLine.empty() ? platform::HttpStatusError(answer.status)
                                                           : transfer.statusLine;
        } else {
            // libcurl's messages name the host at most: never the path, the query or a header.
            answer.error = transfer.error[0] ? transfer.error : curl.easyStrerror(transfer.result);
        }
    }
    engine_.PostServiceAnswer(
        [exchange = std::move(transfer.exchange), answer = std::move(answer)]() mutable {
            exchange->Complete(std::move(answer));
        });
}

} // namespace desktop
