// Optional shaping of what a join appends, for the headless command's options
// (the window joins without any): each file's markup, and the finished page.
#pragma once

#include <QString>

namespace folioweld::join {

class HtmlDocument;

class JoinShaping
{
public:
    virtual ~JoinShaping() = default;
    // The markup appended for the file at position (1-based) of count, whose
    // loaded page is page; without shaping it is the page's body markup.
    virtual QString pageMarkup(const QString &path, int position, int count, HtmlDocument &page) = 0;
    // The whole result page, once every file is in.
    virtual QString finish(QString html) = 0;
};

} // namespace folioweld::join
