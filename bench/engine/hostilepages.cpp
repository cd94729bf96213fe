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
        {"a 30 MB text", hugeText},
    };
    return pages;
}

} // namespace folioweld::bench
