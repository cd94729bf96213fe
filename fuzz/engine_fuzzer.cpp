// libFuzzer target over the engine's whole path for one input file: decoding
// to UTF-8, parsing the page, serializing its body, appending that markup and
// the raw input to an empty page, serializing the result; and the text
// document of the same bytes. Every output must be valid UTF-8.
// Built and run by fuzz/run_fuzz.sh.
#include "join/engine/decoder.h"
#include "join/engine/htmldecoding.h"
#include "join/engine/htmldocument.h"
#include "join/engine/htmlloader.h"

#include "app/core/failure.h"

#include <cstdlib>

using namespace folioweld;

namespace {

void requireValidUtf8(const QByteArray &bytes)
{
    if (!engine::isValidUtf8(bytes)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const join::DecodedText decoded = join::decodeHtmlBytes(bytes);
    requireValidUtf8(decoded.utf8);
    auto result = join::HtmlDocument::blank();
    try {
        auto page = join::HtmlDocument::parse(decoded.utf8);
        const QByteArray body = page->bodyMarkup();
        requireValidUtf8(body);
        requireValidUtf8(page->pageMarkup());
        result->appendToBody(body);
        page->appendToBody(decoded.utf8);
        requireValidUtf8(page->pageMarkup());
    } catch (const app::Failure &) {
        std::abort(); // no page is refused: any depth is kept, as Chromium keeps it
    }
    result->appendToBody(decoded.utf8);
    requireValidUtf8(result->pageMarkup());
    requireValidUtf8(result->bodyMarkup());
    requireValidUtf8(join::textDocument(bytes)->bodyMarkup());
    return 0;
}
