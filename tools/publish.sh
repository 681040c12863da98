#!/usr/bin/env bash
# Publishes packages as a signed APT repository in DIR, or brings DIR up to date with them: each
# package goes into the pool, where every earlier release stays; the suite's one component, main,
# gets its indexes from apt-ftparchive; its Release is signed (InRelease, Release.gpg) with the key
# given, from the keyring gpg reads (GNUPGHOME as usual). Copy DIR to the updates host as it is.
# Beside the suite: the public keyring and the sources entry a player adds once (docs/updates.md).
#
#   tools/publish.sh --out DIR --key KEYID [--suite SUITE] PACKAGE.deb...
#
# The suite and the repository's address come from the settings file the packages were built with
# ($HXQD_SETTINGS, default settings/production.json: "updates").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
usage() { echo "usage: $0 --out DIR --key KEYID [--suite SUITE] PACKAGE.deb..." >&2; exit 2; }
fail() { echo "publish.sh: $*" >&2; exit 1; }

out="" key="" suite=""
packages=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || usage; out="$2"; shift 2 ;;
    --key) [ $# -ge 2 ] || usage; key="$2"; shift 2 ;;
    --suite) [ $# -ge 2 ] || usage; suite="$2"; shift 2 ;;
    --) shift; packages+=("$@"); break ;;
    -*) usage ;;
    *) packages+=("$1"); shift ;;
  esac
done
[ -n "$out" ] && [ -n "$key" ] && [ "${#packages[@]}" -gt 0 ] || usage
for tool in apt-ftparchive gpg dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done

settings="${HXQD_SETTINGS:-$root/settings/production.json}"
setting() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["updates"][sys.argv[2]])' "$settings" "$1"; }
[ -n "$suite" ] || suite="$(setting suite)"
repository="$(setting repository)"
[[ "$suite" =~ ^[A-Za-z0-9][A-Za-z0-9._-]*$ ]] || fail "the suite \"$suite\" is not a plain name"
app_id="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["appId"])' "$root/settings/identity.json")"
product="$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["productName"])' "$settings")"

# The signing key: a secret key in gpg's keyring, named by the caller. Its fingerprint names it from here on.
fingerprint="$(gpg --batch --with-colons --list-secret-keys -- "$key" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')"
[ -n "$fingerprint" ] || fail "no secret key \"$key\" in gpg's keyring (${GNUPGHOME:-~/.gnupg})"

# --- the pool: every release ever published, never changed -----------------------------------------
mkdir -p "$out"
out="$(cd "$out" && pwd)"
for deb in "${packages[@]}"; do
  [ -f "$deb" ] || fail "$deb is not a file"
  name="$(dpkg-deb -f "$deb" Package)" || fail "$deb is not a Debian package"
  version="$(dpkg-deb -f "$deb" Version)"
  arch="$(dpkg-deb -f "$deb" Architecture)"
  [[ "$name" =~ ^[a-z0-9][a-z0-9.+-]+$ ]] || fail "$deb: odd package name \"$name\""
  target="pool/main/${name:0:1}/$name/${name}_${version#*:}_$arch.deb"
  if [ -e "$out/$target" ]; then
    # apt would refuse a file whose hash changed under a published version: raise the version instead.
    cmp -s "$deb" "$out/$target" || fail "$name $version ($arch) is already published with other contents; publish it under a new version"
    echo "publish.sh: $name $version ($arch) is already in the pool" >&2
    continue
  fi
  mkdir -p "$(dirname "$out/$target")"
  cp "$deb" "$out/$target.part"
  mv "$out/$target.part" "$out/$target"
  echo "publish.sh: added $target" >&2
done

# --- the suite's indexes, made afresh from the whole pool, then signed -------------------------------
mapfile -t architectures < <(find "$out/pool" -name '*.deb' -exec dpkg-deb -f {} Architecture \; | grep -vx all | sort -u)
[ "${#architectures[@]}" -gt 0 ] || architectures=("$(dpkg --print-architecture)")
work="$(mktemp -d "$out/.publish-XXXXXX")"
trap 'rm -rf "$work"' EXIT
staged="$work/$suite"
for arch in "${architectures[@]}"; do
  mkdir -p "$staged/main/binary-$arch"
  (cd "$out" && apt-ftparchive --arch "$arch" packages pool/main) >"$staged/main/binary-$arch/Packages"
  gzip -9n --keep "$staged/main/binary-$arch/Packages"
done
apt-ftparchive \
  -o APT::FTPArchive::Release::Origin="$app_id" \
  -o APT::FTPArchive::Release::Label="$product" \
  -o APT::FTPArchive::Release::Suite="$suite" \
  -o APT::FTPArchive::Release::Codename="$suite" \
  -o APT::FTPArchive::Release::Architectures="${architectures[*]}" \
  -o APT::FTPArchive::Release::Components=main \
  -o APT::FTPArchive::Release::Description="$product updates" \
  release "$staged" >"$work/Release"
mv "$work/Release" "$staged/Release"
sign=(gpg --batch --yes --no-tty --local-user "$fingerprint" --digest-algo SHA512)
"${sign[@]}" --clearsign --output "$staged/InRelease" "$staged/Release"
"${sign[@]}" --armor --detach-sign --output "$staged/Release.gpg" "$staged/Release"
gpg --batch --no-tty --quiet --verify "$staged/InRelease" 2>/dev/null || fail "the signature just made does not verify"

# What a player adds once to get the first release through apt (the package brings the same two).
gpg --batch --no-tty --export --export-options export-minimal "$fingerprint" >"$work/$app_id.gpg"
sed -e "s|@HXQD_PRODUCT_NAME@|$product|g; s|@HXQD_APP_ID@|$app_id|g; s|@HXQD_UPDATES_REPOSITORY@|$repository|g" \
  -e "s|@HXQD_UPDATES_SUITE@|$suite|g; s|@HXQD_DEB_ARCHITECTURE@|${architectures[*]}|g" \
  -e "s|@HXQD_UPDATES_KEYRING@|/usr/share/keyrings/$app_id.gpg|g" \
  "$root/packaging/linux/updates.sources.in" >"$work/$app_id.sources"

# The suite is replaced whole: its indexes and their signature always come from the same run.
mkdir -p "$out/dists"
[ ! -e "$out/dists/$suite" ] || mv "$out/dists/$suite" "$work/old"
mv "$staged" "$out/dists/$suite"
mv "$work/$app_id.gpg" "$work/$app_id.sources" "$out/"
echo "publish.sh: $out/dists/$suite signed by $fingerprint (${architectures[*]})" >&2
