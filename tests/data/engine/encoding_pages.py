#!/usr/bin/env python3
"""Writes one page for each encoding a browser reads into the folder given,
named after the encoding's label: text of our own in that encoding (encoded
by Python's codecs), the byte sequences of its code table, and its error
cases, each followed by markup that must survive the error. The encoding
test loads each page through Folioweld and through chromium and compares
the bodies."""
import sys
from pathlib import Path

SINGLE_BYTE = ['ibm866', 'iso-8859-2', 'iso-8859-3', 'iso-8859-4', 'iso-8859-5', 'iso-8859-6', 'iso-8859-7', 'iso-8859-8',
               'iso-8859-8-i', 'iso-8859-10', 'iso-8859-13', 'iso-8859-14', 'iso-8859-15', 'iso-8859-16', 'koi8-r', 'koi8-u',
               'macintosh', 'windows-874', 'windows-1250', 'windows-1251', 'windows-1252', 'windows-1253', 'windows-1254',
               'windows-1255', 'windows-1256', 'windows-1257', 'windows-1258', 'x-mac-cyrillic', 'x-user-defined']

# Python's codec for each multi-byte encoding, the text of our own it writes,
# the (lead, trail) ranges of its code table, and its error cases.
TEXT_JA = '日本語の頁です。ひらがな、カタカナ、漢字。ｱｲｳｴｵ ①②③ Ⅰ Ⅱ ㈱ ～ ∥ － ￠ ￡ ￢ ¥ ‾ “引用” …'
TEXT_ZH = '中文页面，简体与繁體。标点：“引号”、《书名》……￥ € ° ± × ÷ é ü ǚ ḿ 〇 ㈠'
TEXT_KO = '한국어 페이지입니다. 漢字 ㄱㄴㄷ ①② ㉠ ㈜ ½ ※ ‰'


def runs(*ranges):
    return [b for low, high in ranges for b in range(low, high + 1)]


def stride(first, last, step):
    return ''.join(chr(c) for c in range(first, last + 1, step))


def grid(leads, trails, step):
    """Every step-th two-byte cell of the table, so that each lead byte and many trails occur."""
    cells = [bytes([lead, trail]) for lead in leads for trail in trails]
    return cells[::step]


MULTI_BYTE = {
    'shift_jis': ('cp932', TEXT_JA + stride(0x4E00, 0x9FFF, 71),
                  grid(runs((0x81, 0x9F), (0xE0, 0xFC)), runs((0x40, 0x7E), (0x80, 0xFC)), 29),
                  [b'\x81', b'\x81\x7f', b'\x85\x80', b'\xa0', b'\xfd', b'\x80', b'\xf0\x40', b'\xfc']),
    'euc-jp': ('euc_jp', TEXT_JA.replace('①②③ Ⅰ Ⅱ ㈱ ', '') + stride(0x4E00, 0x9FFF, 71),
               grid(runs((0xA1, 0xFE)), runs((0xA1, 0xFE)), 23) + [b'\x8f' + c for c in grid(runs((0xA1, 0xFE)), runs((0xA1, 0xFE)), 41)],
               # Not 0x8F 0xA1 before a byte that ends it: chromium then reads the next pair as JIS X 0212.
               [b'\x8f', b'\x8e', b'\x8e\xe0', b'\xa1\x41', b'\xff', b'\x80', b'\xad\xa1']),
    'iso-2022-jp': ('iso2022_jp', TEXT_JA.replace('ｱｲｳｴｵ ①②③ Ⅰ Ⅱ ㈱ ～ ∥ － ￠ ￡ ￢ ', '') + stride(0x4E00, 0x9FFF, 71),
                    [b'\x1b$B' + bytes([lead, trail]) + b'\x1b(B' for lead, trail in grid(runs((0x21, 0x7E)), runs((0x21, 0x7E)), 31)]
                    + [b'\x1b(J\\~', b'\x1b(I' + bytes(runs((0x21, 0x5F))) + b'\x1b(B', b'\x1b$@\x30\x21\x1b(B'],
                    [b'\x1b', b'\x1b$', b'\x1b(X', b'\x1b$B\x1b(B', b'\x1b$B\x30', b'\x1b$B\x30\x1b(B', b'\x0e', b'\x0f', b'\x80',
                     b'\x1b(I\x60\x1b(B', b'\x1b$B\x21\x7f\x1b(B']),
    'gbk': ('gbk', TEXT_ZH.replace('ǚ ḿ ', '') + stride(0x4E00, 0x9FFF, 53),
            grid(runs((0x81, 0xFE)), runs((0x40, 0x7E), (0x80, 0xFE)), 37),
            [b'\x81', b'\x81\x7f', b'\x81\xff', b'\xff', b'\x80', b'\xa3\xa0', b'\xfe\x51', b'\x81\x30', b'\x81\x30\x81']),
    'gb18030': ('gb18030', TEXT_ZH + stride(0x4E00, 0x9FFF, 53) + stride(0x0100, 0x2FFF, 97) + stride(0x20000, 0x2A6DF, 4001) + '😀🎉',
                grid(runs((0x81, 0xFE)), runs((0x40, 0x7E), (0x80, 0xFE)), 37),
                [b'\x81', b'\x81\x30', b'\x81\x30\x81', b'\x81\x30\xff', b'\x81\x30\x81\xff', b'\x84\x31\xa5\x30', b'\xe3\x32\x9a\x36',
                 b'\xff', b'\x81\x35\xf4\x37', b'\x82\x35\x90\x37', b'\x84\x31\x82\x36', b'\xa3\xa0', b'\xfe\x51']),
    'big5': ('big5hkscs', '中文網頁，繁體字。「引號」、《書名》…… ￥ ° ± ＄' + stride(0x4E00, 0x9FFF, 53),
             # 0x88 0x62, 0x88 0x64, 0x88 0xA3 and 0x88 0xA5 (a letter with two marks) make chromium stop on a failed check.
             [c for c in grid(runs((0x81, 0xFE)), runs((0x40, 0x7E), (0xA1, 0xFE)), 31)
              if c not in (b'\x88\x62', b'\x88\x64', b'\x88\xa3', b'\x88\xa5')],
             [b'\x81', b'\x81\x7f', b'\x81\xa0', b'\x80', b'\xff', b'\xa1\xff', b'\x8e\x69', b'\xa1\x45']),
    'euc-kr': ('cp949', TEXT_KO + stride(0xAC00, 0xD7A3, 37) + stride(0x4E00, 0x9FFF, 97),
               grid(runs((0x81, 0xFE)), runs((0x41, 0xFE)), 37),
               [b'\x81', b'\x81\x40', b'\x81\xff', b'\x80', b'\xff', b'\xc9\xa1']),
}


