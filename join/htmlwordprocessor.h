// Folioweld's own small word processor, with the members the join's
// word-processor steps call. Its documents are HTML pages: what the page's body
// holds, and the style sheets of its head that the body relies on. Copying puts
// a page on the clipboard as HTML; saving writes a complete UTF-8 page.
//
// The clipboard is the program's own, inside the process: the user's desktop
// clipboard is never read or replaced, and no other program can change a page
// between copy and paste. Documents are opened as the engine loads pages (no
// FIFO or device is opened, binary files are refused), and each save replaces
// the page whole, never through a link at its name.
#pragma once

#include "platform/memoryclipboard.h"
#include "platform/wordprocessor.h"
#include "replacingfile.h"

namespace folioweld::join {

// How a page break is written in an HTML page, as word processors write it.
inline constexpr auto s_pageBreakMarkup = "<br clear=\"all\" style=\"page-break-before:always\">";

class HtmlWordProcessor final : public platform::WordProcessor
{
public:
    // Every instance that create() starts shares this processor's clipboard.
    std::unique_ptr<platform::WordApplication> create() override;

    // A seam for tests: runs as each save is about to rename its new page over the old.
    void setBeforeRename(ReplacingFile::BeforeRename beforeRename) { m_shared.beforeRename = std::move(beforeRename); }

    // What every instance and document of this processor shares.
    struct Shared {
        platform::MemoryClipboard clipboard;
        ReplacingFile::BeforeRename beforeRename;
    };

private:
    Shared m_shared;
};

} // namespace folioweld::join
