#!/usr/bin/env python3
"""Builds one weight of the application's brand font from a free source font.

make_brand_font.py <source.otf> <output.ttf> <family> <style> <weight class>

Keeps only the characters the brand family covers (printable ASCII without the
grave accent, and the signs the interface writes: copyright, registered, degree,
middle dot, ellipsis, trade mark), converts cubic outlines to TrueType quadratic
ones, and renames the font so that it declares the given family and style. The
source's copyright and licence records are kept.
"""

import sys

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

BRAND_CHARACTERS = [c for c in range(0x20, 0x7F) if c != 0x60] + [0xA9, 0xAE, 0xB0, 0xB7, 0x2026, 0x2122]


def keep_brand_characters(font):
    options = subset.Options()
    options.layout_features = ["kern", "liga", "calt"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=BRAND_CHARACTERS)
    subsetter.subset(font)


def to_truetype_outlines(font):
    if "glyf" in font:
        return
    order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyphs[name] = pen.glyph()
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    glyf = font["glyf"] = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = glyphs
    font["loca"] = newTable("loca")
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                  "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions",
                  "maxComponentElements"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["head"].glyphDataFormat = 0
    font["head"].indexToLocFormat = 0
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order
    font.sfntVersion = "\x00\x01\x00\x00"


def rename(font, family, style, weight):
    name = font["name"]
    postscript = (family + "-" + style).replace(" ", "")
    full = family + " " + style
    ribbi = style in ("Regular", "Bold")
    for record in list(name.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22, 25):
            name.removeNames(nameID=record.nameID)
    # Legacy family: the four-style group holds Regular and Bold; the others name
    # their weight in the family and give the full typographic names beside it.
    name.setName(family if ribbi else full, 1, 3, 1, 0x409)
    name.setName(style if ribbi else "Regular", 2, 3, 1, 0x409)
    name.setName(postscript, 3, 3, 1, 0x409)
    name.setName(full, 4, 3, 1, 0x409)
    name.setName(postscript, 6, 3, 1, 0x409)
    if style != "Regular":
        name.setName(family, 16, 3, 1, 0x409)
        name.setName(style, 17, 3, 1, 0x409)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    os2.fsSelection &= ~0b1100001  # italic, bold, regular
    os2.fsSelection |= 0b100000 if style == "Bold" else 0b1000000 if style == "Regular" else 0
    font["head"].macStyle = 1 if style == "Bold" else 0
    if "CFF " in font:
        font["CFF "].cff.fontNames = [postscript]


def main():
    source, output, family, style, weight = sys.argv[1:6]
    font = TTFont(source)
    keep_brand_characters(font)
    to_truetype_outlines(font)
    rename(font, family, style, int(weight))
    font.save(output)


if __name__ == "__main__":
    main()
