"""Cuts the page's fonts down to the characters the game's texts use, and proves the cut draws
every one of them as the full font does.

    subset-fonts.py UNICODES_FILE OUT_DIR FONT...

UNICODES_FILE is in the format of pyftsubset's --unicodes-file (web/font-unicodes.txt). Each FONT
is written to OUT_DIR under its own file name. The renderer draws with FreeType alone (no
shaping), so the layout tables go and the legacy kern table, the one FreeType's kerning reads,
stays; hinting stays, so the glyphs come out of the rasteriser pixel for pixel as on the
desktop. Fails (exit 1, a message per fault) where the cut would draw differently: a character
of the list the font lacks, or one whose outline, hinting, advance or kerning changed; and where
it would break the fonts' licence: a notice dropped, or a name the licence reserves.
"""

import os
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("subset-fonts: needs fontTools (Debian: python3-fonttools; web/setup.sh installs it)")


def read_unicodes(path):
    codes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            codes.extend(subset.parse_unicodes(line.split("#")[0].strip()))
    return sorted(set(codes))


def options():
    o = subset.Options()
    o.drop_tables += ["GSUB", "GPOS", "GDEF", "MATH", "FFTM"]
    o.legacy_kern = True  # FreeType's FT_Get_Kerning reads only this table
    o.notdef_outline = True  # as the full font draws glyph 0
    o.hinting = True
    # Every name record (in the one language and platform kept): the fonts' licences ask that
    # their copyright notices and licence text (records 0 and 13) go with every copy, modified
    # ones too.
    o.name_IDs = ["*"]
    return o


# A modified copy of the fonts must not go under a name with these words in it (the Bitstream
# Vera and Arev licences, which DejaVu's carries).
RESERVED_WORDS = ("Bitstream", "Vera", "Arev", "Tavmjong Bah")
FONT_NAME_IDS = (1, 3, 4, 6, 16, 21)  # family, unique, full, PostScript, typographic names
NOTICE_IDS = (0, 7, 13, 14)  # copyright, trademark, licence, licence URL


def licence_faults(full, cut, label):
    faults = []
    for record in cut["name"].names:
        if record.nameID in FONT_NAME_IDS:
            name = record.toUnicode()
            for word in RESERVED_WORDS:
                if word in name:
                    faults.append(f"{label}: the cut font's name \"{name}\" contains \"{word}\"")
    for name_id in NOTICE_IDS:
        if full["name"].getDebugName(name_id) != cut["name"].getDebugName(name_id):
            faults.append(f"{label}: the cut lost or changed name record {name_id} (a notice)")
    return faults


def glyph_look(font, name):
    """What FreeType draws from: the resolved outline, the hinting program, the metrics."""
    glyf = font["glyf"]
    glyph = glyf[name]
    coords, ends, flags = glyph.getCoordinates(glyf)
    program = b""
    if glyph.isComposite():
        # Composites carry their own instructions; their parts are compared through the outline.
        program = glyph.program.getBytecode() if hasattr(glyph, "program") else b""
    elif hasattr(glyph, "program"):
        program = glyph.program.getBytecode()
    return (list(coords), list(ends), bytes(flags), program, font["hmtx"][name])


def kerning(font):
    table = font.get("kern")
    if table is None:
        return {}
    pairs = {}
    for sub in table.kernTables:
        pairs.update(getattr(sub, "kernTable", {}))
    return pairs


def check(full, cut, codes, label):
    faults = []
    full_map, cut_map = full.getBestCmap(), cut.getBestCmap()
    for tag in ("fpgm", "prep", "cvt "):
        if (tag in full) != (tag in cut) or (
            tag in full and full[tag].compile(full) != cut[tag].compile(cut)
        ):
            faults.append(f"{label}: the hinting table '{tag}' changed")
    for table, fields in (
        ("head", ("unitsPerEm",)),
        ("hhea", ("ascent", "descent", "lineGap")),
        ("OS/2", ("sTypoAscender", "sTypoDescender", "sTypoLineGap", "usWinAscent", "usWinDescent")),
    ):
        for field in fields:
            if getattr(full[table], field) != getattr(cut[table], field):
                faults.append(f"{label}: {table}.{field} changed")
    kept = [c for c in codes if c in full_map]
    for c in codes:
        if c not in full_map:
            faults.append(f"{label}: U+{c:04X} is in the list but not in the font")
        elif c not in cut_map:
            faults.append(f"{label}: U+{c:04X} was dropped")
        elif glyph_look(full, full_map[c]) != glyph_look(cut, cut_map[c]):
            faults.append(f"{label}: U+{c:04X} draws differently")
    full_kern, cut_kern = kerning(full), kerning(cut)
    for a in kept:
        for b in kept:
            if a not in cut_map or b not in cut_map:
                continue
            want = full_kern.get((full_map[a], full_map[b]), 0)
            got = cut_kern.get((cut_map[a], cut_map[b]), 0)
            if want != got:
                faults.append(f"{label}: kerning of U+{a:04X} U+{b:04X} is {got}, not {want}")
    return faults


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    codes = read_unicodes(argv[1])
    out_dir = argv[2]
    os.makedirs(out_dir, exist_ok=True)
    faults = []
    for path in argv[3:]:
        o = options()
        font = subset.load_font(path, o)
        cutter = subset.Subsetter(o)
        cutter.populate(unicodes=codes)
        cutter.subset(font)
        out = os.path.join(out_dir, os.path.basename(path))
        subset.save_font(font, out, o)
        faults += check(TTFont(path), TTFont(out), codes, os.path.basename(path))
        faults += licence_faults(TTFont(path), TTFont(out), os.path.basename(path))
        print(f"subset-fonts: {os.path.basename(path)} {os.path.getsize(path)} -> "
              f"{os.path.getsize(out)} bytes, {len(codes)} characters")
    if faults:
        for f in faults:
            print("subset-fonts: " + f, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv)
