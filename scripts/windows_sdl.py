#!/usr/bin/env python3
"""SDL2, SDL2_net and SDL2_image for the Windows cross-build.

Fetches Debian's source packages through a private apt folder (the
machine's own apt setup is only read, for the mirror it already uses),
checks each upstream tarball against the SHA-256 its .dsc names, builds the
three libraries static with MinGW-w64 and installs them into one prefix.
The prefix is reused while the source versions, the compiler and the
toolchain file stay the same; Debian's patches are never applied (the
Linux packaging is all they change).

Usage: windows_sdl.py BUILD_FOLDER    prints the prefix on standard output.
The prefix is BUILD_FOLDER/windows-sdl/KEY, KEY a digest of what it was
built from. QV_WINDOWS_SDL_CACHE=FOLDER names another tree's windows-sdl
folder to reuse a prefix from (only read, and only when its KEY matches).
"""

import fcntl
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOLCHAIN = os.path.join(ROOT, "cmake", "mingw-w64-x86_64.cmake")
SUITE = "bookworm"

# Debian source package, upstream version, CMake options of the static build.
LIBRARIES = [
    ("libsdl2", "2.26.5", [
        "-DSDL_SHARED=OFF", "-DSDL_STATIC=ON", "-DSDL_TEST=OFF",
        "-DSDL2_DISABLE_UNINSTALL=ON",
    ]),
    ("libsdl2-net", "2.2.0", [
        "-DBUILD_SHARED_LIBS=OFF", "-DSDL2NET_SAMPLES=OFF", "-DSDL2NET_INSTALL=ON",
    ]),
    # stb and miniz, built into SDL2_image, read and write PNG; the formats
    # that need libraries of their own stay out.
    ("libsdl2-image", "2.6.3", [
        "-DBUILD_SHARED_LIBS=OFF", "-DSDL2IMAGE_SAMPLES=OFF", "-DSDL2IMAGE_INSTALL=ON",
        "-DSDL2IMAGE_VENDORED=OFF", "-DSDL2IMAGE_DEPS_SHARED=OFF",
        "-DSDL2IMAGE_BACKEND_STB=ON", "-DSDL2IMAGE_BACKEND_WIC=OFF",
        "-DSDL2IMAGE_AVIF=OFF", "-DSDL2IMAGE_JXL=OFF", "-DSDL2IMAGE_TIF=OFF",
        "-DSDL2IMAGE_WEBP=OFF",
    ]),
]


def say(text):
    print(f"windows-sdl: {text}", file=sys.stderr, flush=True)


def fail(text):
    say(text)
    sys.exit(1)


def run(cmd, **kwargs):
    result = subprocess.run(cmd, **kwargs)
    if result.returncode != 0:
        fail(f"{cmd[0]} failed (exit status {result.returncode}): {' '.join(cmd)}")
    return result


# --- The mirror the machine's apt already uses --------------------------------

