#!/usr/bin/env python3
"""Fails when an #include crosses a layer, naming the file, the line and the rule.

engine/ includes only engine/, the C++ standard library and nlohmann/json: no SDL, no OS header.
platform/ and config/ never include backends/, app/ or game code.
The game folders never include backends/, app/ or SDL.
"""
import re
import subprocess
import sys
from pathlib import Path

GAME = ("gameplay/", "profile/", "ads/", "frontend/", "rewards/", "online/")

# Every header of the C++20 standard library, the C ones in their <cname> form included.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert ccomplex cctype cerrno cfenv cfloat charconv chrono
cinttypes ciso646 climits clocale cmath codecvt compare complex concepts condition_variable coroutine
csetjmp csignal cstdalign cstdarg cstdbool cstddef cstdint cstdio cstdlib cstring ctgmath ctime cuchar
cwchar cwctype deque exception execution filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
unordered_map unordered_set utility valarray variant vector version
""".split())

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    if path.startswith("engine/"):
        return "engine"
    if path.startswith(("platform/", "config/")):
        return "platform-config"
    if path.startswith(GAME):
        return "game"
    return None


def problem(layer, quoted, name):
    if layer == "engine":
        if quoted:
            return None if name.startswith("engine/") else "engine/ includes only engine/"
        if name in STANDARD or name.startswith("nlohmann/"):
            return None
        return "engine/ includes only the standard library and nlohmann/json (no SDL, no OS header)"
    if layer == "platform-config":
        if quoted and name.startswith(("backends/", "app/") + GAME):
            return "platform/ and config/ never include backends/, app/ or game code"
        return None
    if layer == "game":
        if quoted and name.startswith(("backends/", "app/")):
            return "game code never includes backends/ or app/"
        if name.startswith("SDL"):
            return "game code never includes SDL"
    return None


def main():
    root = Path(__file__).resolve().parent.parent
    tracked = subprocess.run(["git", "ls-files", "--", "*.h", "*.hpp", "*.cpp", "*.cc"], cwd=root, check=True,
                             capture_output=True, text=True).stdout.split()
    found = []
    checked = 0
    for path in tracked:
        layer = layer_of(path)
        if not layer:
            continue
        checked += 1
        lines = (root / path).read_text(encoding="utf-8").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if match:
                why = problem(layer, match.group(1) == '"', match.group(2))
                if why:
                    found.append(f"  {path}:{number}: {match.group(2)}: {why}")
    if found:
        print("check-layers: includes that cross a layer:", file=sys.stderr)
        print("\n".join(found), file=sys.stderr)
        return 1
    print(f"check-layers: the includes of {checked} files keep to their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
