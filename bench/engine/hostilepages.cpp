#include "hostilepages.h"

namespace folioweld::bench {

namespace {

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string page;
    page.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        page += piece;
    }
    return page;
}

// Numbered pieces: prefix, the number, suffix, count times.
std::string numbered(std::string_view prefix, std::string_view suffix, std::size_t count)
{
    std::string page;
    for (std::size_t i = 0; i < count; ++i) {
        page += prefix;
        page += std::to_string(i);
        page += suffix;
    }
    return page;
}

std::string emptyBolds()
{
    return repeated("<b></b>", 32'000'000 / 7);
}

std::string divsInButtonInParagraph()
{
    return "<p><button>" + repeated("<div>", 50'000);
}

std::string boldsWithDifferentAttributes()
{
    return numbered("<b id=", ">", 20'000);
}

std::string repeatedHtmlTags()
{
    return numbered("<html a", "=1>", 100'000);
}

std::string unclosedDivs()
{
    return repeated("<div>", 100'000);
}

std::string siblings()
{
    return repeated("<span></span>", 1'000'000);
}

std::string attributes()
{
    return numbered(" a", "=1", 1'000'000).insert(0, "<div") + ">";
}

std::string foreignEndTags()
{
    return "<svg>" + repeated("<g>", 50'000) + repeated("</x>", 50'000);
}

// Each </b> runs the adoption agency with the <b> deep under the divs.
std::string boldClosedUnderDivs()
{
    return "<b>" + repeated("<div>", 100'000) + repeated("</b>", 100'000);
}

// Each </b> takes one <span> out from deep in the stack of open elements.
std::string boldClosedUnderSpansAndDivs()
{
    return "<b>" + repeated("<span><div>", 50'000) + repeated("</b>", 50'000);
}

// Three equal <b> early in the list of active formatting elements, many
// different <i> after them, then more of the same <b>.
std::string earlyTriples()
{
    return repeated("<b class=x>", 3) + numbered("<i id=", ">", 50'000) + repeated("<b class=x>", 50'000);
}

// A long list of active formatting elements, and each </b>'s adoption asks
// of an element between whether the list holds it.
std::string boldClosedUnderSpansAfterLongList()
{
    return numbered("<i id=", ">", 20'000) + "<b>" + repeated("<span><div>", 20'000) + repeated("</b>", 20'000);
}

// Each <li> looks down the stack past the open divs for an open <li>.
std::string listItemsOverDivs()
{
    return "<li><dd>" + repeated("<div>", 50'000) + repeated("<li></li>", 100'000);
}

// Each option closed is the selected one: the select's <selectedcontent>,
// found past many divs, becomes its copy; the later <selectedcontent>
// elements each ask whether they are the select's own.
std::string selectedOptions()
{
    return "<select>" + repeated("<div></div>", 50'000) + "<button><selectedcontent></selectedcontent></button>"
        + repeated("<option selected>x</option>", 50'000) + repeated("<selectedcontent></selectedcontent>", 50'000);
}

std::string hugeText()
{
    return "<p>" + repeated("Lorem ipsum dolor sit amet. ", 30'000'000 / 28);
}

} // namespace

const std::vector<HostilePage> &hostilePages()
{
    static const std::vector<HostilePage> pages = {
        {"32 MB of <b></b>", emptyBolds},
        {"<p><button> then 50,000 <div>", divsInButtonInParagraph},
        {"20,000 <b> with different attributes", boldsWithDifferentAttributes},
        {"100,000 <html aN=1>", repeatedHtmlTags},
        {"100,000 unclosed <div>", unclosedDivs},
        {"1,000,000 sibling <span>", siblings},
        {"1,000,000 attributes on a <div>", attributes},
        {"<svg>, 50,000 <g>, 50,000 </x>", foreignEndTags},
        {"<b>, 100,000 <div>, 100,000 </b>", boldClosedUnderDivs},
        {"<b>, 50,000 <span><div>, 50,000 </b>", boldClosedUnderSpansAndDivs},
        {"3 equal <b>, 50,000 <i id=N>, 50,000 <b>", earlyTriples},
        {"20,000 <i id=N>, <b>, 20,000 <span><div>, </b>s", boldClosedUnderSpansAfterLongList},
        {"<li><dd>, 50,000 <div>, 100,000 <li></li>", listItemsOverDivs},
        {"<select>, 50,000 <option selected>, ...", selectedOptions},
        {"a 30 MB text", hugeText},
    };
    return pages;
}

} // namespace folioweld::bench
