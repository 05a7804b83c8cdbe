#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Idempotent and quiet
# when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-sqlite libsqlite3-dev
    libgl-dev libsimdjson-dev libxlsxwriter-dev libbenchmark-dev openssl qtkeychain-qt6-dev libgif-dev libminizip-dev
    libcurl4-openssl-dev libsodium-dev
    libqt6sql6-psql postgresql
    xvfb xauth x11-apps imagemagick fonts-dejavu-core python3-openpyxl poppler-utils locales
    clang libclang-rt-dev clang-format
    dpkg-dev lintian systemd desktop-file-utils appstream
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Grid, export and order tests run a second time as on a Turkish system (LANG=tr_TR.UTF-8,
# the decimal comma in the C library's numbers): the locale must exist.
if ! locale -a 2>/dev/null | grep -qix 'tr_TR\.utf-\?8'; then
    echo "Generating the tr_TR.UTF-8 locale"
    $SUDO localedef -i tr_TR -c -f UTF-8 tr_TR.UTF-8
fi