def _one_line_entries(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            kind, words = words[0], words[1:]
            options = {}
            if words and words[0].startswith("["):
                text = []
                while words:
                    text.append(words.pop(0))
                    if text[-1].endswith("]"):
                        break
                for item in " ".join(text).strip("[]").split():
                    key, _, value = item.partition("=")
                    options[key.lower()] = value
            if len(words) < 3:
                continue
            yield {"types": [kind], "uris": [words[0]], "suites": [words[1]],
                   "components": words[2:], "signed-by": options.get("signed-by", "")}


def _deb822_entries(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for stanza in re.split(r"\n\s*\n", text):
        fields = {}
        key = None
        for line in stanza.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and key:
                fields[key] += "\n" + line.strip()
                continue
            key, sep, value = line.partition(":")
            if not sep:
                key = None
                continue
            key = key.strip().lower()
            fields[key] = value.strip()
        if fields.get("enabled", "yes").lower() == "no" or "uris" not in fields:
            continue
        yield {"types": fields.get("types", "").split(),
               "uris": fields.get("uris", "").split(),
               "suites": fields.get("suites", "").split(),
               "components": fields.get("components", "").split(),
               "signed-by": fields.get("signed-by", "")}


def find_mirror(list_file="/etc/apt/sources.list", parts="/etc/apt/sources.list.d"):
    """The first Debian archive the machine's apt lists for the suite's main
    component, with its keyring, read from the configuration as it is now;
    None when there is none."""
    entries = []
    if os.path.isfile(list_file):
        entries += _one_line_entries(list_file)
    for path in sorted(glob.glob(f"{parts}/*")):
        if path.endswith(".list"):
            entries += _one_line_entries(path)
        elif path.endswith(".sources"):
            entries += _deb822_entries(path)
    for entry in entries:
        if not set(entry["types"]) & {"deb", "deb-src"}:
            continue
        if SUITE in entry["suites"] and "main" in entry["components"]:
            keyring = entry["signed-by"]
            # An inline key block is not a file name; apt then falls back on
            # its trusted keys, as it does for the system's entry.
            if keyring and ("\n" in keyring or not os.path.isfile(keyring)):
                keyring = ""
            return entry["uris"][0].rstrip("/"), keyring
    return None


# --- Sources -----------------------------------------------------------------

def apt_options(folder):
    return ["-o", "Dir::Etc::SourceList=/dev/null",
            "-o", f"Dir::Etc::SourceParts={folder}/sources.list.d",
            "-o", f"Dir::State::Lists={folder}/lists",
            "-o", f"Dir::Cache={folder}/cache",
            "-o", "Dir::Cache::pkgcache=", "-o", "Dir::Cache::srcpkgcache=",
            "-o", "Debug::NoLocking=0", "-q"]


def parse_dsc(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    version = re.search(r"^Version:\s*(\S+)", text, re.M)
    block = re.search(r"^Checksums-Sha256:\s*\n((?:[ \t].*\n?)+)", text, re.M)
    if not version or not block:
        fail(f"{path} names no version or no SHA-256 sums")
    sums = {}
    for line in block.group(1).splitlines():
        parts = line.split()
        if len(parts) == 3:
            sums[parts[2]] = parts[0]
    return version.group(1), sums


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for chunk in iter(lambda: f.read(1 << 20), b""):
            digest.update(chunk)
    return digest.hexdigest()


def fetch_sources(folder):
    """Downloads the three source packages into folder/src and returns, per
    package, the checked upstream tarball."""
    found = find_mirror()
    if found is None:
        fail(f"no Debian archive for '{SUITE} main' in /etc/apt/sources.list or "
             "/etc/apt/sources.list.d; add one (for instance deb.debian.org) and run again")
    mirror, keyring = found
    say(f"source packages from {mirror} ({SUITE} main)")
    os.makedirs(f"{folder}/sources.list.d", exist_ok=True)
    os.makedirs(f"{folder}/lists/partial", exist_ok=True)
    os.makedirs(f"{folder}/cache/archives/partial", exist_ok=True)
    src = f"{folder}/src"
    os.makedirs(src, exist_ok=True)
    with open(f"{folder}/sources.list.d/windows-sdl.sources", "w", encoding="utf-8") as f:
        f.write(f"Types: deb-src\nURIs: {mirror}\nSuites: {SUITE}\nComponents: main\n")
        if keyring:
            f.write(f"Signed-By: {keyring}\n")
    options = apt_options(folder)
    # apt downloads as its own unprivileged user when run as root: that user
    # must be able to write where the files go.
    if os.getuid() == 0:
        try:
            shutil.chown(folder, user="_apt")
            for sub in ("lists", "lists/partial", "cache", "cache/archives",
                        "cache/archives/partial", "src"):
                shutil.chown(f"{folder}/{sub}", user="_apt")
        except (LookupError, OSError):
            options += ["-o", "APT::Sandbox::User=root"]
    run(["apt-get", *options, "update"], stdout=sys.stderr)
    # The exit status is not the verdict: a missing Debian diff (which is
    # never used) fails the command although the upstream tarball arrived.
    packages = [name for name, _, _ in LIBRARIES]
    subprocess.run(["apt-get", *options, "source", "--download-only", *packages],
                   cwd=src, stdout=sys.stderr)
    tarballs = {}
    for name, upstream, _ in LIBRARIES:
        dscs = sorted(glob.glob(f"{src}/{name}_*.dsc"))
        if not dscs:
            fail(f"the source package {name} did not arrive (no .dsc in {src})")
        version, sums = parse_dsc(dscs[-1])
        found = version.split(":")[-1].split("-")[0].split("+")[0]
        if found != upstream:
            fail(f"{SUITE} has {name} {version}, this build wants upstream {upstream}")
        origs = [n for n in sums if ".orig.tar." in n]
        if len(origs) != 1:
            fail(f"{dscs[-1]} names {len(origs)} upstream tarballs, expected one")
        path = f"{src}/{origs[0]}"
        if not os.path.isfile(path):
            fail(f"{origs[0]} did not arrive")
        if sha256_of(path) != sums[origs[0]]:
            fail(f"{origs[0]} does not match the SHA-256 in {os.path.basename(dscs[-1])}")
        say(f"{origs[0]}: SHA-256 matches {os.path.basename(dscs[-1])}")
        tarballs[name] = path
    return tarballs


def unpack(tarball, into):
    os.makedirs(into)
    with tarfile.open(tarball) as tar:
        # Only plain files and folders inside the target, whatever the archive says.
        if hasattr(tarfile, "data_filter"):
            tar.extractall(into, filter="data")
        else:
            base = os.path.realpath(into)
            for member in tar.getmembers():
                target = os.path.realpath(os.path.join(into, member.name))
                if not (member.isfile() or member.isdir()) or \
                        os.path.commonpath([base, target]) != base:
                    fail(f"{os.path.basename(tarball)} holds an unsafe entry {member.name}")
            tar.extractall(into)
    tops = os.listdir(into)
    if len(tops) != 1:
        fail(f"{os.path.basename(tarball)} does not unpack into one folder")
    return os.path.join(into, tops[0])


# --- Build -------------------------------------------------------------------

def compiler_identity():
    text = ""
    for tool in ("x86_64-w64-mingw32-gcc-posix", "x86_64-w64-mingw32-g++-posix"):
        path = shutil.which(tool)
        if not path:
            fail(f"{tool} is not installed (scripts/install-deps.sh windows)")
        out = subprocess.run([path, "--version"], capture_output=True, text=True).stdout
        text += f"{os.path.realpath(path)} {out.splitlines()[0] if out else ''}\n"
    return text


def stamp_text():
    lines = ["windows-sdl 2"]
    for name, upstream, flags in LIBRARIES:
        lines.append(f"{name} {upstream} {' '.join(flags)}")
    lines.append(compiler_identity().strip())
    lines.append("toolchain " + sha256_of(TOOLCHAIN))
    return "\n".join(lines) + "\n"


def build(tarballs, work, prefix, jobs):
    env = dict(os.environ)
    for name, _, flags in LIBRARIES:
        source = unpack(tarballs[name], f"{work}/unpacked/{name}")
        binary = f"{work}/build/{name}"
        say(f"building {name}")
        started = time.monotonic()
        run(["cmake", "-S", source, "-B", binary, "-G", "Unix Makefiles",
             f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}", "-DCMAKE_BUILD_TYPE=Release",
             f"-DCMAKE_INSTALL_PREFIX={prefix}",
             *([f"-DSDL2_DIR={prefix}/lib/cmake/SDL2"] if name != "libsdl2" else []),
             *flags],
            env=env, stdout=subprocess.DEVNULL)
        run(["cmake", "--build", binary, "-j", str(jobs)], env=env, stdout=subprocess.DEVNULL)
        run(["cmake", "--install", binary], env=env, stdout=subprocess.DEVNULL)
        say(f"{name} built in {time.monotonic() - started:.0f} s")
    # SDL2_image's installed configuration asks for libjpeg and libpng unless
    # the libraries were vendored, although its stb backend (which this build
    # uses) needs neither.
    config = f"{prefix}/lib/cmake/SDL2_image/SDL2_imageConfig.cmake"
    with open(config, encoding="utf-8") as f:
        text = f.read()
    fixed = text
    for target in ("JPEG::JPEG", "PNG::PNG"):
        fixed = fixed.replace(f"AND NOT SDL2IMAGE_VENDORED AND NOT TARGET {target})",
                              f"AND NOT SDL2IMAGE_VENDORED AND NOT SDL2IMAGE_BACKEND_STB "
                              f"AND NOT TARGET {target})")
    if fixed.count("NOT SDL2IMAGE_BACKEND_STB") != 2:
        fail(f"{config} is not laid out as expected; cannot drop its libjpeg/libpng demand")
    with open(config, "w", encoding="utf-8") as f:
        f.write(fixed)


def stamp_matches(prefix, stamp):
    try:
        with open(f"{prefix}/stamp.txt", encoding="utf-8") as f:
            return f.read() == stamp
    except OSError:
        return False


def main():
    if len(sys.argv) != 2:
        fail("usage: windows_sdl.py BUILD_FOLDER")
    build_dir = os.path.abspath(sys.argv[1])
    jobs = int(os.environ.get("JOBS") or os.cpu_count() or 2)
    stamp = stamp_text()
    key = hashlib.sha256(stamp.encode()).hexdigest()[:16]
    # A prefix another tree built is only read, and only when it was built
    # from the same sources with the same compiler and toolchain file.
    shared = os.environ.get("QV_WINDOWS_SDL_CACHE")
    if shared and stamp_matches(f"{os.path.abspath(shared)}/{key}", stamp):
        say(f"reusing {os.path.abspath(shared)}/{key}")
        print(f"{os.path.abspath(shared)}/{key}")
        return
    cache = f"{build_dir}/windows-sdl"
    prefix = f"{cache}/{key}"
    os.makedirs(cache, exist_ok=True)
    # One builder per prefix: a second run on the same folder waits, then reuses.
    with open(f"{cache}/{key}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if stamp_matches(prefix, stamp):
            say(f"reusing {prefix}")
            print(prefix)
            return
        started = time.monotonic()
        # The stamp is written last, so a prefix with a stamp is always whole.
        shutil.rmtree(prefix, ignore_errors=True)
        work = tempfile.mkdtemp(prefix=f"{key}.work.", dir=cache)
        os.chmod(work, 0o755)
        try:
            tarballs = fetch_sources(f"{work}/apt")
            build(tarballs, work, prefix, jobs)
            with open(f"{prefix}/stamp.txt", "w", encoding="utf-8") as f:
                f.write(stamp)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    # Prefixes of older versions, compilers or toolchain files go.
    for old in glob.glob(f"{cache}/*"):
        name = os.path.basename(old)
        if not name.startswith(key) and "." not in name and os.path.isdir(old):
            shutil.rmtree(old, ignore_errors=True)
            try:
                os.remove(f"{old}.lock")
            except OSError:
                pass
    say(f"SDL prefix ready in {time.monotonic() - started:.0f} s: {prefix}")
    print(prefix)


if __name__ == "__main__":
    main()
