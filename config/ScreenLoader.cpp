/*
 * Builds live game objects from JSON layouts of screens and templates. Layouts are read and parsed
 * once, kept by the loader, and turned into objects on demand by a short-lived Builder. A build
 * has two passes: the first makes the objects and their components, the second fills in what may
 * refer to other objects, such as behaviour fields and the panels that buttons hide. Waking comes
 * after both, so no behaviour is woken with its fields half set. Bad data found on the way is
 * thrown as a LayoutError that says where it is.
 */
#include "config/ScreenLoader.h"

#include <cmath>
#include <functional>
#include <set>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Particles.h"
#include "platform/OutsideFile.h"

namespace config {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The game's largest layout is under 50 KB; the limit only keeps a wrong file from filling memory.
constexpr std::size_t kMaxLayoutBytes = std::size_t{8} << 20;
// Objects inside objects: the game's screens go six deep. Each level is a call of the builder, so a
// deeper file would run the stack out.
constexpr int kMaxDepth = 64;

// Gives the parsed file or throws LayoutError, so callers have one kind of failure to handle
// whether the file is missing, refused by the size-limited read or not JSON. The shape of the
// document is left to the callers to check.
json ReadLayout(const fs::path& file) {
    platform::OutsideFile read = platform::ReadOutsideFile(file, kMaxLayoutBytes);
    if (read.outcome == platform::OutsideFile::Outcome::Missing)
        throw LayoutError(file.string() + ": cannot be read (no such file)");
    if (read.outcome == platform::OutsideFile::Outcome::Refused)
        throw LayoutError(read.reason);
    try {
        return json::parse(read.bytes);
    } catch (const json::exception& e) { // a syntax error, or a number out of range
        throw LayoutError(file.string() + ": not valid JSON (" + e.what() + ")");
    }
}

// Turns bad data into the one line that names the file, the object and the field.
struct Where {
    // Held by reference, so a Where must not outlive the file name it was made from. Helpers that
    // read one key make a new Where with that key as the field instead of changing the one they
    // were given.
    const std::string& file;
    std::string object;
    std::string field;
    [[noreturn]] void Fail(const std::string& problem) const {
        std::string line = file + ": object '" + object + "'";
        if (!field.empty())
            line += " field '" + field + "'";
        throw LayoutError(line + ": " + problem);
    }
};

// Every number of the layout is read within a range: past it a float turns infinite or a count
// overflows its integer, and nothing a screen shows needs more.
struct Range {
    // Both ends are allowed. The words finish the sentence "must be ..." in the error, and only
    // their pointer is held, so text made at run time has to outlive the check.
    double low, high;
    const char* words;
};
constexpr Range kAnywhere{-1e6, 1e6, "between -1000000 and 1000000"};
constexpr Range kSeconds{0, 3600, "between 0 and 3600 seconds"};

// The one gate through which the layout's numbers pass before they are narrowed to float or int.
// The comparison is written as a negation so that a NaN, for which both halves are false, would be
// refused as well.
double CheckedNumber(const json& value, const Range& range, const Where& where) {
    if (!value.is_number())
        where.Fail("expected a number");
    const double number = value.get<double>();
    if (!(number >= range.low && number <= range.high))
        where.Fail(std::string("must be ") + range.words);
    return number;
}

// The fallback is returned without a range check, so a caller must pass one that suits it. A key
// that is present but null is not taken as missing: it fails as not being a number.
float Number(const json& def, const char* key, float fallback, const Where& where,
             const Range& range = kAnywhere) {
    auto it = def.find(key);
    if (it == def.end())
        return fallback;
    return static_cast<float>(CheckedNumber(*it, range, Where{where.file, where.object, key}));
}

// The range is checked while the value is still a double, so the cast to int cannot overflow. With
// a limit of 1000, both 20 and 20.0 give 20, while 2.5 and 1001 fail with the same words.
int Count(const json& def, const char* key, int fallback, int most, const Where& where) {
    auto it = def.find(key);
    if (it == def.end())
        return fallback;
    Where at{where.file, where.object, key};
    // Named, not a temporary, because the Range made on the next line keeps only a pointer to its
    // characters.
    const std::string words = "a whole number from 0 to " + std::to_string(most);
    const double number = CheckedNumber(*it, {0, static_cast<double>(most), words.c_str()}, at);
    if (number != std::floor(number))
        at.Fail("must be " + words);
    return static_cast<int>(number);
}

bool Bool(const json& def, const char* key, bool fallback, const Where& where) {
    auto it = def.find(key);
    if (it == def.end())
        return fallback;
    if (!it->is_boolean())
        Where{where.file, where.object, key}.Fail("expected true or false");
    return it->get<bool>();
}

std::string Text(const json& def, const char* key, const std::string& fallback, const Where& where) {
    auto it = def.find(key);
    if (it == def.end())
        return fallback;
    if (!it->is_string())
        Where{where.file, where.object, key}.Fail("expected a string");
    return it->get<std::string>();
}

// A missing or empty colour gives the fallback. "#ff8000" gives red 255/255 = 1, green 128/255,
// about 0.5, blue 0 and alpha 1; two more digits, as in "#ff800080", set the alpha to about 0.5.
engine::Color ParseColor(const json& def, const char* key, engine::Color fallback, const Where& where) {
    std::string text = Text(def, key, "", where);
    if (text.empty())
        return fallback;
    // Called only after the checks below have passed: they make sure that two hexadecimal digits
    // stand at each place asked for, so stoi has no reason to throw.
    auto hex = [&](size_t at) {
        return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.f;
    };
    if (text[0] != '#' || (text.size() != 7 && text.size() != 9) ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        Where{where.file, where.object, key}.Fail("expected a colour as #rrggbb or #rrggbbaa");
    return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.f};
}

// Builds one screen or one template. Create is called for each top-level object first, then
// BindAll once, then the result is woken or destroyed. It is also the LayoutBinding handed to
// field readers, which ask it for objects by path and for files by name. It keeps references to
// the file name and data folder and pointers into the parsed JSON, so all of those must outlive
// it.
class Builder : public engine::LayoutBinding {
public:
    Builder(engine::Engine& engine, const std::string& file, const fs::path& dataDir)
        : engine_(engine), file_(file), dataDir_(dataDir) {}

