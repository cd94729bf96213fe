/*
 * Owns one instance of each Qt platform component inside a single heap-allocated Parts block and
 * hands out a Services bundle of references into it. Those references are valid only while this
 * QtServices lives, because destroying it frees Parts. Defining Parts here keeps the component
 * types out of the header.
 */
#include "qtservices.h"

#include "qtdesktop.h"
#include "qtfolderdialog.h"
#include "qtinputbox.h"
#include "qtmessagebox.h"
#include "qtopenfiledialog.h"
#include "qtpointerposition.h"
#include "qtrandomdraw.h"
#include "qtsettingslocation.h"

namespace folioweld::platform {

struct QtServices::Parts {
    QtMessageBox messages;
    QtInputBox input;
    QtOpenFileDialog openFiles;
    QtFolderDialog folders;
    QtDesktop desktop;
    QtRandomDraw random;
    QtPointerPosition pointer;
    QtSettingsLocation settingsLocation;
};

QtServices::QtServices()
    : m_parts(std::make_unique<Parts>())
{
}

QtServices::~QtServices() = default;

Services QtServices::services()
{
    Parts &p = *m_parts;
    return Services{p.messages, p.input, p.openFiles, p.folders, p.desktop, p.random, p.pointer, p.settingsLocation};
}

} // namespace folioweld::platform
