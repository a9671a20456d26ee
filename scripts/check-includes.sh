#!/usr/bin/env bash
# Checks that the product code's includes follow the layer direction of docs/ARCHITECTURE.md:
# a file includes only from its own library and the libraries that one links (as CMake links
# them), and never from tests/, tools/ or support/. System includes <...> are not checked.
# Fails listing each include that runs against the direction: scripts/check-includes.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
exec python3 - <<'EOF'
import os, re, subprocess, sys

# Folder (with what lies under it; the longest match wins) -> the library its code goes into.
# None: above everything; may include anything, and nothing of the product includes from it.
FOLDERS = {
    "Platform": "kt_platform", "Platform/X11": "kt_platform_x11",
    "KantilFrame/Base": "kt_base", "KantilFrame/Math": "kt_base",
    "KT_Files": "kt_base", "KT_View": "kt_base",
    "KantilFrame/Objects": "kt_core", "KantilFrame/Circuits": "kt_core",
    "KantilFrame/Midi": "kt_core", "KantilFrame/Parameters": "kt_core",
    "KantilFrame/Scripts": "kt_core", "KantilFrame/Modules": "kt_core",
    "KantilFrame/Voices": "kt_core",
    "ObjectLibrary": "kt_objectlibrary",
    "KT_Files/NKS": "kt_nks",
    "KT_Files/Presets": "kt_presets",
    "KantilFrame/AudioMan": "kt_engine",
    "KT_Editor": "kt_editor",
    "Projects/Zarn": "zarn_instrument",
    "KT_VST": "kt_vst2",
    "KT_VST3": "kt_vst3",
    "KT_AAX": "kt_aax",
    "TestProjects": "zarn_selftest",
    "KT_VST/plugin": "Zarn", "KT_VST3/plugin": "Zarn",
    "tests": None, "tools": None, "support": None,
}
# Files whose library is not that of their folder (path without its suffix -> library).
FILES = {
    # The preset-file reader's header stands beside the file layer; it and its implementation
    # (in KT_Files/NKS/) are the NKS library's, as it reads NKS sound files.
    "KT_Files/KT_PresetFileReader": "kt_nks",
}
# Library -> the libraries it links. NKS sits on the object library and the engine on NKS (the
# audio manager loads preset files, NKS sounds among them, through the preset-file reader).
# The adapters are siblings too (each links the instrument and the editor); only the plug-in
# library Zarn.so (the plugin/ folders) links the VST2 and VST3 adapters; the AAX one (KT_AAX/) is linked by its tests only.
LINKS = {
    "kt_platform": [],
    "kt_base": ["kt_platform"],
    "kt_platform_x11": ["kt_base"],
    "kt_core": ["kt_base"],
    "kt_objectlibrary": ["kt_core"],
    "kt_nks": ["kt_objectlibrary"],
    "kt_presets": ["kt_nks"],
    "kt_engine": ["kt_nks"],
    "kt_editor": ["kt_engine", "kt_platform_x11", "kt_presets"],
    "zarn_instrument": ["kt_engine"],
    "kt_vst2": ["zarn_instrument", "kt_editor"],
    "kt_vst3": ["zarn_instrument", "kt_editor"],
    "kt_aax": ["zarn_instrument", "kt_editor"],
    "zarn_selftest": ["kt_core", "kt_vst2", "kt_nks"],
    "Zarn": ["kt_vst2", "kt_vst3", "zarn_selftest"],
}
SOURCE = re.compile(r"\.(h|hh|hpp|inl|ipp|c|cc|cpp|cxx)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def area(path):
    """The library of a file (None above the product), or "" when its folder is in no layer."""
    if (stem := os.path.splitext(path)[0]) in FILES:
        return FILES[stem]
    folder = os.path.dirname(path)
    while folder:
        if folder in FOLDERS:
            return FOLDERS[folder]
        folder = os.path.dirname(folder)
    return ""


def reach(lib, seen=None):
    seen = set() if seen is None else seen
    if lib not in seen:
        seen.add(lib)
        for below in LINKS[lib]:
            reach(below, seen)
    return seen


def git_files(*args):
    out = subprocess.run(["git", "ls-files", "-z", *args], check=True, capture_output=True)
    return [f for f in out.stdout.decode().split("\0") if f]


# The tables must say what CMake builds: the folders of each zarn_add_area call and what each
# library links; otherwise the check would hold an order the build no longer has.
problems = []
cmake_links = {lib: set() for lib in LINKS}
for cmake in git_files("--", "*CMakeLists.txt", ":!tests/*"):
    text = re.sub(r"#[^\n]*", "", open(cmake, encoding="utf-8").read())
    for call, args in re.findall(r"\b(zarn_add_area|target_link_libraries)\s*\(([^)]*)\)", text):
        target, *rest = args.split() or [""]
        if call == "zarn_add_area":
            # The folders come first, up to the first keyword.
            for folder in rest:
                if folder in ("DEPENDS", "PRIVATE_DEPENDS"):
                    break
                if (listed := area(folder + "/x.cpp")) != target:
                    problems.append(f"{cmake}: {folder} is in {target}, the table says "
                                    f"{listed or 'no layer'}")
        if target in cmake_links:
            cmake_links[target] |= {lib for lib in rest if lib in LINKS}
for lib, links in cmake_links.items():
    if links != set(LINKS[lib]):
        problems.append(f"CMake links {lib} with {sorted(links)}, the table says {LINKS[lib]}")
if problems:
    print("includes: scripts/check-includes.sh no longer matches the CMake files:", *problems,
          sep="\n  ")
    sys.exit(1)

checked = 0
for path in git_files("--cached", "--others", "--exclude-standard"):
    if not SOURCE.search(path) or not os.path.isfile(path):
        continue
    lib = area(path)
    if lib is None:
        continue
    if lib == "":
        problems.append(f"{path}: its folder is in no layer of scripts/check-includes.sh")
        continue
    checked += 1
    allowed = reach(lib)
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            # As the compiler looks: beside the including file first, then from the root.
            for candidate in (os.path.join(os.path.dirname(path), name), name):
                target = os.path.normpath(candidate)
                if os.path.isfile(target) and not target.startswith(".."):
                    break
            else:
                continue  # not ours (a library's header in quotes)
            other = area(target)
            if other in allowed:
                continue
            if other is None:
                why = f"product code never includes from {target.split('/')[0]}/"
            elif other == "":
                why = "the included file is in no layer"
            else:
                why = f"{lib} does not link {other}"
            problems.append(f'{path}:{number}: #include "{name}" ({why})')

if problems:
    print(f"includes: {len(problems)} run against the layer direction of docs/ARCHITECTURE.md:")
    print(*problems, sep="\n")
    sys.exit(1)
print(f"includes: {checked} files follow the layer direction")
EOF
