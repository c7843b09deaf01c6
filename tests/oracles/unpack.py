#!/usr/bin/env python3
"""What unpacking an EPUB gives, read with zipfile and xml.etree.

Usage: unpack.py BOOK.epub
Prints, tab-separated, like `bookdump unpack`:
  root RELPATH     the rootfile of META-INF/container.xml whose media-type is
                   application/oebps-package+xml ("\\" read as "/")
  type 0
  file NAME SIZE   per file entry of the archive, sorted by name (bytes)
"""
import sys
import xml.etree.ElementTree as ET
import zipfile


def local(tag):
    return tag.rsplit('}', 1)[-1].lower()


def root_of(archive):
    names = {n.lower(): n for n in archive.namelist()}
    name = names.get('meta-inf/container.xml')
    if name is None:
        return ''
    document = ET.fromstring(archive.read(name))
    if local(document.tag) != 'container':
        return ''
    for rootfiles in document:
        if local(rootfiles.tag) != 'rootfiles':
            continue
        for rootfile in rootfiles:
            if local(rootfile.tag) != 'rootfile':
                continue
            if rootfile.get('media-type', '').lower() == 'application/oebps-package+xml':
                return rootfile.get('full-path', '').replace('\\', '/')
        break
    return ''


def raw_name(info):
    """The entry name's bytes as stored (zipfile decodes names without the
    UTF-8 flag as code page 437)."""
    if info.flag_bits & 0x800:
        return info.filename.encode('utf-8')
    return info.filename.encode('cp437')


def main():
    with zipfile.ZipFile(sys.argv[1]) as archive:
        print('root\t' + root_of(archive))
        print('type\t0')
        sys.stdout.flush()
        files = sorted((raw_name(i), i.file_size) for i in archive.infolist() if not i.is_dir())
        out = sys.stdout.buffer
        for name, size in files:
            out.write(b'file\t%s\t%d\n' % (name, size))


if __name__ == '__main__':
    main()