    engine::GameObject* Create(const json& def, engine::GameObject* parent, const std::string& parentPath,
                               int depth = 0);
    void BindAll();
    // Called only after BindAll, when fields are set and have passed their checks. A template's
    // object is not woken through here.
    void WakeAll() {
        for (auto* root : roots_)
            engine_.Wake(*root);
    }
    // Removes just what this builder made. A surviving object reused from an earlier screen was
    // never added to the roots, so it stays in the world.
    void DestroyAll() {
        for (auto* root : roots_)
            engine_.GetWorld().DestroyNow(*root);
        roots_.clear();
    }

private:
    // A behaviour whose fields still wait to be read. The pointer leads into the parsed layout,
    // not to a copy, and is null when the layout gives no fields; the path serves error messages.
    struct Pending {
        engine::Behaviour* behaviour;
        const json* fields;
        std::string path;
    };
    void AddComponents(engine::GameObject& o, const json& def, const Where& where);
    engine::Button& AddButton(engine::GameObject& o, const json& def, const Where& where);
    void BindOperation(engine::Button& button, const json& click, const Where& at);
    void BindHides();
    void AddAnimator(engine::GameObject& o, const json& def, const Where& where);
    // A component's picture or clip; an empty name is none.
    void CheckComponentFile(const char* folder, const std::string& name, const Where& where);
    engine::GameObject& ObjectAt(const json& path) override;
    void CheckFile(const char* folder, const std::string& name) override;

