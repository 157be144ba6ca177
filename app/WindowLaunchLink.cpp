#include "app/WindowLaunchLink.h"

#include <chrono>

#include "backends/desktop/LinkSocket.h"

namespace app {

namespace {
// A running game answers within a frame or two, ten frames a second when hidden; this leaves room for
// one that is still binding its socket.
constexpr auto kHandOffTimeout = std::chrono::seconds(3);
} // namespace

LaunchDecision DecideLaunch(const LinkArguments& arguments, std::ostream& err) {
    LaunchDecision decision;
    if (arguments.value)
        decision.links.launch = desktop::ReadDeepLinkValue(*arguments.value);
    else if (arguments.url)
        decision.links.launch = desktop::ReadDeepLinkUrl(*arguments.url);
    const std::filesystem::path folder = desktop::RuntimeFolder();
    decision.links.listener = std::make_unique<desktop::LinkListener>(folder);
    if (decision.links.listener->GetState() != desktop::LinkListener::State::AnotherGame ||
        !decision.links.launch || !decision.links.launch->Ok())
        return decision;
    const desktop::HandOff handOff =
        desktop::HandOffLink(folder, decision.links.launch->value, kHandOffTimeout);
    switch (handOff.result) {
    case desktop::HandOff::Result::Delivered:
        decision.exitCode = 0;
        break;
    case desktop::HandOff::Result::Failed:
        err << "tessarin: the link was not handed to the running game: " << handOff.problem << '\n';
        decision.exitCode = 1;
        break;
    case desktop::HandOff::Result::NoGame:
        // The lock's holder never listened (its socket could not be made): this launch plays the link.
        break;
    }
    return decision;
}

} // namespace app
