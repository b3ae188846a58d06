"""The whole-document measure of the recovery benchmark: a repaired document
and the intact one, both exported by LibreOffice to HTML, compared on more
than their words.

  words      share of the intact document's words that come back with the
             same bold, italic and underline state (words aligned in order;
             a word missing counts as disagreeing)
  alignment  share of the intact document's paragraphs with text that come
             back with the same alignment
  header     the default header's text is the same (when the intact document
             has one; the export holds no first-page header, and no field's
             shown value)
  footer     the footer text is the same (likewise)
  tables, pictures, hyperlinks
             the counts (headers and footers included) agree: the smaller over the larger (1 when both are 0)

agreement is the mean of the parts that apply to the document.
"""
import difflib
import html.parser
import re

WORD = re.compile(r"\w+", re.UNICODE)
_BOLD = ("b", "strong")
_ITALIC = ("i", "em")
_UNDERLINE = ("u",)
_BLOCKS = ("p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "div")


def _style_flags(style):
    """Bold, italic and underline as an inline style sets them: True, False
    (set to normal) or None (left as inherited)."""
    s = (style or "").replace(" ", "").lower()

    def flag(on, off):
        return True if any(x in s for x in on) else False if any(x in s for x in off) else None

    return (flag(("font-weight:bold", "font-weight:700", "font-weight:800", "font-weight:900"),
                 ("font-weight:normal", "font-weight:400")),
            flag(("font-style:italic", "font-style:oblique"), ("font-style:normal",)),
            flag(("text-decoration:underline",), ("text-decoration:none",)))


def _alignment(attrs):
    align = (attrs.get("align") or "").lower()
    m = re.search(r"text-align:\s*(\w+)", (attrs.get("style") or "").lower())
    if m:
        align = m.group(1)
    return {"justify": "justify", "center": "center", "right": "right"}.get(align, "left")


class _Reader(html.parser.HTMLParser):
    """Words with their character state, paragraphs with their alignment,
    header and footer text, and the counts."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []           # (tag, bold, italic, underline) of each open element
        self.words = []           # (word, bold, italic, underline) in the body
        self.paragraphs = []      # (text, alignment)
        self.header, self.footer = [], []
        self.tables = self.pictures = self.links = 0
        self._para = None         # [texts, alignment] of the open paragraph
        self._part = None         # "header" / "footer" while inside one
        self._partDepth = 0
        self._skip = 0            # inside <style>, <script>, <title>

    def _state(self):
        return self.stack[-1][1:] if self.stack else (False, False, False)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        # A field's shown value (a page number) depends on the layout.
        if tag in ("style", "script", "title", "head", "sdfield"):
            self._skip += 1
        state = list(self._state())
        for k, (tags, flag) in enumerate(zip((_BOLD, _ITALIC, _UNDERLINE), _style_flags(a.get("style")))):
            if flag is not None:
                state[k] = flag
            if tag in tags:
                state[k] = True
        b, i, u = state
        if tag not in ("br", "img", "meta", "link", "hr", "col", "sdfield"):
            self.stack.append((tag, b, i, u))
        if tag == "div" and a.get("title") in ("header", "footer") and self._part is None:
            self._part = a["title"]
            self._partDepth = len(self.stack)
        # Counted in headers and footers too: logos often live there.
        if tag == "table":
            self.tables += 1
        elif tag == "img":
            self.pictures += 1
        elif tag == "a" and a.get("href"):
            self.links += 1
        if tag in _BLOCKS[:-1] and self._part is None:
            self._close_para()
            self._para = [[], _alignment(a)]

    def handle_endtag(self, tag):
        if tag in ("style", "script", "title", "head", "sdfield"):
            self._skip = max(0, self._skip - 1)
        if tag in _BLOCKS[:-1] and self._part is None:
            self._close_para()
        # Close up to the matching element; stray end tags are ignored.
        for k in range(len(self.stack) - 1, -1, -1):
            if self.stack[k][0] == tag:
                if self._part is not None and k + 1 <= self._partDepth:
                    self._part = None
                del self.stack[k:]
                break

    def handle_data(self, data):
        if self._skip:
            return
        if self._part == "header":
            self.header.append(data)
            return
        if self._part == "footer":
            self.footer.append(data)
            return
        b, i, u = self._state()
        for w in WORD.findall(data):
            self.words.append((w.lower(), b, i, u))
        if self._para is not None:
            self._para[0].append(data)

    def _close_para(self):
        if self._para is not None:
            text = " ".join(WORD.findall("".join(self._para[0]))).lower()
            if text:
                self.paragraphs.append((text, self._para[1]))
        self._para = None


def read_html(text):
    r = _Reader()
    r.feed(text)
    r.close()
    r._close_para()
    return r


def _aligned(ref, got, key):
    """Pairs (i, j) of equal keys, in order."""
    sm = difflib.SequenceMatcher(None, [key(x) for x in ref], [key(x) for x in got], autojunk=False)
    for block in sm.get_matching_blocks():
        for k in range(block.size):
            yield block.a + k, block.b + k


def _count_agreement(a, b):
    return 1.0 if a == b else min(a, b) / max(a, b)


def _part_text(parts):
    return " ".join(WORD.findall("".join(parts))).lower()


def compare(ref_html, got_html):
    """The parts of the measure and their mean, as a dict; None when the
    intact document gives nothing to compare."""
    ref, got = read_html(ref_html), read_html(got_html)
    parts = {}
    if ref.words:
        same = sum(1 for i, j in _aligned(ref.words, got.words, lambda w: w[0]) if ref.words[i] == got.words[j])
        parts["words"] = same / len(ref.words)
    if ref.paragraphs:
        same = sum(1 for i, j in _aligned(ref.paragraphs, got.paragraphs, lambda p: p[0])
                   if ref.paragraphs[i][1] == got.paragraphs[j][1])
        parts["alignment"] = same / len(ref.paragraphs)
    for name, r, g in (("header", ref.header, got.header), ("footer", ref.footer, got.footer)):
        if _part_text(r):
            parts[name] = 1.0 if _part_text(r) == _part_text(g) else 0.0
    parts["tables"] = _count_agreement(ref.tables, got.tables)
    parts["pictures"] = _count_agreement(ref.pictures, got.pictures)
    parts["hyperlinks"] = _count_agreement(ref.links, got.links)
    if not ref.words:
        return None
    parts["agreement"] = sum(v for k, v in parts.items()) / len(parts)
    return parts