    engine::Engine& engine_;
    const std::string& file_;
    const fs::path& dataDir_;
    std::vector<Pending> pending_;
    // The path is that of the object to hide, the object is the button's own path, used to say
    // where a bad path was written.
    struct Hide {
        engine::Button* button;
        std::string path;
        std::string object;
    };
    std::vector<Hide> hides_;
    std::vector<engine::GameObject*> roots_;
};

// A name must be a plain file directly in its folder, so "ui/star.png" is refused even if such a
// file exists. An error from the file system counts as no file. It throws ValueError, without a
// place, because the caller knows which object and field it was reading and adds them.
void Builder::CheckFile(const char* folder, const std::string& name) {
    std::error_code ec;
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        !fs::is_regular_file(dataDir_ / folder / name, ec))
        throw engine::ValueError("no file '" + name + "' in " + folder + "/");
}

void Builder::CheckComponentFile(const char* folder, const std::string& name, const Where& where) {
    if (name.empty())
        return;
    try {
        CheckFile(folder, name);
    } catch (const engine::ValueError& e) {
        where.Fail(e.what());
    }
}

// Field readers reach this only during BindAll, when the whole tree exists, so a path may name an
// object that comes later in the file. The search covers the whole world, including objects that
// survived from earlier screens.
engine::GameObject& Builder::ObjectAt(const json& path) {
    if (!path.is_string())
        throw engine::ValueError("expected the path of an object");
    engine::GameObject* o = engine_.GetWorld().Find(path.get<std::string>());
    if (!o)
        throw engine::ValueError("no object at path '" + path.get<std::string>() + "'");
    return *o;
}

