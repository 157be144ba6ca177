#pragma once
// The analytics service: a check that its dependencies are in place, and event logging.
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace platform {

// What the dependency check found: everything available, or the failure it ran into, by name.
class DependencyStatus {
public:
    static DependencyStatus Available() { return DependencyStatus(true, "Available"); }
    static DependencyStatus Failure(std::string name) { return DependencyStatus(false, std::move(name)); }

    bool AllAvailable() const { return available_; }
    const std::string& Name() const { return name_; }

private:
    DependencyStatus(bool available, std::string name) : available_(available), name_(std::move(name)) {}
    bool available_;
    std::string name_;
};

class Analytics {
public:
    using Checked = std::function<void(const DependencyStatus& status)>;
    using Params = std::map<std::string, std::string>;

    virtual ~Analytics() = default;

    // Checks (and where it can, fixes) what the service needs, and reports once. The report may come
    // on another thread, and never from inside this call.
    virtual void CheckDependencies(Checked done) = 0;
    virtual void LogEvent(const std::string& name, const Params& params) = 0;
};

} // namespace platform
