#!/usr/bin/env bash
# Builds the Debian packages mervak-b2b and mervak-server in a build tree of their own
# (build-pkg/, or $BUILD_DIR) with Debian's hardening flags, and checks them with lintian
# when it is installed. The packages end up in that folder; their names are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
build="${BUILD_DIR:-build-pkg}"

# Debian's compiler and linker flags, every hardening feature (fortified functions, stack
# protector, relro, immediate binding).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DMERVAK_BUILD_TESTS=OFF -DMERVAK_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)

status=0
if command -v lintian >/dev/null; then
    lintian --fail-on error "$build"/*.deb || status=$?
fi
ls -1 "$PWD/$build"/*.deb
exit "$status"
