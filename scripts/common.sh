# Shared by the scripts beside it. Each of them works from any folder, writes only below build/,
# and ends a failure with one line that says what to do.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
readonly ROOT=$PWD
readonly LINUX_PACKAGES=(g++ cmake make)
readonly WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix)

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

trap 'fail "a step failed; mend what it says above, or delete build/ and try again."' ERR

# Installs those of the Debian packages that are missing.
install_packages() {
    if ! command -v dpkg-query >/dev/null; then
        echo "This is no Debian system, so you need to have the likes of: $*"
        return
    fi
    local package missing=() sudo=()
    for package in "$@"; do
        grep -qx installed <(dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null) ||
            missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0

    local by_hand="as root, run: apt-get install --no-install-recommends ${missing[*]}"
    echo "Installing: ${missing[*]}"
    if ((EUID != 0)); then
        command -v sudo >/dev/null || fail "packages are missing and there is no sudo; $by_hand"
        sudo=(sudo)
    fi
    # A source that cannot be reached may not be one that we need; the next step will tell.
    "${sudo[@]}" apt-get update -qq || true
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        fail "the packages could not be installed; check the network, or $by_hand"
}

# Runs a command in silence, and shows its output only if it fails.
quietly() {
    local what=$1 output
    shift
    output=$("$@" 2>&1) && return
    echo "$output" >&2
    fail "$what failed; mend what it says above, or delete build/ and try again."
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    echo "Building $preset"
    quietly "configuring $preset" cmake --preset "$preset"
    quietly "building $preset" cmake --build "build/$preset" --parallel "$(nproc)" ${1:+--target "$@"}
}
