# Sourced by the other scripts: installs the Debian packages the build needs,
# only those that are missing, so a ready machine pays nothing.
numora_packages="cmake make g++ qt6-base-dev qt6-translations-l10n qt6-gtk-platformtheme libgtest-dev fonts-dejavu-core fonts-dejavu-extra fonts-liberation locales desktop-file-utils xvfb xauth xdotool clang libclang-rt-dev clang-format strace xfsprogs openssh-server openssh-client sshfs fuse3 libfuse3-dev pkg-config cups printer-driver-cups-pdf poppler-utils"

numora_install_missing() {
  local missing=""
  for p in $numora_packages "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# Configures a build tree once.
numora_configure() {
  local dir="$1"; shift
  [ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" "$@"
}

# Configures (once) and builds the whole tree with all cores.
numora_build() {
  numora_configure "$@"
  cmake --build "$1" -j "$(nproc)"
}
