/*
 * Fills and clears the static id strings through one list. ForEachId wraps a callable in a field
 * visitor and hands it to ClassFields, so Configure and ResetClassState reach the same ids without
 * naming them. A new id needs its FIELD line there to be loaded and cleared.
 */
#include "online/GameServiceIds.h"

#include "config/Settings.h"

namespace Tessarin {

namespace {
// Every id is a text field; the visitors below reach them through the one list in ClassFields.
template <class F> class EachId : public engine::FieldVisitor {
public:
    explicit EachId(F f) : f_(f) {}
    // Takes the slot as a string without looking at the field's type, so ClassFields must list
    // strings only.
    void Visit(const engine::FieldInfo& field) override { f_(field.name, *field.slot.As<std::string>()); }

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
        // A missing key empties the id, so a second Configure keeps no value from the first.
        id = settings.Has(key) ? settings.GetString(key) : std::string();
    });
}

void GameServiceIds::ClassFields(engine::FieldVisitor& v) {
    FIELD(achievement_bronze_monkey);
    FIELD(achievement_silver_monkey);
    FIELD(achievement_golden_monkey);
    FIELD(achievement_bronze_bull);
    FIELD(achievement_silver_bull);
    FIELD(achievement_golden_bull);
    FIELD(achievement_bronze_tiger);
    FIELD(achievement_silver_tiger);
    FIELD(achievement_golden_tiger);
    FIELD(achievement_bronze_dragon);
    FIELD(achievement_silver_dragon);
    FIELD(achievement_golden_dragon);
    FIELD(leaderboard_highscore);
}

void GameServiceIds::ResetClassState() {
    ForEachId([](const char*, std::string& id) { id.clear(); });
}

} // namespace Tessarin
