// The output folder: the box Text1 that names the folder the join writes
// joined.html into, remembered across runs in setting "Text1", its browse
// button over the browse-for-folder dialog.
#pragma once

#include <QString>

namespace folioweld::app {
struct Context;
}

namespace folioweld::platform {
class Desktop;
}

namespace folioweld::join {

inline constexpr auto s_outputFolderKey = "Text1";
inline constexpr auto s_lastFolderDotKey = "LastFolderDot";
inline constexpr auto s_browseLocation = "in Weldpage2021/08/31.Form1.PushButton12_Click ";
inline constexpr auto s_outputFolderChangeLocation = "in Weldpage2021/08/31.Form1.Text1_Change ";
inline constexpr auto s_browsePrompt = "Please select folder:";

// The output-folder box as the program sees it.
class FolderBox
{
public:
    virtual ~FolderBox() = default;
    virtual QString text() const = 0;
    // Replaces the text; a text that differs raises the box's change event.
    virtual void setText(const QString &text) = 0;
};

// The desktop folder (the home folder when there is none) followed by "/".
// Throws app::Failure when neither can be determined.
QString defaultOutputFolder(platform::Desktop &desktop);

class OutputFolder
{
public:
    OutputFolder(app::Context &context, FolderBox &box);

    // The output folder of the join: the box's text at this moment, as typed
    // or picked, not tested.
    QString text() const;

    // Start-up: fills the box from setting "Text1", with defaultOutputFolder()
    // when the key is missing. Throws app::Failure when the default cannot be
    // determined; the box then stays as it is and the store is not read.
    void fillAtStartUp();

    // The box's change event: writes its whole text to setting "Text1". It has
    // no trap: a failure shows the error box and the handler ends.
    void Text1_Change();

    // The browse button: the folder dialog at the output folder when the box
    // names one, else at the folder last picked, and the picked folder, with
    // one "/" added, in the box. Never throws.
    void PushButton12_Click();

private:
    QString browsingStart() const;

    app::Context &m_context;
    FolderBox &m_box;
};

} // namespace folioweld::join
