/*
 * Builds random HTML pages from fixed tables of element names, attribute names and values, texts,
 * references, comments and doctypes. page() may start with a doctype and then adds between one and
 * pieces parts. Each part comes from piece(), which picks a start tag, end tag, text, reference or
 * comment by weight. Every random choice goes through below(), drawing from one mt19937 with a
 * plain modulo, so a seed fixes the whole sequence of pages. Adding, removing or reordering any
 * chance() or pick() call changes every page after it.
 */
#include "tagsoup.h"

namespace folioweld::engine::test {

namespace {

// Element names, weighted by repetition towards the ones whose rules interact.
const char *const s_elements[] = {
    "a",
    "a",
    "b",
    "b",
    "i",
    "i",
    "p",
    "p",
    "p",
    "div",
    "div",
    "span",
    "table",
    "table",
    "table",
    "tr",
    "tr",
    "td",
    "td",
    "th",
    "tbody",
    "thead",
    "tfoot",
    "caption",
    "colgroup",
    "col",
    "form",
    "form",
    "input",
    "button",
    "select",
    "select",
    "option",
    "option",
    "optgroup",
    "selectedcontent",
    "template",
    "template",
    "svg",
    "svg",
    "math",
    "math",
    "mi",
    "mo",
    "mtext",
    "annotation-xml",
    "foreignObject",
    "foreignobject",
    "desc",
    "title",
    "path",
    "clipPath",
    "li",
    "ul",
    "ol",
    "dl",
    "dt",
    "dd",
    "h1",
    "h2",
    "nobr",
    "font",
    "em",
    "strong",
    "s",
    "u",
    "code",
    "big",
    "small",
    "tt",
    "pre",
    "listing",
    "textarea",
    "style",
    "script",
    "noscript",
    "xmp",
    "iframe",
    "noembed",
    "noframes",
    "br",
    "hr",
    "img",
    "image",
    "html",
    "head",
    "body",
    "meta",
    "link",
    "base",
    "frameset",
    "frame",
    "label",
    "fieldset",
    "legend",
    "center",
    "search",
    "ruby",
    "rt",
    "rp",
    "rtc",
    "marquee",
    "object",
    "applet",
    "area",
    "embed",
    "wbr",
    "keygen",
    "menu",
    "summary",
    "details",
    "address",
    "main",
    "nav",
    "article",
    "aside",
    "header",
    "footer",
    "section",
    "blockquote",
    "figure",
    "figcaption",
    "plaintext",
    "math",
    "malignmark",
    "mglyph",
    "custom-el",
    "X",
    "DIV",
    "TaBlE",
};

// Attribute names, among them the ones SVG and MathML adjust and namespace.
const char *const s_attributeNames[] = {
    "id",
    "class",
    "title",
    "href",
    "src",
    "type",
    "name",
    "value",
    "selected",
    "checked",
    "disabled",
    "color",
    "face",
    "size",
    "viewbox",
    "viewBox",
    "definitionurl",
    "xlink:href",
    "xml:lang",
    "xmlns",
    "xmlns:xlink",
    "encoding",
    "CLASS",
    "data-x",
    "on\xC3\xA9",
    "a<b",
    "\"q",
    "'",
    "=",
    "/",
};

// Values with quotes, angle brackets, references lacking semicolons and line endings, placed into
// each of attribute()'s quoting forms.
const char *const s_attributeValues[] = {
    "",
    "x",
    "a b",
    "hidden",
    "text/html",
    "application/xhtml+xml",
    "TEXT/HTML",
    "svg",
    "1",
    "&amp;",
    "&quot",
    "a&b",
    "\"",
    "'",
    "`",
    "<",
    ">",
    "&notin",
    "&not;in",
    "\xC2\xA0",
    "x\x0Dy",
    "x\x0D\ny",
};

// References with and without semicolons, unknown names, and numbers outside the ranges a parser
// accepts as they are.
const char *const s_namedReferences[] = {
    "&amp;",
    "&amp",
    "&lt;",
    "&gt",
    "&nbsp;",
    "&nbsp",
    "&notin;",
    "&notit;",
    "&not",
    "&AElig;",
    "&AElig",
    "&aelig;",
    "&copy",
    "&unknown;",
    "&;",
    "&",
    "&#65;",
    "&#65",
    "&#x41;",
    "&#X41;",
    "&#x;",
    "&#;",
    "&#0;",
    "&#x80;",
    "&#x9F;",
    "&#xD800;",
    "&#x110000;",
    "&#xFFFE;",
    "&#1114111;",
    "&#99999999999;",
    "&#x0D;",
    "&#13;",
    "&NotEqualTilde;",
    "&acE;",
    "&nGt;",
};

// text() writes the last, empty entry as a NUL byte, because a C string cannot hold one.
const char *const s_texts[] = {
    "x", "text", " ", "  ", "\t", "\n", "\x0D", "\x0D\n", "\n\n", "\x0C", "a b", "<", ">", "<<", "</", "<3", "=", "\"", "'", "\xC3\xA9", "\xE2\x82\xAC",
    "\xF0\x9F\x98\x80", "\xC2\xA0", "]]>", "-->", "\xEF\xBF\xBD",
    "", // a NUL
};

// Well-formed, cut-off and bogus comments and CDATA sections; the unclosed ones can swallow the
// rest of the page.
const char *const s_comments[] = {
    "<!---->",
    "<!-- c -->",
    "<!--->",
    "<!-->",
    "<!-- a -- b -->",
    "<!-- a --!>",
    "<!-- <!-- -->",
    "<!x>",
    "<?pi?>",
    "</ x>",
    "</>",
    "<![CDATA[cdata<b>]]>",
    "<![CDATA[x",
    "<!--",
};

const char *const s_doctypes[] = {
    "<!DOCTYPE html>",
    "<!doctype html>",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">",
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x\">",
    "<!DOCTYPE html SYSTEM \"about:legacy-compat\">",
    "<!DOCTYPE foo>",
    "<!DOCTYPE>",
};

} // namespace

TagSoup::TagSoup(std::uint32_t seed)
    : m_random(seed)
{
}

// bound must be positive, because a zero bound divides by zero. The result is the draw modulo
// bound; for example, a draw of 12 with bound 5 gives 2.
int TagSoup::below(int bound)
{
    // std::uniform_int_distribution differs between standard libraries; the
    // engine's numbers are the same everywhere.
    return int(m_random() % std::uint32_t(bound));
}

std::vector<std::string> TagSoup::page(int pieces)
{
    std::vector<std::string> out;
    // On about 60% of pages, a doctype is placed first as a piece of its own.
    if (chance(60)) {
        doctype(out.emplace_back());
    }
    // Between one and pieces parts; with the default of 40, that is 1 to 40, not counting the
    // doctype.
    const int count = 1 + below(pieces);
    for (int index = 0; index < count; ++index) {
        out.push_back(piece());
    }
    return out;
}

std::string TagSoup::piece()
{
    std::string out;
    // One draw from 0 to 99 chooses the kind of piece: 38 start tag, 22 end tag, 25 text, 8
    // reference and 7 comment, out of 100.
    const int kind = below(100);
    if (kind < 38) {
        startTag(out);
    } else if (kind < 60) {
        endTag(out);
    } else if (kind < 85) {
        text(out);
    } else if (kind < 93) {
        characterReference(out);
    } else {
        comment(out);
    }
    return out;
}

void TagSoup::startTag(std::string &out)
{
    const char *name = pick(s_elements);
    // Only about one plaintext pick in ten stays plaintext; the rest become p.
    if (std::string_view(name) == "plaintext" && !chance(10)) {
        name = "p"; // it ends all parsing, so keep it rare
    }
    out += '<';
    out += name;
    // Half the tags get no attributes, and the rest get one to three.
    const int attributes = chance(50) ? 0 : 1 + below(3);
    for (int index = 0; index < attributes; ++index) {
        // Each attribute is preceded by one of these separators, including / and CR LF, which the
        // tokenizer treats differently from a space.
        out += pick({" ", "  ", "\t", "\n", "/", "\x0D\n"});
        attribute(out);
    }
    // About 10% of tags end in />, and about 3% of the rest end in " / >". The second chance()
    // draws only when the first one fails.
    out += chance(10) ? "/>" : chance(3) ? " / >" : ">";
}

void TagSoup::endTag(std::string &out)
{
    out += "</";
    out += pick(s_elements);
    if (chance(5)) {
        out += " a=b";
    }
    out += chance(3) ? "/>" : ">";
}

void TagSoup::attribute(std::string &out)
{
    out += pick(s_attributeNames);
    // One attribute in five is left as a bare name with no value.
    if (chance(20)) {
        return;
    }
    const char *value = pick(s_attributeValues);
    // Five equally likely forms: unquoted with a trailing space, single-quoted, double-quoted with
    // spaces around =, unterminated, and quoted with x stuck straight after.
    switch (below(5)) {
    case 0:
        out += '=';
        out += value;
        out += ' ';
        break;
    case 1:
        out += "='";
        out += value;
        out += '\'';
        break;
    case 2:
        out += " = \"";
        out += value;
        out += '"';
        break;
    case 3:
        out += "=\"";
        out += value; // unterminated: the quote runs on into the markup
        break;
    default:
        out += "=\"";
        out += value;
        out += "\"x"; // no space before the next attribute
        break;
    }
}

void TagSoup::text(std::string &out)
{
    const int runs = 1 + below(3);
    // Runs of one to three texts, so entries such as < and / can meet inside a single text.
    for (int index = 0; index < runs; ++index) {
        const char *piece = pick(s_texts);
        if (*piece == '\0') {
            out += '\0'; // the empty entry stands for a NUL
        } else {
            out += piece;
        }
    }
}

void TagSoup::characterReference(std::string &out)
{
    out += pick(s_namedReferences);
    if (chance(30)) {
        // In 30% of cases a character follows the reference, testing where the parser ends a
        // reference that has no semicolon.
        out += pick({"x", ";", "=", "in", " "});
    }
}

void TagSoup::comment(std::string &out)
{
    out += pick(s_comments);
}

void TagSoup::doctype(std::string &out)
{
    // One doctype in five has whitespace or a comment before it.
    if (chance(20)) {
        out += pick({" ", "\n", "<!-- before -->"});
    }
    out += pick(s_doctypes);
}

} // namespace folioweld::engine::test
