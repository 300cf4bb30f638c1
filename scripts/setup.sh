#!/usr/bin/env bash
# Installs what the build needs from Debian's packages, and only what is missing.
set -euo pipefail
# clang builds the tests (it compiles this code about twice as fast as g++ under the sanitizers;
# libclang-rt-dev holds its sanitizer runtimes) and lld links them.
# python3 runs the check that the HART common tables files still match their reference data, and
# the check that every #include stays within its target's dependencies.
# acl gives setfacl, with which Upraise grants its folders.
packages=(g++ clang libclang-rt-dev lld cmake ninja-build libxml2-dev googletest libgtest-dev libbenchmark-dev libcli11-dev python3 acl)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