// Makes one object, then its components, then its children by calling itself, so a parent is
// complete before its first child is made. Behaviours get their fields later, in BindAll. Returns
// null only for a top-level survivor that is already in the world; its definition is then skipped
// whole, children included.
engine::GameObject* Builder::Create(const json& def, engine::GameObject* parent,
                                    const std::string& parentPath, int depth) {
    // Until this object's name is known, errors are reported against the parent, or "(top)" when
    // there is none.
    Where where{file_, parentPath.empty() ? "(top)" : parentPath, ""};
    // Top-level objects have depth 0, so depths 0 to 63 are built and the first object at depth 64
    // fails. The check comes before anything is made for that object.
    if (depth >= kMaxDepth)
        Where{file_, where.object, "children"}.Fail("objects are nested more than " +
                                                    std::to_string(kMaxDepth) + " deep");
    if (!def.is_object())
        where.Fail("an object must be a JSON object");
    auto nameIt = def.find("name");
    if (nameIt == def.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
        Where{file_, where.object, "name"}.Fail("every object needs a name");
    std::string name = nameIt->get<std::string>();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    where.object = path;

    bool survives = Bool(def, "survives", false, where);
    if (survives && parent)
        Where{file_, path, "survives"}.Fail("only top-level objects can survive screen changes");
    if (survives) {
        // Survivors are matched by name alone, which is their whole path as they have no parent.
        // An object of the same name that is not marked as a survivor does not stop a new one from
        // being made.
        engine::GameObject* existing = engine_.GetWorld().Find(name);
        if (existing && existing->survivesScreenChange)
            return nullptr; // the one from an earlier screen serves this one too
    }

    engine::GameObject& o = engine_.GetWorld().Create(name, parent);
    // Recorded before the members are read: if one of them fails, DestroyAll can still find and
    // remove the half-built object. Children are not recorded, as they belong to a root.
    if (!parent)
        roots_.push_back(&o);
    o.survivesScreenChange = survives;
    o.position = {Number(def, "x", 0, where), Number(def, "y", 0, where)};
    o.size = {Number(def, "w", 0, where), Number(def, "h", 0, where)};
    float scale = Number(def, "scale", 1, where);
    o.scale = {scale, scale};
    o.rotation = Number(def, "rotation", 0, where);
    o.blocksPresses = Bool(def, "blocking", false, where);
    AddComponents(o, def, where);
    o.SetActive(Bool(def, "active", true, where));

    // A member read in Create or AddComponents has to be listed here as well, or a file that uses
    // it is refused. In return a misspelt key, such as "rotaton", is an error instead of a setting
    // that silently does nothing.
    static const std::set<std::string> known = {"name",  "active",     "survives", "x",        "y",
                                                "w",     "h",          "scale",    "rotation", "blocking",
                                                "image", "label",      "button",   "animator", "particles",
                                                "audio", "behaviours", "children"};
    for (auto& [key, value] : def.items())
        if (!known.contains(key))
            Where{file_, path, key}.Fail("unknown member");

    if (auto it = def.find("children"); it != def.end()) {
        if (!it->is_array())
            Where{file_, path, "children"}.Fail("expected an array of objects");
        // The result can be ignored: a child may not be a survivor, so this call never returns
        // null for it.
        for (const auto& child : *it)
            Create(child, &o, path, depth + 1);
    }
    return &o;
}

// Components are added in the order of the code below, whatever the order of the keys in the file.
// Values are checked as they are read, so a failure can leave an object with some of its
// components; the caller discards it by its root.
void Builder::AddComponents(engine::GameObject& o, const json& def, const Where& where) {
    // Null means that the section is absent and the component is not added. An empty object is
    // enough to add one with its defaults.
    auto section = [&](const char* key) -> const json* {
        auto it = def.find(key);
        if (it == def.end())
            return nullptr;
        if (!it->is_object())
            Where{file_, where.object, key}.Fail("expected a JSON object");
        return &*it;
    };
    if (const json* d = section("image")) {
        auto& image = o.Add<engine::Image>();
        image.picture.name = Text(*d, "picture", "", where);
        CheckComponentFile("art", image.picture.name, Where{file_, where.object, "image.picture"});
        image.color = ParseColor(*d, "color", {}, where);
        image.SetFill(Number(*d, "fill", 1, where));
        image.flipX = Bool(*d, "flipX", false, where);
        std::string method = Text(*d, "fillMethod", "horizontal", where);
        if (method == "horizontal")
            image.fillMethod = engine::FillMethod::Horizontal;
        else if (method == "vertical")
            image.fillMethod = engine::FillMethod::Vertical;
        else if (method == "radial")
            image.fillMethod = engine::FillMethod::Radial;
        else
            Where{file_, where.object, "image.fillMethod"}.Fail("expected horizontal, vertical or radial");
        // With no name given, the image keeps the material it was constructed with.
        std::string material = Text(*d, "material", "", where);
        if (!material.empty())
            image.material = material;
    }
    if (const json* d = section("label")) {
        auto& label = o.Add<engine::Label>();
        label.text = Text(*d, "text", "", where);
        label.fontSize = Number(*d, "size", 48, where, {1, 1000, "between 1 and 1000"});
        label.color = ParseColor(*d, "color", {}, where);
        std::string align = Text(*d, "align", "center", where);
        label.align = align == "left"
                          ? engine::TextAlign::Left
                          : (align == "right" ? engine::TextAlign::Right : engine::TextAlign::Center);
    }
    if (const json* d = section("button"))
        AddButton(o, *d, where);
    if (const json* d = section("animator"))
        AddAnimator(o, *d, where);
    if (const json* d = section("particles")) {
        // Starts from the engine's own defaults, and each key that is absent keeps the one it
        // finds there. The effect is filled in completely before the component is added, because
        // the component is constructed from it.
        engine::ParticleEffect e;
        // Each particle of a burst has a place in a pool made when the screen loads.
        e.burst = Count(*d, "burst", e.burst, 1000, where);
        e.lifetime = Number(*d, "lifetime", e.lifetime, where, {0, 60, "between 0 and 60 seconds"});
        e.speedMin = Number(*d, "speedMin", e.speedMin, where);
        e.speedMax = Number(*d, "speedMax", e.speedMax, where);
        e.direction = Number(*d, "direction", e.direction, where);
        e.spread = Number(*d, "spread", e.spread, where);
        e.gravity = Number(*d, "gravity", e.gravity, where);
        e.sizeStart = Number(*d, "sizeStart", e.sizeStart, where);
        e.sizeEnd = Number(*d, "sizeEnd", e.sizeEnd, where);
        e.spin = Number(*d, "spin", e.spin, where);
        e.colorStart = ParseColor(*d, "colorStart", e.colorStart, where);
        e.colorEnd = ParseColor(*d, "colorEnd", e.colorEnd, where);
        e.picture.name = Text(*d, "picture", "", where);
        CheckComponentFile("art", e.picture.name, Where{file_, where.object, "particles.picture"});
        o.Add<engine::Particles>(e);
    }
    if (const json* d = section("audio")) {
        auto& source = o.Add<engine::AudioSource>(engine_.Audio());
        source.clip.name = Text(*d, "clip", "", where);
        CheckComponentFile("sfx", source.clip.name, Where{file_, where.object, "audio.clip"});
        source.loop = Bool(*d, "loop", false, where);
        source.volume = Number(*d, "volume", 1, where, {0, 1, "between 0 and 1"});
    }
    if (auto it = def.find("behaviours"); it != def.end()) {
        if (!it->is_array())
            Where{file_, where.object, "behaviours"}.Fail("expected an array");
        for (const auto& b : *it) {
            std::string cls = b.is_object() ? Text(b, "class", "", where) : "";
            // A class may be known to the registry and still have no create function. Such a class
            // can be named by a button's operation, but not added to an object.
            const engine::ClassInfo* info = engine_.GetRegistry().Find(cls);
            if (!info || !info->create)
                Where{file_, where.object, "behaviours"}.Fail("no behaviour class '" + cls + "'");
            engine::Behaviour& behaviour = engine_.GetWorld().AddBehaviour(o, *info);
            auto fields = b.find("fields");
            // Reading the fields waits for BindAll because they may point at objects that have not
            // been made yet.
            pending_.push_back({&behaviour, fields == b.end() ? nullptr : &*fields, where.object});
        }
    }
}

engine::Button& Builder::AddButton(engine::GameObject& o, const json& d, const Where& where) {
    auto& button = o.Add<engine::Button>();
    button.interactable = Bool(d, "interactable", true, where);
    auto click = d.find("onClick");
    if (click == d.end())
        return button;
    Where at{file_, where.object, "button.onClick"};
    if (!click->is_object())
        at.Fail("expected {\"class\", \"op\", \"args\"} and/or {\"hide\"}");
    std::string hide = Text(*click, "hide", "", at);
    if (!hide.empty())
        hides_.push_back({&button, hide, where.object});
    // A click with only {"hide": "Menu"} binds no operation. One that also has "class" or "op"
    // binds both, and one without a hide must name an operation, so it goes on to be checked as
    // such.
    if (hide.empty() || click->contains("class") || click->contains("op"))
        BindOperation(button, *click, at);
    return button;
}

// Class, operation and number of arguments are checked while loading, so a wrong name shows up
// then and not at the first click. The instance is looked up at the click instead, since it may
// come and go while the screen is open.
void Builder::BindOperation(engine::Button& button, const json& click, const Where& at) {
    std::string cls = Text(click, "class", "", at);
    std::string opName = Text(click, "op", "", at);
    std::string target = Text(click, "target", "", at);
    json args = click.value("args", json::array());
    const engine::ClassInfo* info = engine_.GetRegistry().Find(cls);
    if (!info)
        at.Fail("no class '" + cls + "'");
    const engine::OperationInfo* op = info->FindOperation(opName);
    if (!op)
        at.Fail("class '" + cls + "' has no operation '" + opName + "'");
    if (!args.is_array() || args.size() != op->arity)
        at.Fail("operation '" + opName + "' takes " + std::to_string(op->arity) + " argument(s)");
    engine::Engine* engine = &engine_;
    // Captures the engine, not the builder, which is gone by the time of a click. Arguments and
    // target are copied for the same reason; the class and operation are pointers into the
    // registry and rely on its entries staying in place.
    button.onClick = [engine, info, op, args, target]() {
        // The inner function captures by reference, so Guard has to run it before it returns.
        engine->Guard(info->name, op->name, [&] {
            engine::Behaviour* self = nullptr;
            // A static operation runs with a null instance. Otherwise a target path narrows the
            // search to one object, where the class must match exactly, not through a base class,
            // and the last match wins; with no target, the first of the class's instances is used.
            // A target that finds nothing does not fall back to that first instance.
            if (!op->isStatic) {
                if (!target.empty()) {
                    if (engine::GameObject* t = engine->GetWorld().Find(target))
                        for (const auto& c : t->Components())
                            if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && &b->Class() == info)
                                self = b;
                } else if (!info->instances.empty()) {
                    self = info->instances.front();
                }
                if (!self)
                    throw engine::Error("no live " + info->name);
            }
            op->invoke(self, args);
        });
    };
}

