// The joining options that keep joined pages working: rebased links, kept
// and scoped styles, unique ids with links between the joined pages made into
// links inside the page, a table of contents, print page breaks and a comment
// where each file begins. The headless command takes them as options, the
// window from the menu of "Start Joining"; with none chosen a join is plain.
#pragma once

#include "joinshaping.h"

#include <QString>

#include <array>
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

        // As stored in the settings: the names of the chosen options, separated by blanks.
        QString toSetting() const;
        // Unknown names are passed over, so a store written by a later version still reads.
        static Chosen fromSetting(const QString &setting);
    };

    // One option as the headless command, the window and the settings name it.
    struct Option {
        const char *name; // the command-line option without "--", and the word in the setting
        bool Chosen::*chosen;
        const char *caption; // the entry in the window's menu
        const char *description; // the help of the command line and of the menu entry
    };
    // Every option, in the order the help and the menu list them.
    static const std::array<Option, 6> &options();

    // The id of the element that holds the page at position (1-based).
    static QString pageId(int position);
    // The comment that names the file at position of count; "--" in the path is
    // written "-%2D" and '%' "%25", so the comment always ends where it should.
    static QString markerComment(const QString &path, int position, int count);

    // outputFolder: the folder the result is written to; inputs: the list that
    // is joined, as it stands now (later edits are for the next run), whose
    // common folder is the only place kept styles are read from.
    JoinOptions(const Chosen &chosen, const QString &outputFolder, const filelist::FileList &inputs);
    ~JoinOptions() override;

    // Reads and rewrites page's own tree. Throws app::Failure when the page cannot be shaped.
    QString pageMarkup(const QString &path, int position, int count, HtmlDocument &page) override;
    QString finish(QString html) override;

private:
    struct Private;
    class PageRewriting;
    std::unique_ptr<Private> d;
};

// The settings key of the options the window joins with.
inline constexpr auto s_joinOptionsKey = "JoinOptions";

} // namespace folioweld::join
