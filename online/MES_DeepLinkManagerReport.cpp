#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/RecordJson.h"
#include "online/MES_DeepLinkManager.h"
#include "platform/Http.h"
#include "platform/HttpsOnly.h"
#include "platform/LinkOpener.h"
#include "platform/PercentEncoding.h"
#include "platform/Services.h"

namespace MES {

// The result of a tournament run goes to the platform's server; once accepted, the return link takes
// the player back to the platform's app. Neither the keys nor the return link (which carries them)
// are ever written to the log.

namespace {
constexpr char kLinkSeparator = '_';

// A whole score as plain digits, anything else in the shortest form that reads back the same.
std::string ScoreText(float score) {
    char buffer[64];
    const auto format = score == std::floor(score) ? std::chars_format::fixed : std::chars_format::general;
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), score, format).ptr);
}
} // namespace

void MES_DeepLinkManager::SendRoundStatsToMES(float score, float duration) {
    // A tournament flag raised from the menu has no record behind it: the run ends as usual, unreported.
    if (!m_ValidationData) {
        Write("SendRoundStatsToMES: no tournament record is held; nothing is sent");
        return;
    }
    if (!HasBothIds(*m_ValidationData)) {
        Write("SendRoundStatsToMES: the tournament record lacks its tournament or participation; nothing is "
              "sent");
        return;
    }
    // The keys travel in the body: never in clear.
    if (!platform::IsHttpsUrl(m_ServerURL)) {
        Write("SendRoundStatsToMES: the server address is not https; nothing is sent");
        return;
    }
    Validation& record = *m_ValidationData;
    record.score = score;
    record.duration = duration;
    record.parameters = m_ScoreParameters;
    std::string url = m_ServerURL + platform::PercentEncode(record.participationId) + m_EndpointURL;
    std::string json = engine::WriteRecordJson(record);
    // The answer belongs to this record, whatever link comes while it is on its way.
    Validation sent = record;
    const uint64_t serial = recordSerial_;
    Callback success = [this, sent, serial](const std::string& response) {
        answered_ = sent;
        answeredSerial_ = serial;
        try {
            OnValidationSuccess(response);
        } catch (...) {
            answered_.reset();
            throw;
        }
        answered_.reset();
    };
    Callback failure = [this](const std::string& response) { OnValidationFailure(response); };
    StartRoutine(&MES_DeepLinkManager::RunValidator, std::move(url), std::move(json), HTTP_METHOD::POST,
                 std::move(success), std::move(failure));
}

engine::Routine MES_DeepLinkManager::RunValidator(std::string url, std::string json, HTTP_METHOD httpMethod,
                                                  Callback responseCallback, Callback failureCallback) {
    platform::HttpRequest request;
    request.method = engine::EnumNames<HTTP_METHOD>::names[static_cast<int>(httpMethod)];
    request.url = std::move(url);
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}};
    request.body = std::move(json);
    std::shared_ptr<platform::HttpExchange> exchange = GetEngine().Services().http->Send(std::move(request));
    co_await engine::WaitFor(*exchange);
    const platform::HttpAnswer& answer = exchange->Answer();
    if (answer.error.empty()) {
        if (!responseCallback)
            co_return;
        try {
            responseCallback(answer.body);
        } catch (const std::exception& error) {
            if (!failureCallback)
                throw;
            failureCallback(error.what());
        }
        co_return;
    }
    if (failureCallback)
        failureCallback(answer.body);
}

void MES_DeepLinkManager::OnValidationSuccess(std::string) {
    // The answer of a report speaks for the record that was sent; called on its own, for the one held.
    const Validation* record = answered_ ? &*answered_ : (m_ValidationData ? &*m_ValidationData : nullptr);
    if (!record) {
        Write("OnValidationSuccess: no tournament record; no return link is opened");
        return;
    }
    GetEngine().Services().links->Open(ReturnLink(*record));
    if (!answered_ || recordSerial_ == answeredSerial_)
        m_ValidationData.reset();
}

void MES_DeepLinkManager::OnValidationFailure(std::string response) {
    Write(response);
}

std::string MES_DeepLinkManager::ReturnLink(const Validation& record) const {
    std::string link = m_Schema;
    link += platform::PercentEncode(record.tournamentId);
    link += kLinkSeparator;
    link += platform::PercentEncode(record.participationId);
    link += kLinkSeparator;
    link += record.companyPrivateKey;
    link += kLinkSeparator;
    link += record.gamePrivateKey;
    link += kLinkSeparator;
    link += ScoreText(record.score);
    return link;
}

} // namespace MES