// A close control that only hides its panel needs no game operation: the layout names the object, found
// once the whole screen is built (it may come later in the file), and the click hides it after the
// operation, if any, has run.
void Builder::BindHides() {
    for (const auto& h : hides_) {
        // Kept as an ObjectRef because the panel may be gone when the button is clicked, possibly
        // destroyed by the operation that runs just before; Get is then checked for null.
        engine::ObjectRef panel = engine_.GetWorld().Find(h.path);
        if (!panel)
            Where{file_, h.object, "button.onClick.hide"}.Fail("no object at path '" + h.path + "'");
        // The operation bound earlier is moved into the new handler, which takes its place. It is
        // empty for a button that only hides, hence the test before the call.
        std::function<void()> operation = std::move(h.button->onClick);
        h.button->onClick = [operation = std::move(operation), panel] {
            if (operation)
                operation();
            if (engine::GameObject* shown = panel.Get())
                shown->SetActive(false);
        };
    }
    hides_.clear();
}

// Reads the named states and their tracks into the component. An animator without "states" is
// allowed and stays empty. Errors name the state, as in "animator.states.open", but not the track
// or key within it.
void Builder::AddAnimator(engine::GameObject& o, const json& d, const Where& where) {
    auto& animator = o.Add<engine::Animator>();
    animator.log = &engine_.GetLog();
    animator.SetEnabled(Bool(d, "enabled", true, where));
    auto states = d.find("states");
    if (states == d.end())
        return;
    if (!states->is_object())
        Where{file_, where.object, "animator.states"}.Fail("expected an object of states");
    for (auto& [name, s] : states->items()) {
        Where at{file_, where.object, "animator.states." + name};
        if (!s.is_object())
            at.Fail("expected a JSON object");
        engine::AnimationState state;
        state.duration = Number(s, "duration", 0, at, kSeconds);
        state.loop = Bool(s, "loop", false, at);
        state.next = Text(s, "next", "", at);
        // The loop runs over a copy that ends with it, so each track takes its own strings and
        // numbers. An entry that is not an object reads as one with no property and is refused
        // below as an unknown one.
        for (const auto& t : s.value("tracks", json::array())) {
            engine::AnimationTrack track;
            track.target = Text(t, "target", "", at);
            std::string p = Text(t, "property", "", at);
            using P = engine::AnimationTrack::Property;
            static const std::map<std::string, P> properties = {
                {"x", P::X},         {"y", P::Y},           {"scale", P::Scale},    {"rotation", P::Rotation},
                {"alpha", P::Alpha}, {"active", P::Active}, {"picture", P::Picture}};
            auto pi = properties.find(p);
            if (pi == properties.end())
                at.Fail("unknown track property '" + p + "'");
            track.property = pi->second;
            for (const auto& k : t.value("keys", json::array())) {
                // The form is checked before the range, so that [0.5, "a"] is told what a key
                // looks like. A key such as [0.5, 120] then has its time held to 0 to 3600 seconds
                // and its value to the general range.
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                    at.Fail("a key is [time, value]");
                track.keys.emplace_back(static_cast<float>(CheckedNumber(k[0], kSeconds, at)),
                                        static_cast<float>(CheckedNumber(k[1], kAnywhere, at)));
            }
            for (const auto& k : t.value("pictures", json::array())) {
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_string())
                    at.Fail("a picture key is [time, file]");
                CheckComponentFile("art", k[1].get<std::string>(), at);
                track.pictures.emplace_back(static_cast<float>(CheckedNumber(k[0], kSeconds, at)),
                                            k[1].get<std::string>());
            }
            state.tracks.push_back(std::move(track));
        }
        animator.states.emplace(name, std::move(state));
    }
}

