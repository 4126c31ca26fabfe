#!/usr/bin/env bash
# Installs what the build needs (Debian packages, only when missing), then
# configures and builds.
#   KINET_BUILD_DIR  build folder (default build/)
#   KINET_SANITIZE   ON: ASan + UBSan, sources lightly optimised (the test build)
#   KINET_BENCH      ON: also the benchmarks under bench/ (default OFF)
#   KINET_TARGETS    what to build, space-separated (default everything)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KINET_BUILD_DIR:-$root/build}
sanitize=${KINET_SANITIZE:-OFF}
bench=${KINET_BENCH:-OFF}
read -r -a targets <<< "${KINET_TARGETS:-}"

packages=(
  build-essential cmake ninja-build pkg-config ccache python3 clang
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libjson-c-dev
  libogg-dev libvorbisidec-dev libopenal-dev libalut-dev libfreetype-dev
  libbox2d-dev libzip-dev libutf8proc-dev libsdl2-dev libcurl4-openssl-dev
  libssl-dev libffi-dev libgl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  lua5.4 python3-numpy python3-pil xvfb xdotool xfonts-base fonts-dejavu-core vorbis-tools
  libmpg123-dev lame
  glslang-dev glslang-tools libspirv-cross-c-shared-dev spirv-cross
  nodejs
)
# The build folder remembers the package list of the last set-up that
# passed; while the list is the same, nothing is asked of dpkg.
packages_stamp="$build_dir/.kinet-packages"
if [ ! -f "$packages_stamp" ] || [ "$(cat "$packages_stamp")" != "${packages[*]}" ]; then
  # One query for all of them (dpkg-query fails for a name it has never
  # heard of, and still lists the others).
  declare -A installed=()
  while read -r name want ok state; do
    [ "$want $ok $state" = "install ok installed" ] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
  missing=()
  for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  mkdir -p "$build_dir"
  printf '%s' "${packages[*]}" > "$packages_stamp"
fi

build_type=Release
flags=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG")
# The sanitizer build keeps assertions on and line tables for its reports.
# -Og compiles in three quarters of the time -O1 takes, and the suite runs
# about as fast; it also inlines less, so where two classes share a name and
# the linker keeps one's members for both, the sanitizers see the wrong call.
if [ "$sanitize" = "ON" ]; then
  build_type=Debug
  flags=(-DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1")
fi
# The Python the packages above installed their modules for (a version
# manager's shim earlier on PATH is slow to start and lacks them).
python=()
[ -x /usr/bin/python3 ] && python=(-DPython3_EXECUTABLE=/usr/bin/python3)
configure=(cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DKINET_SANITIZE="$sanitize"
  -DKINET_BENCH="$bench" "${flags[@]}" "${python[@]}")
# Configure only a new build folder or one set up with other options; after
# that ninja re-runs CMake by itself when a CMakeLists file changes.
stamp="$build_dir/.kinet-configure"
if [ ! -f "$build_dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "${configure[*]}" ]; then
  "${configure[@]}" >/dev/null
  mkdir -p "$build_dir"
  printf '%s' "${configure[*]}" > "$stamp"
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build_dir" --target "${targets[@]}"
else
  cmake --build "$build_dir"
fi
