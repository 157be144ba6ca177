#include "backends/desktop/CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "engine/Engine.h"
#include "platform/HttpsOnly.h"

namespace desktop {

struct CurlHttp::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string requestBody; // libcurl reads it in place until the transfer ends
    std::string received;
    std::string statusLine; // the last one: an interim 100 Continue comes before the real one
    char error[CURL_ERROR_SIZE] = {};
    bool finished = false;
    CURLcode result = CURLE_OK;
    std::shared_ptr<platform::HttpExchange> exchange;

    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

namespace {
CURLM* Multi(void* multi) {
    return static_cast<CURLM*>(multi);
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t StatusLine(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        *static_cast<std::string*>(user) = line;
    }
    return size * count;
}

void Check(CURLcode code) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("HTTP client: ") + curl_easy_strerror(code));
}
} // namespace

CurlHttp::CurlHttp(engine::Engine& engine, CurlHttpOptions options)
    : engine_(engine), options_(std::move(options)), self_(std::make_shared<CurlHttp*>(this)) {
    static std::once_flag global;
    std::call_once(global, [] { Check(curl_global_init(CURL_GLOBAL_DEFAULT)); });
    multi_ = curl_multi_init();
    if (!multi_)
        throw std::runtime_error("HTTP client: libcurl could not start");
    engine_.AddPoller([weak = std::weak_ptr<CurlHttp*>(self_)] {
        if (auto self = weak.lock())
            (*self)->Poll();
    });
}

CurlHttp::~CurlHttp() {
    self_.reset();
    for (auto& transfer : transfers_)
        curl_multi_remove_handle(Multi(multi_), transfer->easy);
    transfers_.clear();
    curl_multi_cleanup(Multi(multi_));
}

std::shared_ptr<platform::HttpExchange> CurlHttp::Send(platform::HttpRequest request) {
    auto exchange = std::make_shared<platform::HttpExchange>();
    auto refuse = [&](std::string error) {
        engine_.PostServiceAnswer([exchange, error = std::move(error)] {
            exchange->Complete(platform::HttpAnswer{0, "", error});
        });
        return exchange;
    };
    // Checked here as well as by libcurl's protocol list, so that the answer is the same as the
    // scripted client's and nothing is even resolved.
    if (!platform::IsHttpsUrl(request.url))
        return refuse(platform::kNotHttpsError);

    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy)
        return refuse("HTTP client: libcurl could not make a transfer");
    transfer->exchange = exchange;
    transfer->requestBody = std::move(request.body);
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* grown = curl_slist_append(transfer->headers, line.c_str());
        if (!grown)
            return refuse("HTTP client: out of memory");
        transfer->headers = grown;
    }
    // A small JSON body needs no round trip to ask whether it may be sent.
    if (curl_slist* grown = curl_slist_append(transfer->headers, "Expect:"))
        transfer->headers = grown;

    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (request.method == "POST")
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        else
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(transfer->requestBody.size()));
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->received);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, StatusLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->statusLine);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK)
        return refuse("HTTP client: libcurl could not start the transfer");
    transfers_.push_back(std::move(transfer));
    return exchange;
}

void CurlHttp::Poll() {
    if (transfers_.empty())
        return;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        transfer->finished = true;
        transfer->result = message->data.result;
    }
    for (auto& transfer : transfers_)
        if (transfer->finished)
            Finish(*transfer);
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->finished; });
}

void CurlHttp::Finish(Transfer& transfer) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(Multi(multi_), transfer.easy);

    platform::HttpAnswer answer;
    answer.status = static_cast<int>(status);
    answer.body = std::move(transfer.received);
    if (transfer.result == CURLE_OK) {
        if (!platform::IsSuccessStatus(answer.status))
            answer.error =
                transfer.statusLine.empty() ? platform::HttpStatusError(answer.status) : transfer.statusLine;
    } else {
        // libcurl's messages name the host at most: never the path, the query or a header.
        answer.error = transfer.error[0] ? transfer.error : curl_easy_strerror(transfer.result);
    }
    engine_.PostServiceAnswer(
        [exchange = std::move(transfer.exchange), answer = std::move(answer)]() mutable {
            exchange->Complete(std::move(answer));
        });
}

} // namespace desktop
