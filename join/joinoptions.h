// The headless command's options that keep joined pages working: rebased
// links, kept and scoped styles, unique ids with links between the joined
// pages made into links inside the page, a table of contents, print page
// breaks and a comment where each file begins. The window joins without them.
#pragma once

#include "joinshaping.h"

#include <QString>

#include <memory>

namespace folioweld::filelist {
class FileList;
}

namespace folioweld::join {

class JoinOptions final : public JoinShaping
{
public:
    struct Chosen {
        bool rebaseLinks = false; // relative URLs point from the output folder
        bool keepStyles = false; // each page's style sheets, scoped to its content
        bool uniqueIds = false; // ids shared by pages get a prefix; links between pages stay in the page
        bool toc = false; // a list of the pages at the top
        bool pageBreaks = false; // a print page break before each page but the first
        bool markers = false; // a comment naming each file where its content begins
        bool any() const { return rebaseLinks || keepStyles || uniqueIds || toc || pageBreaks || markers; }
    };

    // The id of the element that holds the page at position (1-based).
    static QString pageId(int position);
    // The comment that names the file at position of count; "--" in the path is
    // written "-%2D" and '%' "%25", so the comment always ends where it should.
    static QString markerComment(const QString &path, int position, int count);

    // outputFolder: the folder the result is written to; inputs: the list that
    // is joined, whose common folder is the only place kept styles are read from.
    JoinOptions(const Chosen &chosen, const QString &outputFolder, const filelist::FileList &inputs);
    ~JoinOptions() override;

    // Throws app::Failure when the page cannot be parsed again.
    QString pageMarkup(const QString &path, int position, int count, HtmlDocument &page) override;
    QString finish(QString html) override;

private:
    struct Private;
    class PageRewriting;
    std::unique_ptr<Private> d;
};

} // namespace folioweld::join
