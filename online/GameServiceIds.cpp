#include "online/GameServiceIds.h"

#include <variant>

#include "config/Settings.h"

namespace Tessarin {

namespace {
// Every id is a text field; the visitors below reach them through the one list in ClassFields.
template <class F> class EachId : public engine::FieldVisitor {
public:
    explicit EachId(F f) : f_(f) {}
    void Visit(const engine::FieldInfo& field) override {
        f_(field.name, *std::get<std::string*>(field.ptr));
    }

private:
    F f_;
};
template <class F> void ForEachId(F f) {
    EachId<F> visitor(f);
    GameServiceIds::ClassFields(visitor);
}
} // namespace

void GameServiceIds::Configure(const config::Settings& settings) {
    ForEachId([&](const char* name, std::string& id) {
        const std::string key = std::string("gameServices.") + name;
        id = settings.Has(key) ? settings.GetString(key) : std::string();
    });
}

void GameServiceIds::ClassFields(engine::FieldVisitor& v) {
    v("achievement_bronze_monkey", achievement_bronze_monkey);
    v("achievement_silver_monkey", achievement_silver_monkey);
    v("achievement_golden_monkey", achievement_golden_monkey);
    v("achievement_bronze_bull", achievement_bronze_bull);
    v("achievement_silver_bull", achievement_silver_bull);
    v("achievement_golden_bull", achievement_golden_bull);
    v("achievement_bronze_tiger", achievement_bronze_tiger);
    v("achievement_silver_tiger", achievement_silver_tiger);
    v("achievement_golden_tiger", achievement_golden_tiger);
    v("achievement_bronze_dragon", achievement_bronze_dragon);
    v("achievement_silver_dragon", achievement_silver_dragon);
    v("achievement_golden_dragon", achievement_golden_dragon);
    v("leaderboard_highscore", leaderboard_highscore);
}

void GameServiceIds::ResetClassState() {
    ForEachId([](const char*, std::string& id) { id.clear(); });
}

} // namespace Tessarin
