#pragma once
// The tournament platform's client: it receives the platform's deep links, runs the version check,
// starts a tournament run and reports its result. One manager lives for the whole process, on a
// persistent object of a fixed name; its routines keep running across screen loads.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"
#include "online/HTTP_METHOD.h"
#include "online/Parameter.h"
#include "online/Validation.h"
#include "platform/Attribution.h"

namespace config {
class Settings;
}

namespace MES {

class MES_DeepLinkManager : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "MES_DeepLinkManager";
    static constexpr const char* ObjectName = "MES_DeepLinkManager";

    static inline engine::Ref<MES_DeepLinkManager> instance;

    std::vector<Parameter> m_ScoreParameters{Parameter(425.0f, 60.0f)};
    std::string m_Attribution_DevKey;
    std::string m_Attribution_AppID;
    std::string m_GameKey;
    std::string m_CompanyKey;
    std::string m_ValidationKey;
    std::string m_ServerURL;
    std::string m_EndpointURL;
    std::string m_Schema;
    std::optional<Validation> m_ValidationData;
    bool m_InitFinished = false;

    using Callback = std::function<void(const std::string&)>;

    // The manager: the one on the object named ObjectName, which is created (with its manager) when
    // there is none.
    static MES_DeepLinkManager& Instance();

    // Creation: the settings, then the attribution service started with this manager as the receiver
    // of its deep links.
    void Awake() override;
    void OnDestroy() override;

    // The main menu asks at every visit; only the first request of the process does anything.
    void Initialize();
    engine::Routine OnInitialize();
    engine::Routine CheckVersion();
    void OnDeepLink(const platform::DeepLinkEvent& args);
    engine::Routine LoadMatch();

    // The end of a tournament run: the result goes to the platform; the answer is not awaited.
    void SendRoundStatsToMES(float score, float duration);
    engine::Routine RunValidator(std::string url, std::string json, HTTP_METHOD httpMethod,
                                 Callback responseCallback, Callback failureCallback);
    void OnValidationSuccess(std::string response);
    void OnValidationFailure(std::string response);

    void Fields(engine::FieldVisitor& v);
    static void ClassFields(engine::FieldVisitor& v);
    static void ResetClassState();
    // At launch and when a setting changes: the platform's addresses, keys and the attribution ids.
    static void Configure(const config::Settings& settings);

private:
    // The settings as the manager's fields hold them.
    void TakeSettings();
    platform::Attribution& Attribution();
    void Write(const std::string& line);
    // Both ids are there ("." and ".." are no participation id: they would climb out of the URL).
    static bool HasBothIds(const Validation& record);
    // A held record that names a tournament and a participation.
    bool HoldsMatch() const;
    std::string ReturnLink(const Validation& record) const;
    // Leaving a run for a link: the run's flags and values go with it.
    static void AbandonRun();

    struct Settings {
        std::string devKey, appId, gameKey, companyKey, validationKey, serverUrl, endpointUrl, schema;
    };
    static inline Settings settings_;

    // Each record a link brings gets the next number, so a late answer can tell whether the record it
    // belongs to is still the one held.
    uint64_t recordSerial_ = 0;
    // The last record whose match has started: two checks of one record start one match.
    uint64_t startedSerial_ = 0;
    // The record a report's answer belongs to, while its handler runs.
    std::optional<Validation> answered_;
    uint64_t answeredSerial_ = 0;
};

} // namespace MES
