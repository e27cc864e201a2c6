#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; `install-deps.sh package` adds what
# building the Debian package and its test in a fresh Debian root need. Idempotent: only missing
# packages are fetched, and apt is not touched at all when everything is present.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build make pkg-config clang libclang-rt-14-dev clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # core libraries
  libssl-dev openssl nlohmann-json3-dev libutf8proc-dev libqrencode-dev
  # Qt
  qt6-base-dev qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-templates qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qml6-module-qtqml qt6-svg-dev qml6-module-qtqml-models qml6-module-qt-labs-platform qt6-qpa-plugins libqt6svg6 qt6-tools-dev-tools
  # X11 capture and input
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-xfixes0-dev libxcb-damage0-dev
  libxcb-xtest0-dev libxcb-keysyms1-dev libxcb-xkb-dev libxcb-dpms0-dev libxcb-ewmh-dev
  libxcb-icccm4-dev libx11-dev libx11-xcb-dev libxkbcommon-dev
  # video and images
  libyuv-dev libx264-dev libturbojpeg0-dev libjpeg-dev libavcodec-dev libavutil-dev libswscale-dev
  # accessibility, applications, sound, keyring, authentication
  libatspi2.0-dev at-spi2-core libglib2.0-dev libpulse-dev libspeexdsp-dev libsecret-1-dev
  libpam0g-dev
  # the GTK 3 application the accessibility tests read
  libgtk-3-dev
  # services the integration tests start
  xvfb xauth x11-xserver-utils x11-utils x11-xkb-utils xdotool openbox xserver-xorg-core
  xserver-xorg-video-dummy libpam-modules
  dbus dbus-x11 gnome-keyring libsecret-tools pulseaudio pulseaudio-utils
  # side-by-side comparisons in bench/
  ffmpeg socat
  # end-to-end tests: puts text on the test desktop's clipboard for the device to read
  xclip
  # Wayland desktops: the backends' libraries, and the headless GNOME and sway test desktops
  libwayland-dev libwayland-bin wayland-protocols libpipewire-0.3-dev libspa-0.2-dev qt6-wayland
  mutter pipewire pipewire-bin wireplumber libglib2.0-bin sway wev wl-clipboard
  # KDE: KWin's protocol descriptions, and the headless KWin test desktop (weston-info waits for it)
  plasma-wayland-protocols kwin-wayland weston
  # the package's data: icons rendered at build time, and the checks distributions run on them
  librsvg2-bin desktop-file-utils appstream man-db bash-completion systemd file
)
if [ "${1:-}" = package ]; then
  # make package (debhelper, lintian) and make package-test (a fresh Debian root)
  packages+=(dpkg-dev debhelper lintian debootstrap)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