def page(label, sections, byte_order_mark=b''):
    head = b'' if label is None else b'<meta charset="' + label.encode() + b'">'
    body = b''.join(b'<p>' + section + b'</p>\n' for section in sections)
    return byte_order_mark + b'<!DOCTYPE html>' + head + b'<title>' + (label or 'none').encode() + b'</title>\n<body>\n' + body + b'</body>\n'


def with_markup(errors):
    """Each error case followed by markup that a decoder must not swallow."""
    return b''.join(error + b'<i>' + str(number).encode() + b'</i>\n' for number, error in enumerate(errors))


def pages():
    upper = b' '.join(bytes([byte]) for byte in range(0x80, 0x100))
    for label in SINGLE_BYTE:
        yield label, page(label, [upper])
    for label, (codec, text, cells, errors) in MULTI_BYTE.items():
        encoded = ' '.join(text).encode(codec, errors='ignore')
        yield label, page(label, [encoded, b' '.join(cells), with_markup(errors)])
    text = 'Unicode: é ü € “quotes” 日本語 한국어 😀'
    yield 'utf-8', page('utf-8', [text.encode(), with_markup([b'\xe2\x82', b'\xc0\xaf', b'\xed\xa0\x80', b'\xf4\x90\x80\x80', b'\xff'])])
    # A byte-order mark decides; lone surrogates are errors. (An odd last byte is
    # one too, but chromium drops it without a trace.)
    unicode_page = page(None, [text.encode(), '\ud800<i>x</i> \udc00<i>y</i> \ud800'.encode('utf-8', 'surrogatepass')])
    unicode_text = unicode_page.decode('utf-8', 'surrogatepass')
    yield 'utf-16le', b'\xff\xfe' + unicode_text.encode('utf-16-le', 'surrogatepass')
    yield 'utf-16be', b'\xfe\xff' + unicode_text.encode('utf-16-be', 'surrogatepass')
    yield 'replacement', page('iso-2022-kr', [b'\x1b$)C text'])
    yield 'undeclared-utf-8', page(None, [text.encode()])
    # Chromium guesses the encoding of an undeclared page from its bytes, so
    # this one is Western text that its guess and our rule both read as windows-1252.
    western = 'Grüße aus dem Café – « Crème brûlée » für 4,50 € · naïve Æsir œuvre ‰ ™ … „Zitat“'
    yield 'undeclared-windows-1252', page(None, [western.encode('cp1252')])
    yield 'utf-16-declared', page('utf-16', [text.encode()])


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, content in pages():
        (folder / (name + '.html')).write_bytes(content)


if __name__ == '__main__':
    main()
