#!/usr/bin/env python3
"""Prints the events of an XML file as Python's xml.sax reports them, in the
form of `bookdump sax`: start NAME, attr NAME=VALUE (document order),
text TEXT (adjacent character runs joined), end NAME; a backslash is written
as \\\\ and a line feed as \\n. Text outside the document element is not an
event here. Exit code 1 when the file is not well-formed."""
import sys
import xml.sax


def esc(s):
    return s.replace('\\', '\\\\').replace('\n', '\\n')


class Printer(xml.sax.handler.ContentHandler):
    def __init__(self, out):
        super().__init__()
        self.out = out
        self.text = []

    def flush(self):
        if self.text:
            self.out.append('text ' + esc(''.join(self.text)))
            self.text = []

    def startElement(self, name, attrs):
        self.flush()
        self.out.append('start ' + esc(name))
        for key in attrs.getNames():
            self.out.append('attr %s=%s' % (esc(key), esc(attrs.getValue(key))))

    def endElement(self, name):
        self.flush()
        self.out.append('end ' + esc(name))

    def characters(self, content):
        self.text.append(content)

    def endDocument(self):
        self.flush()


def main():
    lines = []
    parser = xml.sax.make_parser()
    parser.setContentHandler(Printer(lines))
    try:
        parser.parse(sys.argv[1])
    except xml.sax.SAXParseException as e:
        sys.stderr.write('sax_events: %s\n' % e)
        return 1
    sys.stdout.buffer.write(''.join(l + '\n' for l in lines).encode('utf-8'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
