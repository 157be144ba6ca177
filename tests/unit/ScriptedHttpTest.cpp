// The scripted and the null HTTP clients: what they answer, when, in which order, and what they keep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/headless/ScriptedHttp.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "platform/HttpsOnly.h"
#include "platform/NullHttp.h"
#include "platform/Services.h"

namespace {

using headless::HttpAnswers;
using headless::HttpRule;
using platform::HttpAnswer;
using platform::HttpRequest;

// The tests send requests to clients that give canned answers and look at the exchange each Send
// hands back. An exchange is not done when Send returns; the next engine frame completes it, calls
// its onComplete and resumes the routine waiting for it. The rig joins a bare engine to a
// ScriptedHttp whose rules a test can change between two sends. The choice of a rule is tested
// apart from frames, through the static AnswerFor.
constexpr const char* kNoConnection = "Cannot connect to destination host";

// A routine that waits for an answer and writes what it got, and in which frame, to the log.
class Waiter : public engine::Behaviour {
public:
    // Both parameters are taken by value because the routine outlives the call that started it. A
    // reference could dangle by the time the wait ends, and the shared pointer keeps the exchange
    // alive until then.
    engine::Routine WaitForAnswer(std::shared_ptr<platform::HttpExchange> exchange, std::string name) {
        co_await engine::WaitFor(*exchange);
        // The frame is read after the wait, so the line tells when the routine resumed and not
        // when it started.
        GetEngine().GetLog().Write(name + " " + exchange->Answer().body + " in frame " +
                                   std::to_string(GetEngine().GetTime().frame));
    }
};

// The order of the members matters: the engine is built from the registry and the services, and
// the client from the engine and the answers, so each comes after what it needs.
struct Rig {
    Rig() { BEHAVIOUR(registry, Waiter); }
    void Frame() { engine.Frame(1.0 / 60, 1.0 / 60); }
    const std::vector<std::string>& Log() { return engine.GetLog().Lines(); }

    engine::Registry registry;
    platform::Services services;
    engine::Engine engine{registry, services, nullptr};
    HttpAnswers answers;
    headless::ScriptedHttp http{engine, answers};
};

TEST(ScriptedHttp, RulesAnswerByMethodAndNewestMatchingPrefix) {
    const HttpAnswers answers{{
        {"GET", "https://v.test/", 200, "old"},
        {"GET", "https://v.test/version", 404, "gone"},
        {"POST", "https://mes.test/api/", 500, "{\"error\":1}"},
        {"GET", "https://v.test/version/beta", 0, ""},
        {"GET", "http://plain.test/", 200, "plain"},
        {"GET", "https://moved.test/", 302, ""},
    }};
    struct Row {
        const char* method;
        const char* url;
        HttpAnswer answer;
    };
    // The last matching rule in the list wins: version.txt starts with the prefixes of the first
    // two GET rules and gets the 404 of the second. A POST to the same address matches neither and
    // gets status 0. A rule with status 0 also reads as no connection, and a plain http address is
    // refused even though a rule matches it. The 302 comes back as it is, with its status line as
    // the error.
    const Row rows[] = {
        {"GET", "https://v.test/other", {200, "old", ""}},
        {"GET", "https://v.test/version.txt", {404, "gone", "HTTP/1.1 404 Not Found"}},
        {"POST", "https://v.test/version.txt", {0, "", kNoConnection}},
        {"POST", "https://mes.test/api/p77", {500, "{\"error\":1}", "HTTP/1.1 500 Internal Server Error"}},
        {"GET", "https://v.test/version/beta/1", {0, "", kNoConnection}},
        {"GET", "https://elsewhere.test/", {0, "", kNoConnection}},
        {"GET", "http://plain.test/x", {0, "", platform::kNotHttpsError}},
        {"GET", "https://moved.test/", {302, "", "HTTP/1.1 302 Found"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " " + row.url);
        HttpAnswer answer = headless::ScriptedHttp::AnswerFor(answers, {row.method, row.url, {}, ""});
        EXPECT_EQ(answer.status, row.answer.status);
        EXPECT_EQ(answer.body, row.answer.body);
        EXPECT_EQ(answer.error, row.answer.error);
    }
}

// Sent in one frame, answered together at the start of the next, in the order asked, each as the rules
// stood when it was sent; a waiting routine resumes in that same frame.
TEST(ScriptedHttp, AnswersComeInTheNextFrameInTheOrderAsked) {
    Rig rig;
    // One frame goes by before anything is sent, which is why the answers below arrive in frame 2.
    rig.Frame();
    auto& waiter = rig.engine.AddBehaviour<Waiter>(rig.engine.GetWorld().Create("Waiter"));
    rig.answers.rules.push_back({"GET", "https://v.test/", 200, "first"});
    auto first = rig.http.Send({"GET", "https://v.test/a", {}, ""});
    // This rule matches both addresses and is newer, so it would win for the first request too if
    // rules were looked up only when the answer is due.
    rig.answers.rules.push_back({"GET", "https://v.test/", 200, "second"});
    auto second = rig.http.Send({"GET", "https://v.test/b", {}, ""});
    std::vector<std::string> order;
    // Setting the callback after Send is early enough only because no exchange completes inside
    // the call.
    first->onComplete = [&](const HttpAnswer& a) { order.push_back(a.body); };
    second->onComplete = [&](const HttpAnswer& a) { order.push_back(a.body); };
    waiter.StartRoutine(&Waiter::WaitForAnswer, second, std::string("waited for"));

    EXPECT_FALSE(first->IsDone());
    rig.Frame();
    EXPECT_TRUE(first->IsDone());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(rig.Log().back(), "waited for second in frame 2");
}

TEST(ScriptedHttp, RecordsEachRequestAsTheGameMadeIt) {
    Rig rig;
    rig.Frame();
    HttpRequest post{"POST",
                     "https://mes.test/api/v1/Participations/p%2077/Validations",
                     {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}},
                     "{\"score\":57}"};
    // The returned exchange is dropped and no frame is run, so what is checked below was recorded
    // by Send itself. The address keeps its %20 as written.
    rig.http.Send(post);
    rig.http.Send({"GET", "http://v.test/version.txt", {}, ""}); // refused, but the game asked
    ASSERT_EQ(rig.http.Requests().size(), 2u);
    EXPECT_EQ(rig.http.Requests()[0].url, post.url);
    EXPECT_EQ(rig.http.Requests()[0].headers, post.headers);
    EXPECT_EQ(rig.http.Requests()[0].body, post.body);
    EXPECT_EQ(rig.http.Requests()[1].method, "GET");
}

TEST(NullHttp, AnswersNoServiceInTheNextFrameAndLogsNoUrl) {
    Rig rig;
    rig.Frame();
    platform::NullHttp http(rig.engine);
    // The address carries a made-up key so that the check of the log means something. Comparing
    // the whole log, not searching it, shows that the method is all that was written.
    auto exchange = http.Send({"POST", "https://mes.test/p77/Validations?key=secret-key", {}, "{}"});
    EXPECT_FALSE(exchange->IsDone());
    rig.Frame();
    ASSERT_TRUE(exchange->IsDone());
    EXPECT_EQ(exchange->Answer().status, 0);
    EXPECT_NE(exchange->Answer().error, "");
    EXPECT_EQ(rig.Log(), (std::vector<std::string>{"No HTTP service: POST"}));
}

} // namespace
