// libFuzzer target over the engine's own parser: bytes, made valid UTF-8 as the
// loader gives them, parsed as a page (scripting on and off) and as a body
// fragment, then serialized. The parser must neither crash nor hang, and every
// serialization must be valid UTF-8. Built and run by fuzz/run_fuzz.sh.
#include "parsing.h"

#include "join/engine/decoder.h"

#include <QString>

using namespace folioweld::fuzz;

namespace {

// Checked byte by byte: a round trip through QString would drop a leading
// U+FEFF, which a body may well start with once NULs before it are dropped.
void requireValidUtf8(const QByteArray &markup)
{
    if (!isValidUtf8(markup)) {
        std::abort();
    }
}

void parsePage(std::string_view html, bool scripting)
{
    Document document;
    TreeBuilder::parseDocument(html, document, TreeBuilder::Options{scripting});
    requireValidUtf8(innerMarkup(document, document.root()));
    if (const Node *body = bodyOf(document)) {
        requireValidUtf8(innerMarkup(document, body));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QString::fromUtf8(inputText(data, size)).toUtf8();
    const std::string_view html(text.constData(), std::size_t(text.size()));
    parsePage(html, true);
    parsePage(html, false);
    requireValidUtf8(bodyFragmentMarkup(html, QuirksMode::NoQuirks));
    return 0;
}
