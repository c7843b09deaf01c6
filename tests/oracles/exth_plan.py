#!/usr/bin/env python3
"""The EXTH items a package's metadata gives, predicted with xml.etree.

Prints the lines of `bookdump exthplan FILE` that it predicts, in the same
order and form (tab-separated; texts as UTF-8, item values as lower-case
hex of their UTF-8 bytes):
  title MAIN-TITLE
  exth 106 DATE
  exth 104 ISBN
  exth 100 AUTHOR          one per distinct name
  exth 101 PUBLISHER
  exth 524 LANGUAGE
Nothing is printed when the package has no usable title or language.

Dublin Core elements are the children of the Dublin Core section (the
dc-metadata element, else the metadata element) in a Dublin Core
namespace; names, attribute names and fixed values compare ignoring ASCII
case; texts are trimmed of tab, line feed, carriage return and space.
Authors are the creators refined with the marc:relators role "aut"; when
there are none, the creators without any marc:relators role. A creator's
text is split at ";" into names.
"""
import html
import sys
import xml.etree.ElementTree as ET

OPF = ("", "http://www.idpf.org/2007/opf", "http://openebook.org/namespaces/oeb-package/1.0/")
DC = ("http://purl.org/dc/elements/1.1/", "http://purl.org/dc/elements/1.0/")
BLANKS = " \t\r\n"


def split(el):
    if not isinstance(el.tag, str):
        return None, None
    if el.tag.startswith("{"):
        uri, local = el.tag[1:].split("}", 1)
        return uri.lower(), local.lower()
    return "", el.tag.lower()


def attr(el, name):
    for key, value in el.attrib.items():
        if key.split("}", 1)[-1].lower() == name:
            return value
    return None


def text(el):
    return "".join(el.itertext()).strip(BLANKS)


def hexed(value):
    return value.encode("utf-8").hex()


def main(path):
    root = ET.parse(path).getroot()
    metadata = dcsec = None
    for el in root.iter():
        uri, local = split(el)
        if uri in OPF and local == "metadata":
            metadata = el
        elif uri in OPF and local == "dc-metadata":
            dcsec = el
    if dcsec is None and metadata is not None:
        if any(split(c)[0] in DC or (attr(c, "property") or "").lower().startswith("dcterms")
               for c in metadata):
            dcsec = metadata
    if dcsec is None:
        return 0

    def dc(name):
        return [c for c in dcsec if split(c)[0] in DC and split(c)[1] == name]

    metas = [m for m in (metadata if metadata is not None else []) if split(m)[1] == "meta"]

    def refinements(ident, prop):
        return [m for m in metas if (attr(m, "property") or "").lower() == prop
                and (attr(m, "refines") or "").lower() == ("#" + ident).lower()]

    titles = [(attr(t, "id") or "", text(t)) for t in dc("title")]
    title = None
    if len(titles) == 1:
        title = titles[0][1]
    else:
        for ident, value in titles:
            found = [m for m in metas if (attr(m, "property") or "").lower() == "title-type"
                     and "".join(m.itertext()).lower() == "main"
                     and ((attr(m, "refines") or "").lower() == ("#" + ident).lower()
                          if ident else attr(m, "refines") is None)]
            if found:
                title = value
                break
    languages = dc("language")
    language = text(languages[0]) if languages else ""
    if not language:
        ids = [attr(l, "id") for l in languages if attr(l, "id") is not None]
        language = ids[0] if ids else ""
    if not title or not language:
        return 0
    out = [("title", title)]
    dates = dc("date")
    if dates and text(dates[0]):
        out.append(("106", text(dates[0])))
    isbn = ""
    for ident in dc("identifier"):
        value = text(ident)
        parts = value.split(":", 2)
        if len(parts) == 3 and parts[0].lower() == "urn" and parts[1].lower() == "isbn":
            isbn = parts[2]
            break
    if not isbn.strip(BLANKS):
        schemed = [i for i in dc("identifier") if (attr(i, "scheme") or "").lower() == "isbn"]
        isbn = text(schemed[0]) if schemed else ""
    if isbn.strip(BLANKS):
        out.append(("104", isbn.strip(BLANKS)))
    authors, unroled = [], []
    for creator in dc("creator"):
        ident = attr(creator, "id")
        roles = []
        for m in refinements(ident, "role") if ident else []:
            if (attr(m, "scheme") or "").lower() == "marc:relators":
                roles.append("".join(m.itertext()).lower())
        value = html.unescape(text(creator))
        if "aut" in roles:
            authors.append(value)
        elif not roles:
            unroled.append(value)
    written = set()
    for creator in authors or unroled:
        for part in creator.split(";"):
            part = part.strip(BLANKS)
            if part and part not in written:
                written.add(part)
                out.append(("100", part))
    publishers = dc("publisher")
    if publishers and text(publishers[0]):
        out.append(("101", text(publishers[0])))
    out.append(("524", language))
    for kind, value in out:
        if kind == "title":
            sys.stdout.write("title\t" + value.replace("\\", "\\\\").replace("\t", "\\t")
                             .replace("\n", "\\n") + "\n")
        else:
            sys.stdout.write("exth\t" + kind + "\t" + hexed(value) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