// Binds one behaviour's layout fields from its "fields" object.
class BindVisitor : public engine::FieldVisitor {
public:
    // Made anew for each behaviour. The class's instanceFields function calls Visit for the fields
    // it declares, and CheckUnknown must come after that, since it relies on the names collected
    // on the way. The fields pointer may be null, which counts as no field given.
    BindVisitor(engine::LayoutBinding& layout, const std::string& file, const std::string& object,
                const json* fields)
        : layout_(layout), file_(file), object_(object), fields_(fields) {}

    void Visit(const engine::FieldInfo& f) override {
        const json* value = nullptr;
        if (fields_)
            if (auto it = fields_->find(f.name); it != fields_->end())
                value = &*it;
        // Remembers that the behaviour knows this name; whatever is left over at the end is
        // unknown.
        if (value)
            bound_.insert(f.name);
        Where where{file_, object_, f.name};
        // A field without this flag belongs to the game: giving it is an error and leaving it out
        // is normal. For the others it is the reverse, unless they are marked optional, in which
        // case the behaviour keeps its own default.
        if (!(f.flags & engine::FromLayout)) {
            if (value)
                where.Fail("is set by the game, not by layout data");
            return;
        }
        if (!value) {
            if (!(f.flags & engine::Optional))
                where.Fail("missing");
            return;
        }
        if (!f.slot.type->fromLayout)
            where.Fail("cannot be given by layout data");
        try {
            // Writes straight into the behaviour's member through its slot. The reader may call
            // back into the builder to resolve an object or check a file.
            f.slot.type->fromLayout(f.slot.value, *value, layout_);
        } catch (const engine::ValueError& e) {
            // When the problem lies inside a larger value, its place is added to the field's name,
            // so "items" with the inner place "2" is reported as "items.2".
            if (!e.At().empty())
                where.field += "." + e.At();
            where.Fail(e.what());
        }
    }

