#!/usr/bin/env python3
"""check-manifests.py DIST_DIR VERSION DOWNLOAD_URL WINGET_ID

Checks the package manifests that the dist target writes beside the release archive, as the
winget and Scoop clients would read them: the three winget files (DIST_DIR/winget) and the Scoop
manifest (DIST_DIR/scoop/vantorel.json) parse, hold what each client requires, name VERSION,
point at DOWNLOAD_URL/vantorel-VERSION-win64.zip and carry the SHA-256 of the archive that lies
in DIST_DIR. Needs python3-yaml. Prints every fault found and exits 1 if there was one.
"""
import hashlib
import json
import re
import sys
from pathlib import Path

import yaml

faults = []


def fault(where, text):
    faults.append(f"{where}: {text}")


class UniqueKeyLoader(yaml.SafeLoader):
    """A mapping that names a key twice is refused, as the winget client refuses it."""

    def construct_mapping(self, node, deep=False):
        seen = set()
        for key_node, _ in node.value:
            key = self.construct_object(key_node, deep=deep)
            if key in seen:
                raise yaml.constructor.ConstructorError(None, None, f"duplicate key {key!r}", key_node.start_mark)
            seen.add(key)
        return super().construct_mapping(node, deep)


def load_yaml(path):
    try:
        data = yaml.load(path.read_text(encoding="utf-8"), Loader=UniqueKeyLoader)
    except (OSError, UnicodeDecodeError, yaml.YAMLError) as e:
        fault(path.name, f"cannot be read: {e}")
        return {}
    if not isinstance(data, dict):
        fault(path.name, "is not a mapping")
        return {}
    return data


def expect(where, data, key, wanted):
    if data.get(key) != wanted:
        fault(where, f"{key} is {data.get(key)!r}, not {wanted!r}")


def require_strings(where, data, keys):
    for key in keys:
        value = data.get(key)
        if not isinstance(value, str) or not value.strip():
            fault(where, f"{key} is missing or not a text: {value!r}")


def version_tuple(text):
    return tuple(int(part) for part in text.split(".")) if re.fullmatch(r"\d+\.\d+\.\d+", text or "") else None


def check_winget(folder, ident, version, zip_url, sha256):
    version_file = load_yaml(folder / f"{ident}.yaml")
    installer = load_yaml(folder / f"{ident}.installer.yaml")
    locale = load_yaml(folder / f"{ident}.locale.en-US.yaml")
    files = {"version": (version_file, f"{ident}.yaml"), "installer": (installer, f"{ident}.installer.yaml"),
             "defaultLocale": (locale, f"{ident}.locale.en-US.yaml")}
    for manifest_type, (data, name) in files.items():
        if not data:
            continue
        expect(name, data, "ManifestType", manifest_type)
        expect(name, data, "PackageIdentifier", ident)
        # A quoted version stays a text; 11.10 unquoted would be read as a number.
        expect(name, data, "PackageVersion", version)
        manifest_version = version_tuple(data.get("ManifestVersion"))
        if manifest_version is None or manifest_version < (1, 6, 0):
            fault(name, f"ManifestVersion {data.get('ManifestVersion')!r} is not 1.6.0 or later")
    if not re.fullmatch(r"[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}", ident):
        fault("winget", f"{ident!r} is not a package identifier winget accepts")

    expect(f"{ident}.yaml", version_file, "DefaultLocale", "en-US")

    name = f"{ident}.locale.en-US.yaml"
    expect(name, locale, "PackageLocale", "en-US")
    require_strings(name, locale, ["Publisher", "PackageName", "License", "ShortDescription"])
    if len(str(locale.get("ShortDescription", ""))) > 256:
        fault(name, "ShortDescription is longer than 256 characters")

    name = f"{ident}.installer.yaml"
    installers = installer.get("Installers")
    if not isinstance(installers, list) or len(installers) != 1 or not isinstance(installers[0], dict):
        fault(name, f"Installers is not a list of one installer: {installers!r}")
        return
    entry = {**{k: v for k, v in installer.items() if k != "Installers"}, **installers[0]}
    expect(name, entry, "Architecture", "x64")
    expect(name, entry, "InstallerType", "zip")
    expect(name, entry, "NestedInstallerType", "portable")
    expect(name, entry, "InstallerUrl", zip_url)
    if str(entry.get("InstallerSha256", "")).lower() != sha256:
        fault(name, f"InstallerSha256 {entry.get('InstallerSha256')!r} is not the archive's {sha256}")
    nested = entry.get("NestedInstallerFiles")
    aliases = {}
    if isinstance(nested, list):
        aliases = {f.get("RelativeFilePath"): f.get("PortableCommandAlias") for f in nested if isinstance(f, dict)}
    wanted = {"vantorel.exe": "vantorel", "vantorel-cli.exe": "vantorel-cli"}
    if aliases != wanted or len(nested) != len(wanted):
        fault(name, f"NestedInstallerFiles are {nested!r}, not the two programs with their aliases {wanted!r}")
    release_date = entry.get("ReleaseDate")
    if release_date is not None and not re.fullmatch(r"\d{4}-\d{2}-\d{2}", str(release_date)):
        fault(name, f"ReleaseDate {release_date!r} is not a date")


