/*
 * Passes a behaviour's delayed calls and routines on to the engine's scheduler, with the behaviour
 * itself as their owner. Nothing is queued here, so engine_ and class_ must be set before these
 * methods run.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/Registry.h"

namespace engine {

void Behaviour::AddCall(const MemberCall& call, double delay, double interval) {
    engine_->GetScheduler().AddCall(*this, call, NameOf(call.bytes, sizeof(call.bytes)), delay, interval);
}

void Behaviour::CancelCalls(const MemberCall* only) {
    engine_->GetScheduler().CancelCalls(*this, only);
}

bool Behaviour::HasCall(const MemberCall& call) const {
    return engine_->GetScheduler().HasCall(*this, call);
}

void Behaviour::AddRoutine(Routine routine, const char* name) {
    engine_->GetScheduler().AddRoutine(*this, std::move(routine), name);
}

void Behaviour::StopAllRoutines() {
    engine_->GetScheduler().StopRoutines(*this);
}

// Looks the member pointer up by its raw bytes; an unregistered one gets a placeholder, so callers
// never receive null.
const char* Behaviour::NameOf(const void* member, std::size_t size) const {
    const char* name = class_->NameOfMember(member, size);
    return name ? name : "(unregistered operation)";
}

} // namespace engine
