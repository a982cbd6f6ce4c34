#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, skipping those already present.
set -euo pipefail
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libsqlcipher-dev zlib1g-dev libjpeg-dev
      libgtest-dev libgmock-dev libbenchmark-dev qt6-translations-l10n fonts-liberation
      qt6-base-private-dev xvfb openbox libxtst-dev
      clang libclang-rt-14-dev libssl-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