def check_scoop(path, version, download_url, zip_name, zip_url, sha256):
    name = path.name

    def unique_keys(pairs):
        keys = [k for k, _ in pairs]
        if len(set(keys)) != len(keys):
            fault(name, f"a key appears twice among {keys}")
        return dict(pairs)

    try:
        data = json.loads(path.read_text(encoding="utf-8"), object_pairs_hook=unique_keys)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
        fault(name, f"cannot be read: {e}")
        return
    if not isinstance(data, dict):
        fault(name, "is not an object")
        return
    expect(name, data, "version", version)
    expect(name, data, "url", zip_url)
    if str(data.get("hash", "")).lower() != sha256:
        fault(name, f"hash {data.get('hash')!r} is not the archive's {sha256}")
    require_strings(name, data, ["description", "homepage", "license"])
    if not str(data.get("homepage", "")).startswith("https://"):
        fault(name, f"homepage {data.get('homepage')!r} is not an https address")
    bins = data.get("bin")
    if not isinstance(bins, list) or sorted(bins) != ["vantorel-cli.exe", "vantorel.exe"]:
        fault(name, f"bin is {bins!r}, not the two programs")
    shortcuts = data.get("shortcuts")
    if not (isinstance(shortcuts, list) and len(shortcuts) == 1 and isinstance(shortcuts[0], list)
            and len(shortcuts[0]) >= 2 and shortcuts[0][0] == "vantorel.exe" and shortcuts[0][1]):
        fault(name, f"shortcuts is {shortcuts!r}, not one named shortcut to vantorel.exe")

    # checkver reads the version from the download folder's page, autoupdate builds the next
    # address from it: both must lead back to this very archive.
    checkver = data.get("checkver")
    if not isinstance(checkver, dict) or not isinstance(checkver.get("regex"), str):
        fault(name, f"checkver has no regex: {checkver!r}")
    else:
        if not str(checkver.get("url", "")).startswith(download_url):
            fault(name, f"checkver looks at {checkver.get('url')!r}, not the download folder {download_url}")
        try:
            found = re.search(checkver["regex"], f'<a href="{zip_name}">{zip_name}</a>')
        except re.error as e:
            found = None
            fault(name, f"checkver's regex does not compile: {e}")
        if not found or found.group(1) != version:
            fault(name, f"checkver's regex does not find {version} in a link to {zip_name}")
    autoupdate = data.get("autoupdate")
    if not isinstance(autoupdate, dict) or not isinstance(autoupdate.get("url"), str):
        fault(name, f"autoupdate has no url: {autoupdate!r}")
    else:
        if "$version" not in autoupdate["url"] or autoupdate["url"].replace("$version", version) != zip_url:
            fault(name, f"autoupdate's url {autoupdate['url']!r} does not give {zip_url} from $version = {version}")
        hash_url = autoupdate.get("hash", {}).get("url") if isinstance(autoupdate.get("hash"), dict) else None
        if hash_url != "$baseurl/SHA256SUMS":
            fault(name, f"autoupdate does not take the hash from SHA256SUMS beside the archive: {hash_url!r}")


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    dist, version, download_url, ident = Path(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    zip_name = f"vantorel-{version}-win64.zip"
    zip_url = f"{download_url}/{zip_name}"
    try:
        sha256 = hashlib.sha256((dist / zip_name).read_bytes()).hexdigest()
    except OSError as e:
        print(f"check-manifests: no archive to hold the manifests against: {e}", file=sys.stderr)
        return 1
    check_winget(dist / "winget", ident, version, zip_url, sha256)
    check_scoop(dist / "scoop" / "vantorel.json", version, download_url, zip_name, zip_url, sha256)
    for line in faults:
        print(f"check-manifests: {line}", file=sys.stderr)
    if faults:
        return 1
    print(f"check-manifests: winget ({ident}) and Scoop manifests name {version} and {zip_url}, sha256 {sha256}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