    void CheckUnknown() const {
        if (!fields_)
            return;
        if (!fields_->is_object())
            Where{file_, object_, "fields"}.Fail("expected a JSON object");
        for (auto& [key, value] : fields_->items())
            if (!bound_.contains(key))
                Where{file_, object_, key}.Fail("unknown field");
    }

private:
    engine::LayoutBinding& layout_;
    const std::string& file_;
    const std::string& object_;
    const json* fields_;
    std::set<std::string> bound_;
};

// The second pass, run once all objects exist. For each behaviour the fields are bound, leftovers
// are refused, and only then is the behaviour asked to judge its own set-up, since CheckLayout may
// look at the bound values. A behaviour whose class declares no fields still goes through, so
// fields given to it are reported.
void Builder::BindAll() {
    BindHides();
    for (const auto& p : pending_) {
        BindVisitor bind(*this, file_, p.path, p.fields);
        if (p.behaviour->Class().instanceFields)
            p.behaviour->Class().instanceFields(*p.behaviour, bind);
        bind.CheckUnknown();
        // An empty answer means that the behaviour accepts its layout.
        std::string problem = p.behaviour->CheckLayout();
        if (!problem.empty())
            Where{file_, p.path, ""}.Fail(problem);
    }
    pending_.clear();
}

// Makes the top-level objects in the order of the file. The null that Create gives for a survivor
// already present needs no handling here.
void BuildInto(Builder& builder, const json& objects, const std::string& file) {
    if (!objects.is_array())
        throw LayoutError(file + ": \"objects\" must be an array");
    for (const auto& def : objects)
        builder.Create(def, nullptr, "");
}

} // namespace

