#!/usr/bin/env python3
"""Reads an HTML file with Python's HTML parser and prints what a browser would
show of it as JSON: the text of each paragraph, the images with their
attributes, and the names of any script or style elements."""
import json
import sys
from html.parser import HTMLParser


class Probe(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.paragraphs = []
        self.images = []
        self.elements = []
        self.title = ""
        self._in_p = False
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        self.elements.append(tag)
        if tag == "p":
            self._in_p = True
            self.paragraphs.append("")
        elif tag == "img":
            self.images.append(dict(attrs))
        elif tag == "title":
            self._in_title = True

    def handle_endtag(self, tag):
        if tag == "p":
            self._in_p = False
        elif tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_p:
            self.paragraphs[-1] += data
        elif self._in_title:
            self.title += data


probe = Probe()
with open(sys.argv[1], encoding="utf-8") as f:
    probe.feed(f.read())
probe.close()
json.dump({"title": probe.title, "paragraphs": probe.paragraphs, "images": probe.images,
           "elements": sorted(set(probe.elements))}, sys.stdout)
