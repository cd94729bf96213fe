// Folioweld's own small word processor, with the members the join's
// word-processor steps call. Its documents are HTML pages: what the page's body
// holds, and the style sheets of its head that the body relies on. Copying puts
// a page on the clipboard as HTML; saving writes a complete UTF-8 page.
#pragma once

#include "platform/wordprocessor.h"

namespace folioweld::platform {
class Clipboard;
}

namespace folioweld::join {

// How a page break is written in an HTML page, as word processors write it.
inline constexpr auto s_pageBreakMarkup = "<br clear=\"all\" style=\"page-break-before:always\">";

class HtmlWordProcessor final : public platform::WordProcessor
{
public:
    explicit HtmlWordProcessor(platform::Clipboard &clipboard);
    std::unique_ptr<platform::WordApplication> create() override;

private:
    platform::Clipboard &m_clipboard;
};

} // namespace folioweld::join
