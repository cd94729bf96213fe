/*
 * Builds the join's parts once: the run gets the list, folder text, both browsers, storage, word
 * steps and the optional shaping.
 */
#include "joincommand.h"

namespace folioweld::join {

// Members start in declaration order, so the run, declared last, is handed browsers, storage and
// steps that already exist.
JoinCommand::JoinCommand(const app::Context &context, filelist::FileList &list, std::function<QString()> outputFolder, std::function<JoinShaping *()> shaping)
    : m_storage(context.errorBox)
    , m_wordSteps(m_wordProcessor, context.pointer)
    , m_run(context, {list, std::move(outputFolder), m_webBrowser1, m_webBrowser2, m_storage, m_wordSteps, std::move(shaping)})
{
}

} // namespace folioweld::join
