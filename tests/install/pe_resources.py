"""Reads the resources of a Windows program (PE file): what Explorer shows
(icons, version information) and what the loader reads (the manifest)."""

import struct

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


def resources(path):
    """{(type, name, language): bytes} of every resource in the program;
    names and types given by number (the only kind the build writes)."""
    with open(path, "rb") as f:
        data = f.read()
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("%s: not a PE file" % path)
    (sections,) = struct.unpack_from("<H", data, pe + 6)
    (optional_size,) = struct.unpack_from("<H", data, pe + 20)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_rva == 0:
        return {}
    delta = None
    for i in range(sections):
        _, virtual_size, address, raw_size, raw_pointer = struct.unpack_from(
            "<8sIIII", data, optional + optional_size + 40 * i)
        if address <= rsrc_rva < address + max(virtual_size, raw_size):
            delta = address - raw_pointer
    if delta is None:
        raise ValueError("%s: no section holds the resources" % path)
    base = rsrc_rva - delta
    found = {}

    def walk(offset, keys):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            key = keys + (name if not name & 0x80000000 else "named",)
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, key)
            else:
                rva, size = struct.unpack_from("<II", data, base + target)
                found[key] = data[rva - delta:rva - delta + size]

    walk(0, ())
    return found


def of_type(found, kind):
    """The resources of one type, by name."""
    return {key[1]: value for key, value in found.items() if key[0] == kind}


def version_strings(block):
    """The StringFileInfo texts of a VS_VERSIONINFO block, {name: value}."""
    text = block.decode("utf-16-le", errors="replace")
    strings = {}
    for name in ("CompanyName", "FileDescription", "FileVersion", "InternalName",
                 "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"):
        at = text.find(name + "\0")
        if at < 0:
            continue
        rest = text[at + len(name) + 1:].lstrip("\0")
        strings[name] = rest.split("\0", 1)[0]
    return strings


def fixed_version(block):
    """(major, minor, patch, build) of the file version in VS_FIXEDFILEINFO."""
    at = block.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    most, least = struct.unpack_from("<II", block, at + 8)
    return (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def group_icon_sizes(block):
    """The sizes a group icon lists (0 standing for 256)."""
    _, _, count = struct.unpack_from("<HHH", block, 0)
    return sorted(block[6 + 14 * i] or 256 for i in range(count))
