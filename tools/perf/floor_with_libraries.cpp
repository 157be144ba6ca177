// The perf floor's variant B with the outside libraries the game cannot run without, used as the game
// uses them: libcurl starts before the first frame and makes one HTTPS request beside it (to a closed
// loopback port, as the game's update check fails on a machine without network), and ICU formats a date
// and a time in the device's locale before the first frame. It shows how much of the game's start-up and
// memory above the floor these libraries take by themselves. Built by tools/measure_perf.sh against the
// floor's own source, whose main is renamed to FloorMain.
#include <curl/curl.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <thread>

int FloorMain(int argc, char** argv);

namespace {

void RequestOnce() {
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, "https://127.0.0.1:9/version");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 2000L);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running > 0 && curl_multi_perform(multi, &running) == CURLM_OK)
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
}

int FormatNow() {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kShort, icu::DateFormat::kMedium, icu::Locale::getDefault()));
    icu::UnicodeString text;
    if (format)
        format->format(icu::Calendar::getNow(), text);
    return text.length();
}

} // namespace

int main(int argc, char** argv) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || FormatNow() == 0) {
        std::fprintf(stderr, "floor_with_libraries: libcurl or ICU did not start\n");
        return 1;
    }
    std::thread request(RequestOnce);
    const int status = FloorMain(argc, argv);
    request.join();
    return status;
}