// Templates are optional: without the file the JSON stays null, CheckAll passes over it and
// BuildTemplate finds no template. A file that exists but is damaged stops construction.
ScreenLoader::ScreenLoader(fs::path dataDir) : dataDir_(std::move(dataDir)) {
    fs::path file = dataDir_ / "screens" / "templates.json";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        templates_ = {file.string(), ReadLayout(file)};
        if (!templates_.json.is_object() || !templates_.json.value("templates", json::object()).is_object())
            throw LayoutError(file.string() + ": expected {\"templates\": {NAME: OBJECT}}");
    }
}

// Adding a number again replaces its layout. The new one is stored only after it has been read and
// checked, so a failure leaves the earlier one in place. Whether "objects" is an array is seen
// only when the screen is built.
void ScreenLoader::AddScreen(int number, const std::string& fileName) {
    fs::path file = dataDir_ / "screens" / fileName;
    Source source{file.string(), ReadLayout(file)};
    if (!source.json.is_object() || !source.json.contains("objects"))
        throw LayoutError(source.file + ": expected {\"objects\": [...]}");
    screens_[number] = std::move(source);
}

void ScreenLoader::BuildScreen(engine::Engine& engine, int number) const {
    auto it = screens_.find(number);
    if (it == screens_.end())
        throw LayoutError("no layout data for screen " + std::to_string(number));
    // The builder keeps references and pointers into the stored source, so that entry must not be
    // replaced during the build.
    Builder builder(engine, it->second.file, dataDir_);
    BuildInto(builder, it->second.json["objects"], it->second.file);
    builder.BindAll();
    builder.WakeAll();
}

// Returns the object bound but not yet woken, or null when the template is a survivor that is
// already in the world.
engine::GameObject* ScreenLoader::BuildTemplate(engine::Engine& engine, std::string_view name) const {
    // Either branch gives a temporary, so this is a copy of the templates that lives until the
    // function returns. BindAll must therefore run before then, while the field pointers kept by
    // Create still lead into it.
    const json& all = templates_.json.is_object() ? templates_.json["templates"] : json();
    auto it = all.is_object() ? all.find(std::string(name)) : all.end();
    if (!all.is_object() || it == all.end())
        throw engine::Error("no template '" + std::string(name) + "'");
    Builder builder(engine, templates_.file, dataDir_);
    engine::GameObject* object = builder.Create(*it, nullptr, "");
    builder.BindAll();
    return object; // the engine wakes it
}

// A trial build of every loaded screen and template: objects are made and bound but never woken,
// and no button operation is run. The first problem ends the check and goes to the caller. Each
// build is destroyed before the next begins, so a path that exists only in one screen cannot hide
// a mistake in another.
void ScreenLoader::CheckAll(engine::Engine& engine) const {
    for (const auto& [number, source] : screens_) {
        Builder builder(engine, source.file, dataDir_);
        try {
            BuildInto(builder, source.json["objects"], source.file);
            builder.BindAll();
        } catch (...) {
            // Half-built objects are removed before the error travels on, so a failed check leaves
            // none of its roots in the world.
            builder.DestroyAll();
            throw;
        }
        builder.DestroyAll();
    }
    if (templates_.json.is_object())
        for (auto& [name, def] : templates_.json["templates"].items()) {
            // Each template gets its own builder and stands alone, so its paths have to resolve
            // without the other templates.
            Builder builder(engine, templates_.file, dataDir_);
            try {
                builder.Create(def, nullptr, "");
                builder.BindAll();
            } catch (...) {
                builder.DestroyAll();
                throw;
            }
            builder.DestroyAll();
        }
}

} // namespace config
