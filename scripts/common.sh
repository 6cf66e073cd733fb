# Shared by scripts/run and scripts/test: installs the Debian packages a script lists, only
# when some are missing, and checks that the tools a script relies on are there.
set -euo pipefail

vantrel_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}) and run this script again." >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# vantrel_check_tool_packages LISTED_PACKAGES... -- TOOL:PACKAGE...
# Fails unless every package that brings one of the tools is among the listed packages, which
# are the ones the script installs. Runs before anything is installed and looks at no installed
# file, so a machine where someone installed a tool by hand cannot hide a missing install step.
vantrel_check_tool_packages() {
    local listed=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        listed+=("$1")
        shift
    done
    shift
    local entry pkg known listedPkg bad=0
    for entry in "$@"; do
        pkg="${entry#*:}"
        known=0
        for listedPkg in "${listed[@]}"; do
            [ "$listedPkg" = "$pkg" ] && known=1
        done
        if [ $known -eq 0 ]; then
            echo "The tests start ${entry%%:*}, but this script does not install its package $pkg." >&2
            bad=1
        fi
    done
    [ $bad -eq 0 ] || exit 1
}

# vantrel_check_tools TOOL:PACKAGE...
# Fails, naming the package, for every tool that is not on the PATH.
vantrel_check_tools() {
    local entry bad=0
    for entry in "$@"; do
        # Daemons such as ser2net live in /usr/sbin, outside a user's PATH on Debian.
        if ! PATH="$PATH:/usr/sbin:/sbin" command -v "${entry%%:*}" >/dev/null 2>&1; then
            echo "${entry%%:*} is missing: install the package ${entry#*:}." >&2
            bad=1
        fi
    done
    [ $bad -eq 0 ] || exit 1
}
