// Everything "Start Joining" works with, put together once: the two engine
// instances, the text storage, the word processor and the run itself. The
// main window and the headless command each own one.
#pragma once

#include "app/shell/context.h"
#include "htmlwordprocessor.h"
#include "join/engine/webbrowser.h"
#include "joinrun.h"
#include "textstorage.h"
#include "wordsteps.h"

namespace folioweld::join {

class JoinCommand
{
public:
    // outputFolder gives the output folder's text whenever the run reads it;
    // shaping, when given, gives each run the shaping of what it appends, or
    // none (what it gives must last until the run ends).
    JoinCommand(const app::Context &context, filelist::FileList &list, std::function<QString()> outputFolder, std::function<JoinShaping *()> shaping = {});

    JoinRun &run() { return m_run; }

private:
    WebBrowser m_webBrowser1;
    WebBrowser m_webBrowser2;
    TextStorage m_storage;
    HtmlWordProcessor m_wordProcessor;
    WordSteps m_wordSteps;
    JoinRun m_run;
};

} // namespace folioweld::join
