#!/usr/bin/env python3
"""What a package document (OPF 2 or EPUB 3) holds, read with xml.etree.

Prints the lines of `bookdump opf FILE`, tab-separated, with backslash, tab
and line feed written \\\\, \\t and \\n:
  item ID HREF TYPE PROPS      each manifest item with a media type
  spine IDREF HREF TYPE LINEAR each itemref (unlisted content documents
                               appended), up to the first unknown idref
  guide TYPE TITLE HREF        each guide reference
  dc NAME ID VALUE             each Dublin Core element of the DC section
  title MAIN-TITLE             the main title, when there is one
  output ASP KEEP-DIRS CONTENT-TYPE

Package elements are matched by local name (ASCII case ignored) in no
namespace, the OPF 2.0 or the OEB 1.0 package namespace; Dublin Core
elements by their namespace; attributes by local name (ASCII case ignored),
whatever their namespace, the first in document order. Hrefs are
percent-decoded only ("+" stays).
"""
import sys
import xml.etree.ElementTree as ET

OPF = "http://www.idpf.org/2007/opf"
OEB = "http://openebook.org/namespaces/oeb-package/1.0/"
DC = ("http://purl.org/dc/elements/1.1/", "http://purl.org/dc/elements/1.0/")
CONTENT_TYPES = ("text/x-oeb1-document", "text/html", "application/xhtml+xml",
                 "application/x-dtbook+xml")
OUTPUT_TYPES = [
    ("text/x-oeb1-document", 2), ("application/x-quillstave-subscription", 257),
    ("application/x-quillstave-subscription-feed", 258),
    ("application/x-quillstave-subscription-magazine", 259),
    ("application/x-quillstave-message", 6), ("application/x-norvan-receipt", 7),
    ("image/", 513), ("application/msword", 514), ("application/vnd.ms-excel", 515),
    ("application/vnd.ms-powerpoint", 516), ("text/plain", 517), ("text/html", 518),
    ("application/vnd.quillstave-game", 102),
    ("application/vnd.quillstave-franklin-ua-game", 101), ("audio/", 4)]


def split(tag):
    if not isinstance(tag, str):
        return None, None
    if tag.startswith("{"):
        uri, local = tag[1:].split("}", 1)
        return uri, local
    return "", tag


def is_package(el, name):
    uri, local = split(el.tag)
    return local is not None and local.lower() == name and uri.lower() in ("", OPF, OEB)


def is_dc(el):
    uri, _ = split(el.tag)
    return uri is not None and uri.lower() in DC


def local(el):
    return split(el.tag)[1]


def attr(el, name, default=None):
    for key, value in el.attrib.items():
        if key.split("}", 1)[-1].lower() == name:
            return value
    return default


def trim(text):
    return text.strip(" \t\r\n")


def href_to_path(href):
    out = bytearray()
    raw = href.encode("utf-8")
    i = 0
    hexdigits = b"0123456789abcdefABCDEF"
    while i < len(raw):
        if raw[i:i + 1] == b"%" and i + 2 < len(raw) and raw[i + 1] in hexdigits \
                and raw[i + 2] in hexdigits:
            out.append(int(raw[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(raw[i])
            i += 1
    if 0 in out:
        return href
    try:
        return out.decode("utf-8")
    except UnicodeDecodeError:
        return href


def field(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def line(*fields):
    sys.stdout.write("\t".join(field(f) for f in fields) + "\n")


def main(path):
    root = ET.parse(path).getroot()
    sections = {}
    for el in root.iter():
        for name in ("metadata", "dc-metadata", "x-metadata", "spine", "manifest", "guide",
                     "tours", "package"):
            if is_package(el, name):
                sections[name] = el
                break
    metadata = sections.get("metadata")
    dcsec = sections.get("dc-metadata")
    if dcsec is None and metadata is not None:
        for child in metadata:
            prop = attr(child, "property", "")
            if is_dc(child) or prop.lower().startswith("dcterms"):
                dcsec = metadata
                break
    manifest, spine = sections.get("manifest"), sections.get("spine")
    if manifest is None or spine is None or dcsec is None:
        sys.stderr.write("opf.py: a section is missing\n")
        return 1
    # Unlisted content documents join the spine.
    listed = {attr(c, "idref").lower() for c in spine if attr(c, "idref") is not None}
    for item in manifest:
        if attr(item, "media-type", "").lower() not in CONTENT_TYPES:
            continue
        ident = attr(item, "id", "")
        if ident.lower() in listed:
            continue
        listed.add(ident.lower())
        if "nav" in attr(item, "properties", "").lower().split():
            continue
        ET.SubElement(spine, "itemref", {"idref": ident})
    index = {}
    for el in manifest.iter():
        if el is not manifest and is_package(el, "item"):
            index[attr(el, "id", "")] = el
    for item in manifest:
        if is_package(item, "item") and attr(item, "media-type", ""):
            line("item", attr(item, "id", ""), href_to_path(attr(item, "href", "")),
                 attr(item, "media-type"), attr(item, "properties", ""))
    for ref in spine:
        if not is_package(ref, "itemref"):
            continue
        idref = attr(ref, "idref", "")
        item = index.get(idref)
        if item is None:
            break
        line("spine", idref, href_to_path(attr(item, "href", "")), attr(item, "media-type", ""),
             attr(ref, "linear", ""))
    guide = sections.get("guide")
    if guide is not None:
        for ref in guide:
            if is_package(ref, "reference"):
                line("guide", attr(ref, "type", ""), attr(ref, "title", ""),
                     href_to_path(attr(ref, "href", "")))
    titles = []
    for el in dcsec:
        if not is_dc(el):
            continue
        value = trim("".join(el.itertext()))
        line("dc", local(el), attr(el, "id", ""), value)
        if local(el).lower() == "title":
            titles.append((attr(el, "id", ""), value))
    main_title = None
    if len(titles) == 1:
        main_title = titles[0][1]
    elif titles and metadata is not None:
        for ident, value in titles:
            for meta in metadata:
                if local(meta) is None or local(meta).lower() != "meta":
                    continue
                if attr(meta, "property", "").lower() != "title-type":
                    continue
                refines = attr(meta, "refines")
                if (refines is not None) != bool(ident):
                    continue
                if ident and refines.lower() != ("#" + ident).lower():
                    continue
                if "".join(meta.itertext()).lower() == "main":
                    main_title = value
                    break
            if main_title is not None:
                break
    if main_title is not None:
        line("title", main_title)
    outputs = []
    if is_package(root, "package") or (local(root) or "").lower() == "package":
        for m in root:
            if (local(m) or "").lower() != "metadata":
                continue
            for x in m:
                if (local(x) or "").lower() != "x-metadata":
                    continue
                outputs += [o for o in x if (local(o) or "").lower() == "output"]
    asp = any(attr(o, "asp-as-binary") == "yes" for o in outputs)
    keep = not any(attr(o, "flatten-dynamic-dir") == "yes" for o in outputs)
    content = -1
    for o in outputs:
        if attr(o, "content-type") is not None:
            value = attr(o, "content-type").lower()
            for name, code in OUTPUT_TYPES:
                if value.startswith(name) if name.endswith("/") else value == name:
                    content = code
                    break
            break
    line("output", "1" if asp else "0", "1" if keep else "0", str(content))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
